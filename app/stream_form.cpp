#include "app/stream_form.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/batch_face.h"
#include "app/cursor_map.h"
#include "app/fatal_error.h"
#include "app/file_batch_report.h"
#include "app/memory_format.h"
#include "app/project_config.h"
#include "app/range_format.h"
#include "app/unified_diff.h"
#include "engine/buffered_file.h"
#include "engine/formatter.h"
#include "engine/source_store.h"
#include "engine/system_reason.h"
#include "platform/descriptor_io.h"
#include "platform/parent_directory.h"
#include "platform/outside_text.h"
#include "platform/standard_streams.h"

namespace quorlin {

namespace {

constexpr const char* StandardInputName = "standard input";
constexpr const char* StandardOutputName = "standard output";

// Returns the exit code so that a caller can report and leave in one statement. Only the name is
// converted to UTF-8; the reason goes out as given.
int RunError(const std::string& name, const std::string& reason) {
  WriteAll(2, OutsideTextToUtf8(name) + ": " + reason + "\n");
  return ExitRunError;
}

int Refused(const char* what, const char* name, int error) {
  WriteFatalErrorLine(std::string(what) + " \"" + name + "\": " + SystemReason(error));
  return ExitFatalFile;
}

// With -o- a source that cannot be formatted goes out as it came, the rest
// of standard input after a source over the limit too, so that an editor's
// filter keeps its buffer; the error line and the exit code still tell.
// `excess` is what was read past the store.
int PassThrough(std::string_view source, const std::string& excess, bool fromStandardInput, int code) {
  if (!WriteAll(1, source) || !WriteAll(1, excess)) return Refused("Scrittura non riuscita", StandardOutputName, errno);
  int error = 0;
  if (fromStandardInput && !excess.empty() && !CopyStandardInput(1, error))
    return Refused("Lettura o scrittura non riuscita", StandardInputName, error);
  return code;
}

// Standard input straight into the engine's store; past its limit the next
// read goes to `excess`, with error 101 left in the engine. False, with
// errno in error, when a read fails.
bool ReadStandardInputIntoStore(Formatter& engine, std::string& excess, int& error) {
  constexpr size_t Step = 65536;
  size_t room = 0, n = 0;
  while (uint8_t* to = engine.Room(Step, room)) {
    if (!ReadStandardInputOnce(reinterpret_cast<char*>(to), room, n, error)) return false;
    if (n == 0) return true;
    engine.Commit(n);
  }
  excess.resize(Step);
  if (!ReadStandardInputOnce(excess.data(), Step, n, error)) return false;
  excess.resize(n);
  if (n) engine.ReportError(ErrorSourceTooLarge);
  return true;
}

// The whole text, or with --lines the source with those lines formatted;
// with --cursor each offset's place in the result goes to standard error.
MemoryFormat FormatPart(Formatter& engine, const WordTables& tables, const FormatSettings& settings,
                        const BatchRequest& request, std::string_view name) {
  if ((request.Lines.empty() && request.Cursors.empty()) || engine.Aborted)
    return FormatStored(engine, tables, settings, !request.NoVerify, name);
  const std::string_view source = engine.StoredText();
  std::vector<ByteRange> ranges;
  for (const auto& [first, last] : request.Lines) ranges.push_back(SourceLines(source, first, last));
  // Without --lines the whole text is one part.
  if (ranges.empty()) ranges.push_back({0, static_cast<int64_t>(source.size())});
  RangeFormat format = FormatRanges(source, tables, settings, ranges, !request.NoVerify, name);
  if (format.Failure.empty()) {
    std::string lines;
    for (const int64_t offset : request.Cursors)
      lines += "CURSOR=" + std::to_string(MapCursor(source, format, offset)) + "\n";
    WriteAll(2, lines);
  }
  return {std::move(format.Text), std::move(format.Failure)};
}

int Run(const FormatSettings& commandLine, const BatchRequest& request) {
  const bool filter = request.OutputStream && !request.Check && !request.Diff;
  // The source's project settings: from --stdin-filename's directory, the
  // input file's, or the current one.
  ConfigCache configs(request.ConfigName, request.NoConfig);
  const ConfigFile* config = nullptr;
  std::string configError;
  const std::string place = request.InputStream ? (request.StdinFilename.empty() ? "." : DirectoryOf(request.StdinFilename))
                                                : DirectoryOf(commandLine.InputName);
  if (!configs.For(place, config, configError)) {
    WriteAll(2, configError + "\n");
    return ExitUsage;
  }
  const FormatSettings settings = ApplyConfig(commandLine, request.Given, *config);
  WordTables tables;
  std::string reason, tablesReason;
  if (LoadSharedTables(settings, tables, tablesReason) && !filter) {
    WriteAll(2, tablesReason + "\n");
    return ExitRunError;
  }
  const std::string inputName =
      request.InputStream ? (request.StdinFilename.empty() ? StandardInputName : request.StdinFilename) : settings.InputName;
  // The source goes straight into the store of the engine that formats it.
  Formatter engine;
  std::string excess;
  if (request.InputStream) {
    int error = 0;
    if (!ReadStandardInputIntoStore(engine, excess, error)) {
      // What was read goes out: less is lost than with nothing.
      if (filter) WriteAll(1, engine.StoredText());
      return Refused("Lettura non riuscita", StandardInputName, error);
    }
  } else {
    FileIdentity identity;
    if (!ReadSourceFile(settings.InputName, engine, identity, reason, excess))
      return RunError(inputName, EngineErrorReason(ErrorInputFile) + " (" + reason + ")");
  }
  const std::string_view source = engine.StoredText();
  if (!tablesReason.empty()) {
    WriteAll(2, tablesReason + "\n");
    return PassThrough(source, excess, request.InputStream, ExitRunError);
  }
  const MemoryFormat formatted = FormatPart(engine, tables, settings, request, inputName);
  if (!formatted.Failure.empty()) {
    const int code = RunError(inputName, formatted.Failure);
    return filter ? PassThrough(source, excess, request.InputStream, code) : code;
  }

  if (request.Diff) {
    if (formatted.Text == source) return ExitSuccess;
    if (!WriteAll(1, UnifiedDiff(source, formatted.Text, inputName))) return Refused("Scrittura non riuscita", StandardOutputName, errno);
    return ExitCheckFailed;
  }
  if (request.Check) {
    if (formatted.Text == source) return ExitSuccess;
    if (!request.InputStream) WriteAll(1, OutsideTextToUtf8(inputName) + "\n");
    return ExitCheckFailed;
  }
  if (request.OutputStream) {
    if (!WriteAll(1, formatted.Text)) return Refused("Scrittura non riuscita", StandardOutputName, errno);
    return ExitSuccess;
  }
  // As the classic run: the path resolved once, the old contents kept until
  // the first write.
  ParentDirectory dir;
  BufferedFile output;
  output.SetBufferSize(Formatter::RunBufferSize);
  bool created = false;
  if (!dir.Open(settings.OutputName) || !output.OpenOutputIn(dir, created))
    return RunError(settings.OutputName, EngineErrorReason(ErrorOutputFile));
  output.EmptyFile();
  output.WriteText(formatted.Text);
  output.Close();
  return ExitSuccess;
}

}  // namespace

// Turns a FatalFileError from any step into an error line and an exit code; other exceptions pass
// on to the caller.
int RunStreamForm(const FormatSettings& settings, const BatchRequest& request) {
  try {
    return Run(settings, request);
  } catch (const FatalFileError& e) {
    WriteFatalErrorLine(e.what());
    return ExitFatalFile;
  }
}

}  // namespace quorlin
