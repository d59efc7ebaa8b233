// quorlin --lsp: a language server for formatting over the standard
// streams. It takes the protocol's messages one body at a time and answers
// each request; documents are kept as the client holds them, formatted with
// the repository forms' settings, the project's quorlin.toml and the
// client's initializationOptions, and every answer is the smallest set of
// line edits.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/command_line.h"
#include "app/lsp_documents.h"
#include "app/project_config.h"
#include "app/settings.h"
#include "engine/word_table.h"

namespace quorlin {

class LspServer {
 public:
  // The command line's settings and choices: they win over both others.
  LspServer(const FormatSettings& commandLine, const BatchRequest& request);

  // One message's body; the framed answers, if any, are appended to `out`.
  // False when the body is not JSON.
  bool Receive(std::string_view body, std::string& out);
  // A fault of the framing (its reason in CP437): an error without an id.
  void FramingFault(std::string_view reason, std::string& out);

  // An open document as the server holds it; null when not open.
  const LspDocument* Document(const std::string& uri) const { return documents_.Find(uri); }

  // An exit notification came: nothing more is read.
  bool Ended() const { return ended_; }
  // 0 when shutdown came before the end, else 1.
  int ExitCode() const { return shutdown_ ? 0 : 1; }

 private:
  // The handlers of the protocol's methods, in lsp_server.cpp.
  struct Methods;
  friend struct Methods;
  void Answer(const nlohmann::json& message, std::string& out);
  // The settings for a document at `path` (empty: not a file); false with
  // the reason (UTF-8) when its quorlin.toml is bad.
  bool SettingsFor(const std::string& path, FormatSettings& settings, std::string& error) const;

  FormatSettings commandLine_;
  BatchRequest request_;
  ConfigFile clientOptions_;  // initializationOptions, read as quorlin.toml is
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  LspDocuments documents_;
  std::optional<WordTables> tables_;
  std::string tablesFailure_;
  bool initialized_ = false, shutdown_ = false, ended_ = false;
};

// The server on standard input and output until exit or the input's end;
// the exit code.
int RunLanguageServer(const FormatSettings& commandLine, const BatchRequest& request);

}  // namespace quorlin
