#include "app/lsp_server.h"

#include <nlohmann/json.hpp>

#include "app/batch_face.h"
#include "app/line_edits.h"
#include "app/lsp_framing.h"
#include "app/memory_format.h"
#include "app/range_format.h"
#include "platform/cp437.h"
#include "platform/descriptor_io.h"
#include "platform/standard_streams.h"
#include "quorlin_build_version.h"

namespace quorlin {

using Json = nlohmann::json;

namespace {

// The protocol's error codes.
constexpr int ParseError = -32700, InvalidRequest = -32600, MethodNotFound = -32601, InvalidParams = -32602,
              ServerNotInitialized = -32002, RequestFailed = -32803;

constexpr int MaxDepth = 64;

std::string Dumped(const Json& message) {
  return FrameMessage(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void AppendError(std::string& out, const Json& id, int code, const std::string& message) {
  out += Dumped({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// A request's failure, with the protocol's code and a message (UTF-8).
struct Failure {
  int Code;
  std::string Message;
};

// A text of ours for the client (CP437 in the code).
std::string Said(std::string_view cp437) { return Cp437TextToUtf8(cp437); }

// initializationOptions as the text of a quorlin.toml: each key of the
// object, with a string, a whole number, true or false, or a list of
// strings; anything else is refused by name.
bool OptionsAsToml(const Json& options, std::string& text, std::string& error) {
  if (options.is_null()) return true;
  if (!options.is_object()) {
    error = "initializationOptions: " + Said("serve un oggetto con le chiavi di quorlin.toml");
    return false;
  }
  for (const auto& [key, value] : options.items()) {
    bool fits = value.is_string() || value.is_boolean() || value.is_number_integer();
    if (value.is_array()) {
      fits = true;
      for (const Json& item : value) fits = fits && item.is_string();
    }
    if (!fits) {
      error = "initializationOptions: " + key + ": " + Said("valore non valido");
      return false;
    }
    // A JSON string, number, boolean or list of strings is written as TOML writes it.
    text += Json(key).dump(-1, ' ', true) + " = " + value.dump(-1, ' ', true) + "\n";
  }
  return true;
}

// A member of an object, without a copy: null when absent or not an object.
const Json* Member(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  const auto found = j.find(key);
  return found == j.end() ? nullptr : &*found;
}

TextPosition PositionOf(const Json& p) { return {p.at("line").get<int64_t>(), p.at("character").get<int64_t>()}; }

Json JsonOf(TextPosition p) { return {{"line", p.Line}, {"character", p.Character}}; }

// The edits as the protocol's TextEdit objects, their ranges in the old text.
Json TextEdits(const std::vector<ByteEdit>& edits, const TextPositions& positions) {
  Json list = Json::array();
  for (const ByteEdit& e : edits)
    list.push_back(
        {{"range", {{"start", JsonOf(positions.Position(e.From))}, {"end", JsonOf(positions.Position(e.To))}}},
         {"newText", ClientText(e.Text)}});
  return list;
}

}  // namespace

struct LspServer::Methods {
  struct RequestRow;
  static const RequestRow Requests[4];
  using Request = Json (*)(LspServer&, const Json&);
  using Notification = void (*)(LspServer&, const Json&);

  static Json Initialize(LspServer& s, const Json& params) {
    if (s.initialized_) throw Failure{InvalidRequest, Said("initialize \x8A gi\x85 arrivato")};
    s.encoding_ = PositionEncoding::Utf16;
    const Json* capabilities = Member(params, "capabilities");
    const Json* general = capabilities ? Member(*capabilities, "general") : nullptr;
    const Json* encodings = general ? Member(*general, "positionEncodings") : nullptr;
    if (encodings && encodings->is_array())
      for (const Json& e : *encodings)
        if (e == "utf-8") s.encoding_ = PositionEncoding::Utf8;
    const Json* options = Member(params, "initializationOptions");
    std::string text, error;
    if (!OptionsAsToml(options ? *options : Json(), text, error) ||
        !ReadConfigText(text, "initializationOptions", s.clientOptions_, error))
      throw Failure{InvalidParams, error};
    s.clientOptions_.Path.clear();
    s.initialized_ = true;
    // Changes come whole or in ranges (2, incremental, takes both).
    Json offered = {{"positionEncoding", s.encoding_ == PositionEncoding::Utf8 ? "utf-8" : "utf-16"},
                    {"textDocumentSync", {{"openClose", true}, {"change", 2}}}};
    for (const RequestRow& r : Requests)
      if (!r.Capability.empty()) offered[std::string(r.Capability)] = true;
    return {{"capabilities", offered}, {"serverInfo", {{"name", "quorlin"}, {"version", QUORLIN_VERSION}}}};
  }

  static Json Shutdown(LspServer& s, const Json&) {
    s.shutdown_ = true;
    return nullptr;
  }

  static const LspDocument& Document(LspServer& s, const Json& params, std::string& uri) {
    uri = params.at("textDocument").at("uri").get<std::string>();
    const LspDocument* d = s.documents_.Find(uri);
    if (!d) throw Failure{InvalidParams, Said("documento non aperto: ") + uri};
    return *d;
  }

  // Everything a format needs: the document's settings and the tables.
  static FormatSettings Ready(LspServer& s, const std::string& uri) {
    FormatSettings settings;
    std::string error;
    if (!s.SettingsFor(PathOfUri(uri), settings, error)) throw Failure{RequestFailed, error};
    if (!s.tables_ && s.tablesFailure_.empty()) {
      WordTables tables;
      if (LoadSharedTables(settings, tables, s.tablesFailure_) == 0) s.tables_ = tables;
    }
    if (!s.tables_) throw Failure{RequestFailed, s.tablesFailure_};
    return settings;
  }

  static Json Formatting(LspServer& s, const Json& params) {
    std::string uri;
    const LspDocument& d = Document(s, params, uri);
    const FormatSettings settings = Ready(s, uri);
    std::vector<WordPlace> places;
    const MemoryFormat f = FormatInMemory(d.Text, *s.tables_, settings, !s.request_.NoVerify, PathOfUri(uri), &places);
    if (!f.Failure.empty()) throw Failure{RequestFailed, f.Failure};
    const FormattedPart whole{0, static_cast<int64_t>(d.Text.size()), 0, static_cast<int64_t>(f.Text.size())};
    return TextEdits(AlignedEdits(d.Text, f.Text, places, whole), TextPositions(d.Text, s.encoding_));
  }

  static Json RangeFormatting(LspServer& s, const Json& params) {
    std::string uri;
    const LspDocument& d = Document(s, params, uri);
    const TextPositions positions(d.Text, s.encoding_);
    const Json& range = params.at("range");
    const ByteRange asked{positions.Offset(PositionOf(range.at("start"))),
                          positions.Offset(PositionOf(range.at("end")))};
    const FormatSettings settings = Ready(s, uri);
    const RangeFormat f = FormatRanges(d.Text, *s.tables_, settings, {asked}, !s.request_.NoVerify, PathOfUri(uri));
    if (!f.Failure.empty()) throw Failure{RequestFailed, f.Failure};
    std::vector<ByteEdit> edits;
    for (const FormattedPart& p : f.Parts) {
      const auto part = AlignedEdits(d.Text, f.Whole, f.Places, p);
      edits.insert(edits.end(), part.begin(), part.end());
    }
    return TextEdits(edits, positions);
  }

  static void DidOpen(LspServer& s, const Json& params) {
    const Json& doc = params.at("textDocument");
    s.documents_.Open(doc.at("uri").get<std::string>(), doc.at("text").get<std::string>(),
                      doc.value("version", int64_t{0}));
  }

  static void DidChange(LspServer& s, const Json& params) {
    const Json& doc = params.at("textDocument");
    const std::string uri = doc.at("uri").get<std::string>();
    for (const Json& c : params.at("contentChanges")) {
      LspChange change;
      change.Text = c.at("text").get<std::string>();
      if (c.contains("range")) {
        change.Whole = false;
        change.Start = PositionOf(c["range"].at("start"));
        change.End = PositionOf(c["range"].at("end"));
      }
      if (!s.documents_.Change(uri, doc.value("version", int64_t{0}), change, s.encoding_)) return;
    }
  }

  static void DidClose(LspServer& s, const Json& params) {
    s.documents_.Close(params.at("textDocument").at("uri").get<std::string>());
  }

  static void Exit(LspServer& s, const Json&) { s.ended_ = true; }
  static void Ignore(LspServer&, const Json&) {}

  // The methods served, each request with the capability that offers it;
  // any other request is refused by name, any other notification passed
  // over, as the protocol asks.
  struct RequestRow {
    std::string_view Name;
    Request Run;
    std::string_view Capability;
  };
  struct NotificationRow {
    std::string_view Name;
    Notification Run;
  };

  static constexpr NotificationRow Notifications[] = {
      {"initialized", Ignore},
      {"exit", Exit},
      {"textDocument/didOpen", DidOpen},
      {"textDocument/didChange", DidChange},
      {"textDocument/didClose", DidClose},
  };
};

const LspServer::Methods::RequestRow LspServer::Methods::Requests[4] = {
    {"initialize", Initialize, {}},
    {"shutdown", Shutdown, {}},
    {"textDocument/formatting", Formatting, "documentFormattingProvider"},
    {"textDocument/rangeFormatting", RangeFormatting, "documentRangeFormattingProvider"},
};

LspServer::LspServer(const FormatSettings& commandLine, const BatchRequest& request)
    : commandLine_(commandLine), request_(request) {}

bool LspServer::SettingsFor(const std::string& path, FormatSettings& settings, std::string& error) const {
  // Read again for every request: a project's file may change while the editor runs.
  ConfigCache configs(request_.ConfigName, request_.NoConfig);
  const ConfigFile* config = nullptr;
  if (!configs.For(path.empty() ? "." : DirectoryOf(path), config, error)) return false;
  settings = ApplyConfig(ApplyConfig(commandLine_, request_.Given, clientOptions_), request_.Given, *config);
  return true;
}

void LspServer::FramingFault(std::string_view reason, std::string& out) {
  AppendError(out, nullptr, ParseError, Said(reason));
}

bool LspServer::Receive(std::string_view body, std::string& out) {
  // Bytes that are not UTF-8 inside a string become their glyphs, so that
  // the JSON reads and no offset moves.
  // No message of the protocol nests deeply: deeper values are left out as
  // they are read, so that nothing deep is ever copied or walked.
  const Json message = Json::parse(
      ClientText(body), [](int depth, Json::parse_event_t, Json&) { return depth <= MaxDepth; }, false);
  if (message.is_discarded()) {
    AppendError(out, nullptr, ParseError, Said("JSON non valido"));
    return false;
  }
  Answer(message, out);
  return true;
}

void LspServer::Answer(const nlohmann::json& message, std::string& out) {
  if (!message.is_object()) return AppendError(out, nullptr, InvalidRequest, Said("serve un oggetto JSON-RPC"));
  const bool hasId = message.contains("id");
  const Json id = hasId ? message["id"] : Json();
  if (hasId && !id.is_string() && !id.is_number_integer())
    return AppendError(out, nullptr, InvalidRequest, Said("id non valido"));
  if (!message.contains("method") || !message["method"].is_string()) {
    // An answer to a request of ours: the server sends none.
    if (hasId && (message.contains("result") || message.contains("error"))) return;
    return AppendError(out, id, InvalidRequest, Said("manca il metodo"));
  }
  const std::string method = message["method"].get<std::string>();
  static const Json none = Json::object();
  const Json* given = Member(message, "params");
  const Json& params = given ? *given : none;
  try {
    if (!hasId) {
      for (const auto& n : Methods::Notifications) {
        if (n.Name != method) continue;
        // Before initialize only exit counts.
        if (initialized_ || method == "exit") n.Run(*this, params);
        return;
      }
      return;
    }
    if (shutdown_) return AppendError(out, id, InvalidRequest, Said("il server \x8A in chiusura: resta solo exit"));
    if (!initialized_ && method != "initialize")
      return AppendError(out, id, ServerNotInitialized, Said("serve prima initialize"));
    for (const auto& r : Methods::Requests) {
      if (r.Name != method) continue;
      out += Dumped({{"jsonrpc", "2.0"}, {"id", id}, {"result", r.Run(*this, params)}});
      return;
    }
    AppendError(out, id, MethodNotFound, Said("metodo sconosciuto: ") + method);
  } catch (const Failure& f) {
    if (hasId) AppendError(out, id, f.Code, f.Message);
  } catch (const Json::exception& e) {
    if (hasId) AppendError(out, id, InvalidParams, Said("parametri non validi: ") + e.what());
  }
}

int RunLanguageServer(const FormatSettings& commandLine, const BatchRequest& request) {
  LspServer server(commandLine, request);
  LspFrameDecoder decoder;
  std::string out;
  char buffer[65536];
  bool end = false;
  while (!server.Ended() && !end) {
    size_t count = 0;
    int error = 0;
    // A body that waits a second with another message inside it had a wrong length.
    const InputWait got = ReadStandardInputFor(decoder.Pending() ? 1000 : -1, buffer, sizeof buffer, count, error);
    // At the input's end, as after a wait, what is left is read as it can be.
    end = got == InputWait::End || got == InputWait::Failed;
    if (got != InputWait::Bytes) decoder.Stalled();
    decoder.Feed(std::string_view(buffer, count));
    LspFrame frame;
    while (!server.Ended() && decoder.Next(frame)) {
      out.clear();
      if (frame.Fault) {
        server.FramingFault(frame.Body, out);
      } else if (!server.Receive(frame.Body, out)) {
        // A body that is no JSON but holds the start of another message
        // had a Content-Length too large: that message is read.
        const size_t next = frame.Body.find("Content-Length:", 1);
        if (next != std::string::npos) decoder.PutBack(std::string_view(frame.Body).substr(next));
      }
      if (!out.empty() && !WriteAll(1, out)) return ExitFatalFile;
    }
  }
  return server.ExitCode();
}

}  // namespace quorlin
