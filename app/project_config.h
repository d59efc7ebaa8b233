// A project's own settings: quorlin.toml, found from a source's directory
// upward, or the user's own file where a project has none. The forms beyond
// the classic run read it; the command line wins over it.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

namespace quorlin {

constexpr const char* ConfigFileName = "quorlin.toml";

// What one file says; a key it does not name stays unset.
struct ConfigFile {
  std::string Path;  // empty: no file applies
  std::array<std::optional<uint8_t>, std::size(Choices)> Choice;
  std::optional<LineEndStyle> LineEnds;
  std::optional<std::vector<std::string>> Extensions;  // globs of the file names a directory run takes
  std::vector<std::string> Exclude;                    // globs of paths below a named directory it leaves out
};

// Reads and checks a configuration file. False, with one line
// "FILE:LINE: KEY: reason" (UTF-8), when it cannot be read or a key or a
// value is not understood.
bool ReadConfigFile(const std::string& path, ConfigFile& config, std::string& error);
// The same for a text in hand; `path` names it in the error line.
bool ReadConfigText(std::string_view text, const std::string& path, ConfigFile& config, std::string& error);

// The file that applies to a source in `directory`: the first quorlin.toml
// from there upward, the search ending at a directory that holds .git;
// else the user's own ($XDG_CONFIG_HOME/quorlin/, by default
// ~/.config/quorlin/); empty when there is none.
std::string FindConfigFile(const std::string& directory);
std::string UserConfigFile();

// Which choices the command line gave: those the file cannot change.
struct GivenChoices {
  std::array<bool, std::size(Choices)> Choice{};
  bool LineEnds = false;
};

// The settings for a source: the command line's, and the file's where the
// command line gave none.
FormatSettings ApplyConfig(const FormatSettings& commandLine, const GivenChoices& given, const ConfigFile& config);

// The directory part of a name ("." for a bare name).
std::string DirectoryOf(const std::string& name);

// Configuration files found and read once, for many sources at once.
class ConfigCache {
 public:
  // `fixed`: --config=FILE for every source; `none`: --no-config.
  ConfigCache(std::string fixed, bool none) : fixed_(std::move(fixed)), none_(none) {}
  // The file that applies to sources in `directory`, read; false with the
  // error line when it is bad.
  bool For(const std::string& directory, const ConfigFile*& config, std::string& error);
  // Sources in `directory` take the file of those in `parent`, its parent
  // by name: the directory holds neither a quorlin.toml nor a .git, so a
  // search would pass it by. False, with nothing noted, while nothing is
  // known of `parent`.
  bool SameAsParent(const std::string& directory, const std::string& parent);

 private:
  // FindConfigFile, keeping what each directory passed gave: the
  // directories of a tree share their parents, and the user's file is
  // looked for once.
  std::string Search(const std::string& directory);
  std::map<std::string, std::string> searched_;  // absolute directory -> file ("" none)
  std::optional<std::string> userFile_;
  std::optional<std::filesystem::path> currentDirectory_;
  std::string fixed_;
  bool none_;
  std::mutex mutex_;
  std::map<std::string, std::string> pathOf_;  // directory -> file ("" none)
  std::map<std::string, ConfigFile> files_;
  std::map<std::string, std::string> errors_;
  ConfigFile empty_;
};

// The lines of --print-config for a source: the file that applies and
// every setting with where it came from (UTF-8).
std::vector<std::string> DescribeConfig(const FormatSettings& settings, const GivenChoices& given,
                                        const ConfigFile& config);

}  // namespace quorlin
