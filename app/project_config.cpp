/*
 * Finds the TOML configuration that applies to a directory, reads it into a ConfigFile and merges
 * it with the command line. The search climbs from the directory towards the root and falls back
 * on the user's own file. ConfigCache does the same search for many directories, remembering
 * paths, parsed files and errors under one mutex. ApplyConfig then lets the command line win over
 * the file, choice by choice, and DescribeConfig prints the outcome with the origin of each value.
 * Choices ties it together: its index is the position in ConfigFile and GivenChoices alike.
 */
#include "app/project_config.h"

#include <cstdlib>
#include <filesystem>

// Both macros must stand before the include. Without exceptions, toml::parse returns a result that
// tests false on an error, which ReadConfigText relies on.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include "app/memory_format.h"
#include "app/user_settings.h"
#include "platform/cp437.h"
#include "platform/file_tree.h"
#include "platform/outside_text.h"

namespace quorlin {

namespace {

// "FILE:LINE: KEY: reason", the reason in CP437.
std::string ConfigError(const std::string& path, int64_t line, std::string_view key, const std::string& reason) {
  // Path and reason come in different encodings, so each is converted by itself before they are
  // joined. A line of 0 or an empty key is left out along with its colon.
  std::string at = OutsideTextToUtf8(path);
  if (line > 0) at += ":" + std::to_string(line);
  if (!key.empty()) at += ": " + std::string(key);
  return at + ": " + Cp437TextToUtf8(reason);
}

// Unused places in the table row are empty and skipped, so a choice with two words lists two.
std::string Choices4(const std::array<std::string_view, 4>& words) {
  std::string list;
  for (std::string_view w : words) {
    if (w.empty()) continue;
    if (!list.empty()) list += ", ";
    list += "\"" + std::string(w) + "\"";
  }
  return list;
}

// A choice's value from its node: a word of its table row, a number, or
// true or false; the reason when it is none of them.
std::optional<uint8_t> ChoiceValue(const ChoiceSpec& choice, const toml::node& node, std::string& reason) {
  // value() also converts between kinds, so is_integer() is what insists on a TOML integer. The
  // range is that of the byte the setting is stored in.
  if (choice.Value == OptionValue::Integer) {
    const auto n = node.value<int64_t>();
    if (node.is_integer() && n && *n >= 0 && *n <= 255) return static_cast<uint8_t>(*n);
    reason = "serve un numero da 0 a 255";
    return std::nullopt;
  }
  // An empty first word marks a choice that is simply on or off.
  if (choice.ConfigWords[0].empty()) {
    if (node.is_boolean()) return static_cast<uint8_t>(*node.value<bool>());
    reason = "serve true o false";
    return std::nullopt;
  }
  if (const auto word = node.value<std::string>()) {
    // The word's index is the value stored, so the third word gives 2. Empty places are passed
    // over, or an empty string in the file would match one.
    for (size_t i = 0; i < choice.ConfigWords.size(); ++i)
      if (!choice.ConfigWords[i].empty() && *word == choice.ConfigWords[i]) return static_cast<uint8_t>(i);
  }
  reason = "serve uno di " + Choices4(choice.ConfigWords);
  return std::nullopt;
}

// One item that is not a string, or is empty, refuses the whole list. An empty list is valid and
// gives an empty vector, which differs from no value.
std::optional<std::vector<std::string>> Globs(const toml::node& node) {
  const toml::array* list = node.as_array();
  if (!list) return std::nullopt;
  std::vector<std::string> globs;
  for (const toml::node& item : *list) {
    const auto glob = item.value<std::string>();
    if (!item.is_string() || !glob || glob->empty()) return std::nullopt;
    globs.push_back(*glob);
  }
  return globs;
}

// A configuration file is a file; where its name cannot even be looked at
// (another user's home) there is none.
bool IsFile(const std::string& path) { return InspectPath(path).Kind == PathKind::File; }
// Anything that is there counts, whatever its kind, because .git is a directory in a plain clone
// but a file in a linked worktree.
bool Exists(const std::string& path) {
  const PathKind kind = InspectPath(path).Kind;
  return kind != PathKind::Missing && kind != PathKind::Failed;
}

}  // namespace

bool ReadConfigFile(const std::string& path, ConfigFile& config, std::string& error) {
  config = {};
  config.Path = path;
  std::string text, reason;
  FileIdentity identity;
  // The reason is UTF-8 already, so it must not go through ConfigError, which would convert it
  // again.
  if (!ReadSourceFile(path, text, identity, reason)) {
    error = OutsideTextToUtf8(path) + ": " + reason;
    return false;
  }
  return ReadConfigText(text, path, config, error);
}

// Stops at the first bad entry. Keys handled before it stay in `config`, so after false the caller
// must not use it. toml::table walks its keys in sorted order, so the error told need not be the
// topmost one in the file.
bool ReadConfigText(std::string_view text, const std::string& path, ConfigFile& config, std::string& error) {
  config = {};
  config.Path = path;
  toml::parse_result parsed = toml::parse(text, path);
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    error = ConfigError(path, e.source().begin.line, {}, "non \x8A un file TOML valido (" +
                                                            std::string(e.description()) + ")");
    return false;
  }
  for (auto&& [key, node] : parsed.table()) {
    const std::string_view name = key.str();
    const int64_t line = node.source().begin.line;
    const ChoiceSpec* choice = nullptr;
    for (const ChoiceSpec& c : Choices)
      if (c.ConfigKey == name) choice = &c;
    std::string why;
    if (choice) {
      const auto value = ChoiceValue(*choice, node, why);
      // The comma sets the message and then returns false.
      if (!value) return error = ConfigError(path, line, name, why), false;
      // The distance from the start of the table is the choice's index, which works because
      // `choice` points into Choices and not at a copy.
      config.Choice[static_cast<size_t>(choice - Choices)] = value;
    } else if (name == "eol") {
      const auto word = node.value<std::string>();
      // A value that is not a string and a word that is not known both end up empty here, and so
      // share one message.
      config.LineEnds = word ? LineEndNamed(*word) : std::nullopt;
      if (!config.LineEnds) return error = ConfigError(path, line, name, "serve \"auto\", \"lf\" o \"crlf\""), false;
    } else if (name == "extensions" || name == "exclude") {
      auto globs = Globs(node);
      if (!globs) return error = ConfigError(path, line, name, "serve una lista di modelli (\"*.pas\")"), false;
      if (name == "extensions") {
        config.Extensions = std::move(*globs);
      } else {
        config.Exclude = std::move(*globs);
      }
    } else {
      return error = ConfigError(path, line, name, "chiave sconosciuta"), false;
    }
  }
  return true;
}

// An empty result means there is no such file; callers take it as no configuration.
std::string UserConfigFile() {
  const std::string directory = UserSettingsDirectory();
  const std::string path = directory.empty() ? std::string() : directory + "/" + ConfigFileName;
  return !path.empty() && IsFile(path) ? path : std::string();
}

std::string FindConfigFile(const std::string& directory) {
  std::error_code ec;
  // Normalised first, so that each parent_path really goes one level up: /a/b/../c is searched as
  // /a/c and then /a.
  std::filesystem::path dir = std::filesystem::absolute(directory, ec).lexically_normal();
  if (ec) return UserConfigFile();
  for (;;) {
    const std::string candidate = (dir / ConfigFileName).string();
    // Tested before .git, so a configuration in the repository's top directory itself still
    // counts. From /p/src, with /p/.git present, the search looks in /p/src and /p and then turns
    // to the user's file.
    if (IsFile(candidate)) return candidate;
    // A repository's top ends the search.
    if (Exists((dir / ".git").string()) || dir == dir.root_path() || !dir.has_parent_path()) break;
    dir = dir.parent_path();
  }
  return UserConfigFile();
}

// Each choice is settled by itself: a command line that gives the first leaves the second to the
// file. What neither gives keeps the value in `commandLine`.
FormatSettings ApplyConfig(const FormatSettings& commandLine, const GivenChoices& given, const ConfigFile& config) {
  FormatSettings s = commandLine;
  for (size_t i = 0; i < std::size(Choices); ++i)
    if (!given.Choice[i] && config.Choice[i]) s.*Choices[i].Field = *config.Choice[i];
  if (!given.LineEnds && config.LineEnds) s.LineEnds = config.LineEnds;
  return s;
}

// "src/a.pas" gives "src", "a.pas" gives "." and "/a.pas" gives "/", where cutting at the slash
// would leave nothing.
std::string DirectoryOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Follows the same rules as FindConfigFile, but keeps what it learns. It takes no lock itself; For
// calls it with the mutex held.
std::string ConfigCache::Search(const std::string& directory) {
  if (!userFile_) userFile_ = UserConfigFile();
  std::error_code ec;
  // The current directory asked once, not for every directory of a tree.
  if (!currentDirectory_) currentDirectory_ = std::filesystem::current_path(ec);
  // A relative name is joined to the remembered current directory. An empty or absolute name, or a
  // failed current_path, goes through absolute() instead.
  std::filesystem::path dir = !directory.empty() && directory[0] != '/' && !ec && !currentDirectory_->empty()
                                  ? (*currentDirectory_ / directory).lexically_normal()
                                  : std::filesystem::absolute(directory, ec).lexically_normal();
  if (ec) return *userFile_;
  std::vector<std::string> passed;
  std::string found;
  for (;;) {
    std::string key = dir.string();
    // Once a search from /p/a/x has ended, one from /p/a/y looks at y alone and then takes the
    // answer known for /p/a.
    if (const auto known = searched_.find(key); known != searched_.end()) {
      found = known->second;
      break;
    }
    passed.push_back(std::move(key));
    const std::string candidate = (dir / ConfigFileName).string();
    if (IsFile(candidate)) {
      found = candidate;
      break;
    }
    // A repository's top ends the search.
    if (Exists((dir / ".git").string()) || dir == dir.root_path() || !dir.has_parent_path()) {
      found = *userFile_;
      break;
    }
    dir = dir.parent_path();
  }
  // Every directory passed on the way up gets the same answer, since a search begun in any of them
  // would end at the same place.
  for (std::string& key : passed) searched_.emplace(std::move(key), found);
  return found;
}

// `config` is never null: it points to the empty configuration when there is no file and also on
// failure. A fixed path, when set, replaces the search altogether.
bool ConfigCache::For(const std::string& directory, const ConfigFile*& config, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  config = &empty_;
  if (none_) return true;
  std::string path = fixed_;
  if (path.empty()) {
    auto found = pathOf_.find(directory);
    if (found == pathOf_.end()) found = pathOf_.emplace(directory, Search(directory)).first;
    path = found->second;
  }
  if (path.empty()) return true;
  // A file that failed is not read again; each later caller gets the same message.
  if (const auto bad = errors_.find(path); bad != errors_.end()) {
    error = bad->second;
    return false;
  }
  auto read = files_.find(path);
  if (read == files_.end()) {
    ConfigFile file;
    std::string why;
    if (!ReadConfigFile(path, file, why)) {
      errors_.emplace(path, why);
      error = why;
      return false;
    }
    read = files_.emplace(path, std::move(file)).first;
  }
  // The pointer is used after the lock is gone, so an entry of files_ must not be moved, changed
  // or erased while a caller may hold one.
  config = &read->second;
  return true;
}

// Takes over the parent's answer without looking at the disk. The caller must know that
// `directory` has neither a configuration file nor a .git of its own, as either would change the
// result. False means the parent has not been looked up yet, and For has to be asked.
bool ConfigCache::SameAsParent(const std::string& directory, const std::string& parent) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto known = pathOf_.find(parent);
  if (known == pathOf_.end()) return false;
  pathOf_.emplace(directory, known->second);
  return true;
}

// Values are read from `settings` but origins from the other two, so `settings` should be what
// ApplyConfig made of them.
std::vector<std::string> DescribeConfig(const FormatSettings& settings, const GivenChoices& given,
                                        const ConfigFile& config) {
  std::vector<std::string> lines;
  lines.push_back(config.Path.empty() ? "# nessun file di configurazione"
                                      : "# configurazione: " + OutsideTextToUtf8(config.Path));
  // The order of the tests mirrors ApplyConfig: the command line is named even when the file sets
  // the same key.
  const auto source = [&](bool byCommandLine, bool byFile) {
    return byCommandLine ? "  # riga di comando" : byFile ? "  # file" : "  # predefinito";
  };
  for (size_t i = 0; i < std::size(Choices); ++i) {
    const ChoiceSpec& c = Choices[i];
    const uint8_t v = settings.*c.Field;
    std::string value;
    if (c.Value == OptionValue::Integer) {
      value = std::to_string(v);
    } else if (c.ConfigWords[0].empty()) {
      value = v ? "true" : "false";
    } else {
      // A value past the end of the words prints as "?" and is not used as an index.
      value = "\"" + std::string(v < c.ConfigWords.size() ? c.ConfigWords[v] : std::string_view("?")) + "\"";
    }
    lines.push_back(std::string(c.ConfigKey) + " = " + value + source(given.Choice[i], config.Choice[i].has_value()));
  }
  const LineEndStyle eol = settings.LineEnds.value_or(LineEndStyle::Auto);
  lines.push_back("eol = \"" + std::string(LineEndName(eol)) + "\"" + source(given.LineEnds, config.LineEnds.has_value()));
  const auto list = [](const std::vector<std::string>& globs) {
    std::string out = "[";
    // Two globs give ["a", "b"], and none gives [].
    for (size_t i = 0; i < globs.size(); ++i) out += (i ? ", \"" : "\"") + OutsideTextToUtf8(globs[i]) + "\"";
    return out + "]";
  };
  // The list here stands in only when the file has no such key; an empty list in the file prints
  // as [] with the file as origin.
  lines.push_back("extensions = " +
                  list(config.Extensions.value_or(std::vector<std::string>{"*.pas", "*.pp", "*.inc", "*.dpr", "*.lpr"})) +
                  source(false, config.Extensions.has_value()));
  // Exclude has no separate state for not given, so an empty list is shown as the default.
  lines.push_back("exclude = " + list(config.Exclude) + source(false, !config.Exclude.empty()));
  return lines;
}

}  // namespace quorlin
