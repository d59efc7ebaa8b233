#include "app/file_form.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "app/batch_face.h"
#include "app/directory_read_ahead.h"
#include "app/file_batch_report.h"
#include "app/file_collection.h"
#include "app/memory_format.h"
#include "app/project_config.h"
#include "app/unified_diff.h"
#include "engine/formatter.h"
#include "engine/in_place_file.h"
#include "platform/cp437.h"
#include "platform/deferred_close.h"
#include "platform/descriptor_io.h"
#include "platform/parent_directory.h"
#include "platform/pending_files.h"
#include "platform/process.h"

namespace quorlin {

namespace {
FileOutcome Failed(std::string reason) { return {FileChange::Failed, ExitRunError, std::move(reason)}; }

// Neither a quorlin.toml nor a .git among a directory's entries (in byte order).
bool PassedBySearch(const std::vector<DirectoryEntry>& entries) {
  const auto named = [&](const char* name) {
    const auto at = std::lower_bound(entries.begin(), entries.end(), name,
                                     [](const DirectoryEntry& e, const char* n) { return e.Name < n; });
    return at != entries.end() && at->Name == name;
  };
  return !named(ConfigFileName) && !named(".git");
}

// A ".." after another name: the search, which goes by the names, may then
// look into another directory than the walk read.
bool ClimbsBack(const std::string& path) {
  return path.find("/../") != std::string::npos || (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
}

// The work on one file whose directory `dir` holds open: the read, the
// checks and the replacement all go through it.
FileOutcome FormatInDirectory(const ParentDirectory& dir, const std::string& name, const WordTables& tables,
                              const FormatSettings& settings, bool check, bool verify, bool diff) {
  // The engine holds the source: read into its store, formatted there.
  Formatter engine;
  std::string reason;
  FileIdentity asRead;
  int reader = -1;
  if (!ReadSourceFile(dir, engine, asRead, reason, reader)) return Failed(reason);
  // Closed here unless the replacement takes it.
  struct Reader {
    int fd;
    ~Reader() {
      if (fd >= 0) ::close(fd);
    }
  } kept{reader};
  if (!asRead.Regular) return Failed(Cp437TextToUtf8("non \x8A un file regolare"));
  const MemoryFormat formatted = FormatStored(engine, tables, settings, verify, name);
  const std::string_view source = engine.StoredText();
  if (!formatted.Failure.empty()) return Failed(formatted.Failure);
  // An unchanged file is not written, so its modification time stays.
  if (formatted.Text == source) return {};
  if (diff) return {FileChange::Changed, 0, {}, UnifiedDiff(source, formatted.Text, name)};
  if (check) return {FileChange::Changed, 0, {}};
  InPlaceFile place(dir);
  errno = 0;
  if (!place.Prepare(asRead, std::exchange(kept.fd, -1), true)) {
    return Failed(Cp437TextToUtf8("il file non pu\x95 essere riscritto" +
                                  (errno ? " (" + SystemErrorReason(errno) + ")" : std::string())));
  }
  switch (place.Commit(formatted.Text, source)) {
    case PlaceOutcome::Placed:
      return {FileChange::Changed, 0, {}};
    case PlaceOutcome::FileChanged:
      return Failed(Cp437TextToUtf8("il file \x8A cambiato mentre veniva formattato: lasciato com'era"));
    case PlaceOutcome::FileGone:
      return Failed(Cp437TextToUtf8("il file \x8A stato cancellato mentre veniva formattato: non ricreato"));
    case PlaceOutcome::TemporaryTaken:
      return Failed(Cp437TextToUtf8(
          "il file temporaneo \x8A stato sostituito da un altro processo: il file \x8A lasciato com'era"));
    case PlaceOutcome::Restored:
      return Failed(Cp437TextToUtf8(
          "il file temporaneo \x8A stato sostituito da un altro processo: il testo letto \x8A stato rimesso al suo posto"));
    case PlaceOutcome::NotRestored:
      return Failed(Cp437TextToUtf8("il file \x8A stato sostituito durante la scrittura e non \x8A stato ripristinato" +
                                    (place.Reason() ? " (" + SystemErrorReason(place.Reason()) + ")" : std::string())));
    case PlaceOutcome::NotReplaced:
      break;
  }
  return Failed(Cp437TextToUtf8("il file non pu\x95 essere riscritto (" + SystemErrorReason(place.Reason()) + ")"));
}

// Each worker's directory, kept from one file to the next of the same
// directory: most files of a tree follow one beside them.
thread_local ParentDirectory BatchDirectory;

}  // namespace

FileOutcome FormatFileInPlace(const std::string& name, const WordTables& tables, const FormatSettings& settings,
                              bool check, bool verify, bool diff) {
  // The path is resolved once.
  ParentDirectory dir;
  if (!dir.Open(name)) return Failed(Cp437TextToUtf8(SystemErrorReason(errno)));
  return FormatInDirectory(dir, name, tables, settings, check, verify, diff);
}

int FileFormExitCode(const BatchTotals& totals, bool check) {
  if (totals.WorstExitCode) return totals.WorstExitCode;
  return check && totals.Changed ? ExitCheckFailed : ExitSuccess;
}

int RunFileForm(const FormatSettings& settings, const BatchRequest& request) {
  // A reader of the lines that goes away must not stop the run half way.
  // An ending signal stops it between files (each one is finished), so
  // that no temporary file stays behind; before the workers start, the
  // handlers of the pending files see to that.
  InstallPendingFileHandlers();
  EndSignalWatch signals;
  // The replaced files' last descriptors closed apart from the workers.
  DeferredCloses closes;
  // Every file's settings before any is formatted: a bad quorlin.toml stops
  // the run with nothing written. A named directory's own file says which
  // files its walk takes.
  ConfigCache configs(request.ConfigName, request.NoConfig);
  std::set<std::string> bad;
  PathNames paths = request.Paths;
  // The jobs' threads but this one read the tree ahead of the walk.
  paths.ReadAhead = JobCount(request.Jobs, std::numeric_limits<size_t>::max()) - 1;
  paths.RulesFor = [&configs, &bad](const std::string& directory) {
    const ConfigFile* config = nullptr;
    std::string error;
    if (!configs.For(directory, config, error)) {
      if (bad.insert(error).second) WriteAll(2, error + "\n");
      return WalkRules{};
    }
    return WalkRules{config->Extensions.value_or(std::vector<std::string>{}), config->Exclude};
  };
  // A directory without a quorlin.toml or a .git of its own takes its
  // parent's file: no search for most directories of a tree.
  paths.Entered = [&configs](const std::string& directory, const std::string& parent,
                             const std::vector<DirectoryEntry>& entries) {
    if (!PassedBySearch(entries) || ClimbsBack(directory)) return;
    const std::string below = DirectoryOf(JoinName(directory, "-")), above = DirectoryOf(JoinName(parent, "-"));
    if (configs.SameAsParent(below, above)) return;
    const ConfigFile* config = nullptr;
    std::string error;
    configs.For(above, config, error);
    configs.SameAsParent(below, above);
  };
  const std::vector<BatchItem> items = CollectFiles(paths);
  size_t files = 0;
  for (const BatchItem& item : items) files += item.Error.empty();
  std::map<std::string, FormatSettings> byDirectory;
  std::string previous;  // the directory of the file before, mostly this one's too
  for (const BatchItem& item : items) {
    if (!item.Error.empty()) continue;
    const size_t slash = item.Name.rfind('/');
    if (slash != std::string::npos && slash > 0 && slash == previous.size() &&
        item.Name.compare(0, slash, previous) == 0) {
      continue;
    }
    const std::string directory = previous = DirectoryOf(item.Name);
    if (byDirectory.count(directory)) continue;
    const ConfigFile* config = nullptr;
    std::string error;
    if (!configs.For(directory, config, error)) {
      if (bad.insert(error).second) WriteAll(2, error + "\n");
      continue;
    }
    byDirectory.emplace(directory, ApplyConfig(settings, request.Given, *config));
  }
  if (!bad.empty()) return ExitUsage;
  WordTables tables;
  if (files) {
    std::string reason;
    if (LoadSharedTables(settings, tables, reason)) {
      WriteAll(2, reason + "\n");
      return ExitRunError;
    }
  }
  const bool check = request.Check || request.Diff;
  StreamBatchReport report(1, 2, check, IsTerminal(2));
  const ItemWork work = [&](const BatchItem& item) {
    const std::string& name = item.Name;
    if (!BatchDirectory.OpenNext(name, item.PlainLeaf)) return Failed(Cp437TextToUtf8(SystemErrorReason(errno)));
    return FormatInDirectory(BatchDirectory, name, tables, byDirectory.at(DirectoryOf(name)), check,
                             !request.NoVerify, request.Diff);
  };
  const BatchTotals totals = RunFileBatch(items, JobCount(request.Jobs, files), work, report, &signals.SignalFlag());
  BatchDirectory.Close();  // this thread's; the workers' went with them
  if (totals.Stopped) {
    report.Abandon();
    signals.EndIfSignalled();
  }
  report.Finish(totals);
  return FileFormExitCode(totals, check);
}

}  // namespace quorlin
