// The language server on arbitrary bytes: they go through the framing
// decoder in pieces of the sizes the first byte chooses, every body to the
// server, and every answer must read back as a framed JSON-RPC message.
// At the end every document the input opened is formatted whole and in
// part, and the edits, applied as a client applies them, must give the
// text the engine gives.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/line_edits.h"
#include "app/lsp_framing.h"
#include "app/lsp_server.h"
#include "app/memory_format.h"
#include "app/range_format.h"
#include "app/text_positions.h"

namespace {

using namespace quorlin;
using Json = nlohmann::json;

struct Setup {
  FormatSettings Settings;
  BatchRequest Request;
  WordTables Tables;
};

const Setup& Shared() {
  static const Setup setup = [] {
    Setup s;
    s.Settings.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
    s.Settings.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
    // No quorlin.toml of the machine may count.
    if (!ParseCommandLine({"--lsp", "--no-config"}, s.Settings, s.Request)) std::abort();
    std::string reason;
    if (LoadSharedTables(s.Settings, s.Tables, reason)) std::abort();
    return s;
  }();
  return setup;
}

// Every answer is a whole framed JSON object; its count is returned.
std::vector<Json> Answers(const std::string& out) {
  LspFrameDecoder d;
  d.Feed(out);
  std::vector<Json> answers;
  LspFrame f;
  while (d.Next(f)) {
    if (f.Fault) std::abort();
    Json j = Json::parse(f.Body, nullptr, false);
    if (!j.is_object() || j["jsonrpc"] != "2.0") std::abort();
    answers.push_back(std::move(j));
  }
  if (d.Pending()) std::abort();
  return answers;
}

std::string Applied(const std::string& text, const Json& edits, PositionEncoding encoding) {
  const TextPositions positions(text, encoding);
  std::vector<ByteEdit> bytes;
  for (const Json& e : edits) {
    const auto at = [&](const Json& p) { return positions.Offset({p["line"], p["character"]}); };
    bytes.push_back({at(e["range"]["start"]), at(e["range"]["end"]), e["newText"]});
    if (bytes.size() > 1 && bytes[bytes.size() - 2].To > bytes.back().From) std::abort();  // edits in order, apart
  }
  return ApplyEdits(text, bytes);
}

// The edits of a format of `uri` checked against the engine's own text.
void CheckFormats(LspServer& server, const std::string& uri, PositionEncoding encoding) {
  const LspDocument* d = server.Document(uri);
  if (!d) return;
  const std::string text = d->Text;
  const Setup& s = Shared();
  const auto ask = [&](const char* method, const Json& extra) {
    Json params = {{"textDocument", {{"uri", uri}}}};
    params.update(extra);
    std::string out;
    server.Receive(Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump(), out);
    const std::vector<Json> a = Answers(out);
    if (a.size() != 1) std::abort();
    return a[0];
  };
  const MemoryFormat whole = FormatInMemory(text, s.Tables, s.Settings, true);
  const Json formatted = ask("textDocument/formatting", Json::object());
  if (formatted.contains("result") != whole.Failure.empty()) std::abort();
  if (formatted.contains("result") && Applied(text, formatted["result"], encoding) != ClientText(whole.Text))
    std::abort();

  const TextPositions positions(text, encoding);
  const TextPosition from = positions.Position(static_cast<int64_t>(text.size() / 3)),
                     to = positions.Position(static_cast<int64_t>(text.size() / 2));
  const Json range = {{"start", {{"line", from.Line}, {"character", from.Character}}},
                      {"end", {{"line", to.Line}, {"character", to.Character}}}};
  const Json part = ask("textDocument/rangeFormatting", {{"range", range}});
  if (part.contains("result") != whole.Failure.empty()) std::abort();
  if (!part.contains("result")) return;
  const RangeFormat expected =
      FormatRanges(text, s.Tables, s.Settings, {{positions.Offset(from), positions.Offset(to)}}, true);
  if (Applied(text, part["result"], encoding) != ClientText(expected.Text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Setup& s = Shared();
  const size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  LspServer server(s.Settings, s.Request);
  LspFrameDecoder decoder;
  std::string out;
  bool utf8 = false;
  for (size_t at = 0; at < bytes.size() && !server.Ended(); at += piece) {
    decoder.Feed(bytes.substr(at, piece));
    if (data[0] & 0x80) decoder.Stalled();
    LspFrame frame;
    while (!server.Ended() && decoder.Next(frame)) {
      out.clear();
      if (frame.Fault) {
        server.FramingFault(frame.Body, out);
      } else {
        server.Receive(frame.Body, out);
      }
      for (const Json& a : Answers(out))
        if (a.contains("result") && a["result"].is_object() && a["result"].contains("capabilities"))
          utf8 = a["result"]["capabilities"]["positionEncoding"] == "utf-8";
    }
  }
  if (!server.Ended())
    for (const char* uri : {"file:///f.pas", "file:///g.pas"})
      CheckFormats(server, uri, utf8 ? PositionEncoding::Utf8 : PositionEncoding::Utf16);
  return 0;
}
