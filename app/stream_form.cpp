#include "app/stream_form.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/batch_face.h"
#include "app/fatal_error.h"
#include "app/file_batch_report.h"
#include "app/memory_format.h"
#include "engine/buffered_file.h"
#include "engine/source_store.h"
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
  WriteFatalErrorLine(std::string(what) + " \"" + name + "\": " + std::strerror(error));
  return ExitFatalFile;
}

int Run(const FormatSettings& settings, const BatchRequest& request) {
  WordTables tables;
  std::string reason;
  if (LoadSharedTables(settings, tables, reason)) {
    WriteAll(2, reason + "\n");
    return ExitRunError;
  }
  const std::string inputName = request.InputStream ? StandardInputName : settings.InputName;
  std::string source;
  if (request.InputStream) {
    int error = 0;
    if (!ReadStandardInput(MaxSourceBytes, source, error)) return Refused("Lettura non riuscita", StandardInputName, error);
  } else {
    FileIdentity identity;
    if (!ReadSourceFile(settings.InputName, source, identity, reason))
      return RunError(inputName, EngineErrorReason(ErrorInputFile) + " (" + reason + ")");
  }
  const MemoryFormat formatted = FormatInMemory(source, tables, settings, !request.NoVerify);
  if (!formatted.Failure.empty()) return RunError(inputName, formatted.Failure);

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
