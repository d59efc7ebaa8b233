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
int PassThrough(const std::string& source, bool fromStandardInput, int code) {
  if (!WriteAll(1, source)) return Refused("Scrittura non riuscita", StandardOutputName, errno);
  int error = 0;
  if (fromStandardInput && static_cast<int64_t>(source.size()) > MaxSourceBytes && !CopyStandardInput(1, error))
    return Refused("Lettura o scrittura non riuscita", StandardInputName, error);
  return code;
}

// The whole text, or with --lines the source with those lines formatted;
// with --cursor each offset's place in the result goes to standard error.
MemoryFormat FormatPart(const std::string& source, const WordTables& tables, const FormatSettings& settings,
                        const BatchRequest& request, std::string_view name) {
  if (request.Lines.empty() && request.Cursors.empty())
    return FormatInMemory(source, tables, settings, !request.NoVerify, name);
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
  std::string source;
  if (request.InputStream) {
    int error = 0;
    if (!ReadStandardInput(MaxSourceBytes, source, error)) {
      // What was read goes out: less is lost than with nothing.
      if (filter) WriteAll(1, source);
      return Refused("Lettura non riuscita", StandardInputName, error);
    }
  } else {
    FileIdentity identity;
    if (!ReadSourceFile(settings.InputName, source, identity, reason))
      return RunError(inputName, EngineErrorReason(ErrorInputFile) + " (" + reason + ")");
  }
  if (!tablesReason.empty()) {
    WriteAll(2, tablesReason + "\n");
    return PassThrough(source, request.InputStream, ExitRunError);
  }
  const MemoryFormat formatted = FormatPart(source, tables, settings, request, inputName);
  if (!formatted.Failure.empty()) {
    const int code = RunError(inputName, formatted.Failure);
    return filter ? PassThrough(source, request.InputStream, code) : code;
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

int RunStreamForm(const FormatSettings& settings, const BatchRequest& request) {
  try {
    return Run(settings, request);
  } catch (const FatalFileError& e) {
    WriteFatalErrorLine(e.what());
    return ExitFatalFile;
  }
}

}  // namespace quorlin
