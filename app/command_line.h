// The batch face's options, applied left to right to the run settings.
#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_collection.h"
#include "app/project_config.h"
#include "app/settings.h"

namespace quorlin {

// What a command line asks beyond the classic options.
struct BatchRequest {
  // Files and directories to format in place: plain parameters, and every
  // parameter after a lone "--"; --follow-links.
  PathNames Paths;
  bool FileForm = false;  // paths were given, or a lone "--"
  bool InputGiven = false;   // an -i option was met
  bool OutputGiven = false;  // an -o option was met
  bool InputStream = false;   // the last -i was -i-: standard input
  bool OutputStream = false;  // the last -o was -o-: standard output
  bool Check = false;
  bool Diff = false;  // --diff: a unified diff of every file that would change, and nothing written
  bool CommentsGiven = false;  // a -c option was met
  // The choices the command line gave, which quorlin.toml cannot change.
  GivenChoices Given;
  std::string ConfigName;  // --config=FILE
  bool NoConfig = false;   // --no-config
  bool PrintConfig = false;  // --print-config: the settings of each named file, and where they come from
  std::string StdinFilename;  // --stdin-filename=PATH: where standard input's source lives
  bool NoVerify = false;
  bool Help = false;     // parsing stopped at --help
  bool Version = false;  // parsing stopped at --version
  unsigned Jobs = 0;     // --jobs=N; 0 means one per processor
  // --lines=N:M, each: only the statements that touch those source lines
  // are formatted.
  std::vector<std::pair<int64_t, int64_t>> Lines;
  std::vector<int64_t> Cursors;  // --cursor=OFFSET, each: where it lands, on standard error
  bool Lsp = false;  // --lsp: the language server on the standard streams

  // A parameter whose option reading passes over text after its letter or
  // value (-dash.pas read as -d, -k2.pas as -k2) and that names a file or
  // directory: parsing stopped there, as the file was probably meant.
  std::string OptionNamingAFile;
  // Why the parse stopped, for one line before the usage text: the
  // parameter and what is wrong with it (UTF-8).
  std::string Refusal;

  // The classic run, on the screen when a person is at the terminal:
  // --jobs, --no-verify and --follow-links change nothing in it.
  bool Classic() const {
    return !FileForm && !InputStream && !OutputStream && !Check && !Diff && !Help && !Version && !PrintConfig &&
           Lines.empty() && Cursors.empty() && !Lsp;
  }
};

// False when a parameter was not understood or -i or -o came with files:
// the usage text is due and nothing is formatted. False too, with
// OptionNamingAFile set, for a parameter that names an existing file but
// reads as an option that ignores part of it. Options are applied left
// to right; those before the bad one have been applied.
bool ParseCommandLine(const std::vector<std::string>& params, FormatSettings& settings, BatchRequest& request);

// The classic parse: false also for the forms beyond the classic run.
bool ParseCommandLine(const std::vector<std::string>& params, FormatSettings& settings);

// A parameter of the forms beyond the classic options is there (a file, a
// long option, -i- or -o-): a usage error then goes to standard error as
// plain text, never to the screen.
bool UsesNewForms(const std::vector<std::string>& params);

// The refusal of BatchRequest::OptionNamingAFile, UTF-8, one line: it names
// the parameter as it would be read and points to "--".
std::string OptionNamingAFileLine(const std::string& param);

// The usage text, CP437, one entry a line.
const std::vector<std::string>& UsageLines();

// --help: the usage text, then the forms beyond the classic options.
std::vector<std::string> HelpLines();

// --version: the program, its version and the build it comes from.
std::string VersionLine();

// An integer as the option -s reads it: optional sign, then decimal digits or
// "$" and hexadecimal digits, nothing after, within 32 bits.
std::optional<int64_t> ParseInteger(std::string_view text);

}  // namespace quorlin
