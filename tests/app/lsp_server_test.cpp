// The language server in-process: one message at a time, as the framing
// hands them over, and its answers read back as JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/line_edits.h"
#include "app/lsp_framing.h"
#include "app/lsp_server.h"
#include "app/text_positions.h"
#include "support/temp_dir.h"

namespace quorlin {
namespace {

using Json = nlohmann::json;

// The stream is a temporary, closed at the end of the statement, so the text is on disk before a
// server looks for it. Binary mode keeps the line ends as given.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A client and its server in one object. Requests and notifications are built as JSON text and go
// through Send, which checks that the answers are whole frames; Request and Notify add the rule
// that a request gets exactly one answer and a notification none. Tests that need a malformed or
// unusual body call Send themselves.
class Session {
 public:
  // The arguments go through the real command line parser, with --lsp put first, so a test can
  // pass options such as -s3. The assembler dictionary can be replaced because one test needs an
  // empty one.
  explicit Session(std::vector<std::string> args = {},
                   std::string asmDictionary = QUORLIN_SOURCE_DIR "/data/BASM.WRD") {
    FormatSettings settings;
    settings.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
    settings.AsmDictionaryName = asmDictionary;
    args.insert(args.begin(), "--lsp");
    BatchRequest request;
    // A refusal is only recorded as a failure, with its reason; gtest's ASSERT macros cannot be
    // used in a constructor.
    EXPECT_TRUE(ParseCommandLine(args, settings, request)) << request.Refusal;
    server_ = std::make_unique<LspServer>(settings, request);
  }
  // The answers to one body, each read back.
  std::vector<Json> Send(const std::string& body) {
    std::string out;
    // The body goes in without its header, but the answers come out framed, so they are decoded
    // before they are parsed.
    server_->Receive(body, out);
    LspFrameDecoder d;
    d.Feed(out);
    std::vector<Json> answers;
    LspFrame f;
    while (d.Next(f)) answers.push_back(Json::parse(f.Body));
    // Bytes left over would mean an answer cut short or a wrong length in its header.
    EXPECT_FALSE(d.Pending());
    return answers;
  }
  // Ids count up from 1 within a session, and the answer must carry the id of its request.
  Json Request(const std::string& method, const Json& params) {
    const std::vector<Json> a =
        Send(Json{{"jsonrpc", "2.0"}, {"id", ++id_}, {"method", method}, {"params", params}}.dump());
    EXPECT_EQ(a.size(), 1u) << method;
    // A function that returns a value cannot use ASSERT_EQ, so a wrong count returns a null value
    // here instead of reading a[0] from what may be an empty list.
    if (a.size() != 1) return {};
    EXPECT_EQ(a[0]["id"], id_);
    return a[0];
  }
  // Without an id the message is a notification, and any answer to it, even an error, fails the
  // test.
  void Notify(const std::string& method, const Json& params) {
    EXPECT_TRUE(Send(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump()).empty()) << method;
  }
  // Sends both halves of the handshake and returns the answer to the first, for tests that look at
  // the capabilities.
  Json Initialize(const Json& params = {{"capabilities", Json::object()}}) {
    const Json a = Request("initialize", params);
    Notify("initialized", Json::object());
    return a;
  }
  void Open(const std::string& uri, const std::string& text) {
    Notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "pascal"}, {"version", 1}, {"text", text}}}});
  }
  LspServer& Server() { return *server_; }

 private:
  std::unique_ptr<LspServer> server_;
  int id_ = 0;
};

// The protocol's edits applied to a text, as a client applies them.
std::string Applied(const std::string& text, const Json& edits, PositionEncoding encoding = PositionEncoding::Utf16) {
  // The positions are built once from the unedited text, because every edit of an answer counts in
  // that text and not in the result of the edits before it. The encoding must be the one agreed at
  // initialize, or characters beyond ASCII shift the offsets.
  const TextPositions positions(text, encoding);
  std::vector<ByteEdit> bytes;
  for (const Json& e : edits) {
    const auto at = [&](const Json& p) { return positions.Offset({p["line"], p["character"]}); };
    bytes.push_back({at(e["range"]["start"]), at(e["range"]["end"]), e["newText"]});
  }
  return ApplyEdits(text, bytes);
}

const std::string Uri = "file:///nowhere/p.pas";
const std::string Source = "program p;\nbegin\nx:=1;\n  Y := 2;\nz:=3\nend.\n";
const std::string Formatted = "PROGRAM\n  P;\n\nBEGIN\n  X := 1;\n  Y := 2;\n  Z := 3\nEND.\n";

// A client that offers nothing gets utf-16, and so does one that offers only that. When utf-8 is
// in the list it is chosen, even with utf-32 named before it.
TEST(LspServer, CapabilitiesAndTheEncodingTheClientOffers) {
  const struct {
    Json Offered;
    const char* Chosen;
  } cases[] = {
      {nullptr, "utf-16"},
      {Json::array({"utf-16"}), "utf-16"},
      {Json::array({"utf-32", "utf-8", "utf-16"}), "utf-8"},
  };
  for (const auto& c : cases) {
    Session s;
    Json params = {{"capabilities", Json::object()}};
    // A null case leaves the key out altogether instead of sending a null value.
    if (!c.Offered.is_null()) params["capabilities"]["general"]["positionEncodings"] = c.Offered;
    const Json caps = s.Initialize(params)["result"]["capabilities"];
    EXPECT_EQ(caps["positionEncoding"], c.Chosen) << c.Offered;
    // In the protocol 2 means incremental changes, which a later test sends.
    EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
    EXPECT_EQ(caps["textDocumentSync"]["openClose"], true);
    EXPECT_EQ(caps["documentFormattingProvider"], true);
    EXPECT_EQ(caps["documentRangeFormattingProvider"], true);
  }
}

TEST(LspServer, FormattingGivesLineEditsThatLeaveUnchangedLinesAlone) {
  Session s;
  s.Initialize();
  s.Open(Uri, Source);
  // The options agree with the expected indent of two. Other tests leave them out and get the same
  // text, so a request is complete without them.
  const Json edits =
      s.Request("textDocument/formatting",
                {{"textDocument", {{"uri", Uri}}}, {"options", {{"tabSize", 2}, {"insertSpaces", true}}}})["result"];
  EXPECT_EQ(Applied(Source, edits), Formatted);
  // "  Y := 2;" stays: no edit covers line 3.
  for (const Json& e : edits) EXPECT_FALSE(e["range"]["start"]["line"] <= 3 && e["range"]["end"]["line"] > 3) << e;
}

TEST(LspServer, RangeFormattingStaysInTheWidenedRange) {
  const struct {
    const char* Name;
    int StartLine, StartCharacter, EndLine, EndCharacter;
    std::string Text;
  } cases[] = {
      {"a whole line selected", 2, 0, 3, 0, "program p;\nbegin\n  X := 1;\n  Y := 2;\nz:=3\nend.\n"},
      {"an empty range", 4, 2, 4, 2, "program p;\nbegin\nx:=1;\n  Y := 2;\n  Z := 3\nend.\n"},
      {"three lines", 2, 1, 4, 1, "program p;\nbegin\n  X := 1;\n  Y := 2;\n  Z := 3\nend.\n"},
      {"up to the end", 4, 0, 6, 0, "program p;\nbegin\nx:=1;\n  Y := 2;\n  Z := 3\nEND.\n"},
  };
  for (const auto& c : cases) {
    // A new session for each case, so no case sees the state left by another.
    Session s;
    s.Initialize();
    s.Open(Uri, Source);
    const Json edits = s.Request("textDocument/rangeFormatting",
                                 {{"textDocument", {{"uri", Uri}}},
                                  {"range",
                                   {{"start", {{"line", c.StartLine}, {"character", c.StartCharacter}}},
                                    {"end", {{"line", c.EndLine}, {"character", c.EndCharacter}}}}}})["result"];
    EXPECT_EQ(Applied(Source, edits), c.Text) << c.Name;
  }
}

// Incremental changes counted in UTF-16 past a character of two units, and
// in UTF-8 bytes when the client offers them; then a whole replacement.
TEST(LspServer, IncrementalAndWholeChanges) {
  for (const bool utf8 : {false, true}) {
    Session s;
    Json params = {{"capabilities", Json::object()}};
    if (utf8) params["capabilities"]["general"]["positionEncodings"] = {"utf-8"};
    s.Initialize(params);
    s.Open(Uri, "begin\n  s:='\xF0\x9F\x98\x80'; x:=1;\nend.\n");
    // Six characters come before the emoji and one quote after it. The emoji is two units in
    // UTF-16 and four bytes in UTF-8, which gives 6 + 2 + 1 = 9 and 6 + 4 + 1 = 11.
    const int after = utf8 ? 11 : 9;  // "  s:='😀'" in the client's units
    const auto change = [&](int line, int from, int to, const std::string& text) {
      return Json{
          {"range", {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}}},
          {"text", text}};
    };
    // Changes apply in order, each to the text the one before it left. The first replaces the
    // digit in "; x:=1;", five units past the quote: 14 to 15 in UTF-16, 16 to 17 in UTF-8. The
    // last has an empty range and so inserts a line before "end.".
    s.Notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", Uri}, {"version", 2}}},
         {"contentChanges", {change(1, after + 5, after + 6, "2"), change(1, 2, 3, "t"), change(2, 0, 0, "y:=3;\n")}}});
    // The edits are read back in the same encoding, so this checks the positions the server sends
    // as well as those it receives.
    const Json edits = s.Request("textDocument/formatting", {{"textDocument", {{"uri", Uri}}}})["result"];
    EXPECT_EQ(Applied("begin\n  t:='\xF0\x9F\x98\x80'; x:=2;\ny:=3;\nend.\n", edits,
                      utf8 ? PositionEncoding::Utf8 : PositionEncoding::Utf16),
              "BEGIN\n  T := '\xF0\x9F\x98\x80';\n  X := 2;\n  Y := 3;\nEND.\n")
        << (utf8 ? "utf-8" : "utf-16");

    // A change without a range replaces the whole document.
    s.Notify("textDocument/didChange",
             {{"textDocument", {{"uri", Uri}, {"version", 3}}}, {"contentChanges", {{{"text", "begin end.\n"}}}}});
    EXPECT_EQ(
        Applied("begin end.\n", s.Request("textDocument/formatting", {{"textDocument", {{"uri", Uri}}}})["result"]),
        "BEGIN\nEND.\n");
  }
}

// Bytes that are not UTF-8 are one character each, their glyph, both ways.
TEST(LspServer, BytesThatAreNotUtf8KeepTheirPlaces) {
  Session s;
  s.Initialize();
  // The JSON library refuses to dump a string that is not UTF-8, so the body is built with an @ in
  // the place of the byte, which is swapped in afterwards. Notify would dump it again, hence the
  // direct Send.
  const std::string body =
      Json{{"jsonrpc", "2.0"},
           {"method", "textDocument/didOpen"},
           {"params", {{"textDocument", {{"uri", Uri}, {"version", 1}, {"text", "begin s:='citt@'; x:=1 end.\n"}}}}}}
          .dump();
  std::string raw = body;
  raw.replace(raw.find('@'), 1, "\x85");
  EXPECT_TRUE(s.Send(raw).empty());
  const Json edits = s.Request("textDocument/formatting", {{"textDocument", {{"uri", Uri}}}})["result"];
  // The client's text holds the glyph of byte 85h as a proper UTF-8 character, so the edits must
  // fit that text and carry the character in the same form.
  EXPECT_EQ(Applied("begin s:='citt\xC3\xA0'; x:=1 end.\n", edits), "BEGIN\n  S := 'citt\xC3\xA0';\n  X := 1\nEND.\n");
}

TEST(LspServer, RefusalsAndErrorsLeaveTheServerUp) {
  Session s;
  // Before initialize a request is refused.
  EXPECT_EQ(s.Request("textDocument/formatting", {{"textDocument", {{"uri", Uri}}}})["error"]["code"], -32002);
  s.Initialize();
  s.Open(Uri, Source);
  // Both deeply nested bodies are well-formed JSON, so neither may end as a parse error: the first
  // gets as far as the unknown method, the second as far as the check of its document.
  const struct {
    const char* Name;
    std::string Body;
    int Code;
  } cases[] = {
      {"broken JSON", "{\"jsonrpc\":\"2.0\",\"id\":", -32700},
      {"not an object", "[1,2]", -32600},
      {"no method", R"({"jsonrpc":"2.0","id":7})", -32600},
      {"an id that is no number or string", R"({"jsonrpc":"2.0","id":[1],"method":"shutdown"})", -32600},
      {"an unknown method", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{}})", -32601},
      {"a document never opened",
       R"({"jsonrpc":"2.0","id":7,"method":"textDocument/formatting","params":{"textDocument":{"uri":"file:///x.pas"}}})",
       -32602},
      {"parameters missing", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/rangeFormatting","params":{}})", -32602},
      {"initialize again", R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{"capabilities":{}}})", -32600},
      {"parameters nested a hundred thousand deep",
       R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":)" + std::string(100000, '[') +
           std::string(100000, ']') + "}",
       -32601},
      {"a document nested deep",
       R"({"jsonrpc":"2.0","id":7,"method":"textDocument/formatting","params":{"textDocument":)" +
           std::string(100000, '[') + std::string(100000, ']') + "}}",
       -32602},
  };
  // One session takes all the bodies in turn, so each case also shows that the server survived the
  // one before.
  for (const auto& c : cases) {
    const std::vector<Json> a = s.Send(c.Body);
    ASSERT_EQ(a.size(), 1u) << c.Name;
    EXPECT_EQ(a[0]["error"]["code"], c.Code) << c.Name;
    EXPECT_FALSE(a[0]["error"]["message"].get<std::string>().empty()) << c.Name;
  }
  // Unknown notifications and answers to requests of ours get nothing.
  EXPECT_TRUE(s.Send(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":1}})").empty());
  // An id with a result and no method is an answer, and is ignored; the case "no method" above has
  // neither result nor method and gets an error.
  EXPECT_TRUE(s.Send(R"({"jsonrpc":"2.0","id":99,"result":null})").empty());
  // The document still formats.
  EXPECT_EQ(Applied(Source, s.Request("textDocument/formatting", {{"textDocument", {{"uri", Uri}}}})["result"]),
            Formatted);
  EXPECT_FALSE(s.Server().Ended());
}

// The refusal comes as an error with its reason in the message. An empty list of edits would look
// to the client like a document already in form.
TEST(LspServer, ADocumentThatCannotBeFormattedGetsTheReasonAndNoEdit) {
  testing::TempDir dir;
  // Empty, but present: the server has a file to load, and it names no instruction.
  Write(dir / "BASM.WRD", "");
  const struct {
    const char* Name;
    std::string Text;
    const char* Reason;
  } cases[] = {
      // An assembler table without instructions joins two lines: the safety check refuses.
      {"refused by the safety check", "begin\n  asm\n    mov ax, 1\n    int 21h\n  end;\nend.\n",
       "controllo dei simboli"},
      {"too large", "begin\n" + std::string(600000, ' ') + "end.\n", "troppo grosso"},
  };
  for (const auto& c : cases) {
    Session s({}, (dir / "BASM.WRD").string());
    s.Initialize();
    s.Open(Uri, c.Text);
    // Both methods get the same parameters; whole formatting has no use for the range. Formatting
    // a part must refuse for the same reason as formatting the whole.
    for (const char* method : {"textDocument/formatting", "textDocument/rangeFormatting"}) {
      const Json a = s.Request(
          method, {{"textDocument", {{"uri", Uri}}},
                   {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 0}}}}}});
      EXPECT_FALSE(a.contains("result")) << c.Name;
      EXPECT_EQ(a["error"]["code"], -32803) << c.Name;
      EXPECT_NE(a["error"]["message"].get<std::string>().find(c.Reason), std::string::npos) << c.Name << ": " << a;
    }
  }
}

// The command line wins over quorlin.toml, which wins over the client's
// initializationOptions; a bad option or file is refused by its name.
TEST(LspServer, SettingsFromTheProjectAndTheClient) {
  // The document lies in sub, one level below quorlin.toml, so the settings are found only by
  // looking in the directories above it.
  testing::TempDir dir;
  std::filesystem::create_directory(dir / ".git");
  std::filesystem::create_directory(dir / "sub");
  Write(dir / "quorlin.toml", "indent = 4\n");
  // The document itself is never written to disk: its text comes with didOpen, and the path serves
  // to find the settings.
  const std::string uri = "file://" + (dir / "sub" / "a%20b.pas").string();
  const std::string text = "begin x:=1 end.\n";
  // The file's indent of 4 holds in the first case. In the second it beats the client's 1, while
  // reserved_words, which the file does not set, is taken from the client. In the third -s3 beats
  // both.
  const struct {
    std::vector<std::string> Args;
    Json Options;
    std::string Formatted;
  } cases[] = {
      {{}, nullptr, "BEGIN\n    X := 1\nEND.\n"},
      {{}, {{"reserved_words", "lower"}, {"indent", 1}}, "begin\n    X := 1\nend.\n"},
      {{"-s3"}, {{"indent", 1}}, "BEGIN\n   X := 1\nEND.\n"},
  };
  for (const auto& c : cases) {
    Session s(c.Args);
    Json params = {{"capabilities", Json::object()}};
    if (!c.Options.is_null()) params["initializationOptions"] = c.Options;
    ASSERT_TRUE(s.Initialize(params).contains("result"));
    s.Open(uri, text);
    EXPECT_EQ(Applied(text, s.Request("textDocument/formatting", {{"textDocument", {{"uri", uri}}}})["result"]),
              c.Formatted)
        << c.Options;
  }
  // A bad client option is refused at initialize itself, so this session never gets as far as a
  // document.
  Session bad;
  const Json refused =
      bad.Request("initialize", {{"capabilities", Json::object()}, {"initializationOptions", {{"indent", "wide"}}}});
  EXPECT_EQ(refused["error"]["code"], -32602);
  EXPECT_NE(refused["error"]["message"].get<std::string>().find("indent"), std::string::npos);

  // A bad file is not reported at initialize or when the document is opened, since a notification
  // has no answer; the error comes with the first formatting request and names the file.
  Write(dir / "quorlin.toml", "indent = \"wide\"\n");
  Session s;
  s.Initialize();
  s.Open(uri, text);
  const Json a = s.Request("textDocument/formatting", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(a["error"]["code"], -32803);
  EXPECT_NE(a["error"]["message"].get<std::string>().find("quorlin.toml"), std::string::npos) << a;
}

// After shutdown further requests are refused, but the server goes on until exit. The exit code
// tells whether shutdown came first: 0 if it did, 1 if not, even when the session was never
// initialized.
TEST(LspServer, OnlyExitEndsAndShutdownSetsTheCode) {
  {
    Session s;
    s.Initialize();
    EXPECT_TRUE(s.Request("shutdown", nullptr)["result"].is_null());
    EXPECT_EQ(s.Request("textDocument/formatting", {{"textDocument", {{"uri", Uri}}}})["error"]["code"], -32600);
    EXPECT_FALSE(s.Server().Ended());
    s.Notify("exit", nullptr);
    EXPECT_TRUE(s.Server().Ended());
    EXPECT_EQ(s.Server().ExitCode(), 0);
  }
  Session s;
  s.Notify("exit", nullptr);
  EXPECT_TRUE(s.Server().Ended());
  EXPECT_EQ(s.Server().ExitCode(), 1);
}

// An empty path means the URI names no local file: another host or another scheme. The host
// localhost counts as local. Escapes are decoded, so %2E becomes a dot, but %zz is not hexadecimal
// and stays as written.
TEST(LspDocuments, PathsOfUris) {
  const struct {
    const char* Uri;
    const char* Path;
  } cases[] = {
      {"file:///home/a/p.pas", "/home/a/p.pas"},
      {"file:///home/a%20b/c%2Ed.pas", "/home/a b/c.d.pas"},
      {"file://localhost/x.pas", "/x.pas"},
      {"file://otherhost/x.pas", ""},
      {"untitled:Untitled-1", ""},
      {"file:///bad%zz", "/bad%zz"},
  };
  for (const auto& c : cases) EXPECT_EQ(PathOfUri(c.Uri), c.Path) << c.Uri;
}

}  // namespace
}  // namespace quorlin
