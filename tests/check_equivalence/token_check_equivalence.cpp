// The streaming token check against the reference one, on every pair a
// corpus gives: each source formatted under several settings, comments
// dropped and kept, checked with comments counting and not; the pair the
// other way round; and outputs and sources mutated a few bytes at a time,
// so that most of those pairs are refused. Verdict, both lines and both
// tokens must be the same on every pair.
//
// Usage: token_check_equivalence [--raw] PATH...
//   PATH   a file, or a directory walked for *.pas *.pp *.inc *.lpr *.dpr
//   --raw  every file of the directories, its first two bytes the settings
//          as the fuzzer reads them (a fuzzer's corpus)
// Exit: 0 all the same, 1 a difference, 2 usage or no input.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "check_equivalence/reference_token_check.h"
#include "engine/formatter.h"
#include "engine/token_check.h"

namespace {

using namespace quorlin;

struct Setting {
  const char* name;
  uint8_t keywordCase, identifierCase, indent, divider;
  bool repository;
};

constexpr Setting Settings[] = {
    {"classic", 0, 0, 2, 1, false},
    {"-k2 -v3 -s4 -p-", 2, 3, 4, 0, false},
    {"repository", 1, 1, 2, 1, true},
};

const WordTables& Tables() {
  static const WordTables tables = [] {
    Formatter loader;
    loader.DictionaryName = QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD";
    loader.AsmDictionaryName = QUORLIN_SOURCE_DIR "/data/BASM.WRD";
    if (loader.LoadWordTables() != 0) {
      std::fputs("token_check_equivalence: the dictionaries cannot be loaded\n", stderr);
      std::exit(2);
    }
    return loader.ShareWordTables();
  }();
  return tables;
}

// False when the engine refused the source (too large).
bool Format(std::string_view source, const Setting& s, bool comments, std::string& out) {
  Formatter engine;
  engine.UseWordTables(Tables());
  engine.ProgressWanted = false;
  engine.KeywordCase = s.keywordCase;
  engine.IdentifierCase = s.identifierCase;
  engine.IndentSpaces = s.indent;
  engine.ProcedureDivider = s.divider;
  engine.KeepComments = comments;
  if (s.repository) {
    engine.Mends = LayoutMends::All();
    engine.LineEnds = LineEndStyle::Auto;
  }
  out.clear();
  return engine.FormatText(source, out) == 0;
}

// Bytes that start, end or join tokens: what a mutation puts in.
constexpr std::string_view Pieces[] = {";", ":", "=", "'", "\"", "#", "$", "^", "[", "]", "{", "}", "(*", "*)", "//",
                                       "\n", "\r\n", " ", "@", ".", "(", ")", "<", ">", "+", "-", "*", "/", "0",
                                       "e", "E", "x", "END", "end ", "asm ", "ASM\n", "record ", "case ", "\xEF\xBB\xBF",
                                       "{$I+}", "(**)", "{c}", "{}", "{==========}", "\t", std::string_view("\0", 1)};

struct Random {
  uint64_t state;
  uint64_t Next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 33;
  }
  size_t Below(size_t n) { return n ? Next() % n : 0; }
};

std::string Mutate(std::string text, Random& r) {
  const size_t at = r.Below(text.size() + 1);
  switch (r.Below(6)) {
    case 0:
      if (at < text.size()) text.erase(at, 1 + r.Below(3));
      break;
    case 1: text.insert(at, Pieces[r.Below(std::size(Pieces))]); break;
    case 2:
      // A letter's case, or a byte for another.
      if (at < text.size()) {
        char& c = text[at];
        c = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? static_cast<char>(c ^ 32)
                                                               : Pieces[r.Below(std::size(Pieces))][0];
      }
      break;
    case 3:
      if (at + 1 < text.size()) std::swap(text[at], text[at + 1]);
      break;
    case 4: {
      // The next line end or blank gone: two tokens may join.
      const size_t gap = text.find_first_of(" \r\n", at);
      if (gap != std::string::npos) text.erase(gap, 1);
      break;
    }
    default: {
      // A piece of the text said again elsewhere.
      const size_t from = r.Below(text.size() + 1);
      text.insert(at, text.substr(from, 1 + r.Below(40)));
      break;
    }
  }
  return text;
}

std::string Shown(std::string_view t) {
  std::string s(t.substr(0, 30));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32) c = '.';
  return "\"" + s + "\"";
}

struct Totals {
  std::atomic<uint64_t> pairs{0}, refused{0}, differing{0};
  std::mutex lock;
};

// One pair through both checks in each reading; false,
// reported, when they disagree.
bool Compare(std::string_view source, std::string_view output, bool comments, const std::string& what, Totals& totals) {
  bool same = true;
  // tp, delphi (its tokens) and objfpc (its tokens and nested comments).
  for (const int reading : {0, 1, 2}) {
    const bool objectPascal = reading > 0, nested = reading == 2;
    const TokenCheck a = reference::CheckTokens(source, output, comments, objectPascal, nested);
    const TokenCheck b = CheckTokens(source, output, comments, objectPascal, nested);
    ++totals.pairs;
    if (!a.Same) ++totals.refused;
    if (a.Same == b.Same && a.SourceLine == b.SourceLine && a.OutputLine == b.OutputLine &&
        a.SourceToken == b.SourceToken && a.OutputToken == b.OutputToken)
      continue;
    same = false;
    if (++totals.differing <= 20) {
      std::lock_guard<std::mutex> hold(totals.lock);
      std::fprintf(stderr,
                   "%s (comments %s, %s):\n  reference: %d lines %d %d tokens %s %s\n  streaming: %d lines %d %d tokens %s %s\n",
                   what.c_str(), comments ? "counted" : "not counted", nested ? "objfpc" : objectPascal ? "delphi" : "tp", a.Same,
                   a.SourceLine, a.OutputLine, Shown(a.SourceToken).c_str(), Shown(a.OutputToken).c_str(), b.Same,
                   b.SourceLine, b.OutputLine, Shown(b.SourceToken).c_str(), Shown(b.OutputToken).c_str());
    }
  }
  return same;
}

void CheckSource(const std::string& name, std::string_view source, const Setting& s, Totals& totals) {
  Random r{std::hash<std::string_view>{}(source) ^ std::hash<std::string>{}(name)};
  for (const bool comments : {false, true}) {
    std::string output;
    if (!Format(source, s, comments, output)) continue;
    const std::string what = name + " [" + s.name + (comments ? ", -c+]" : "]");
    for (const bool counted : {false, true}) {
      Compare(source, output, counted, what, totals);
      Compare(output, source, counted, what + " reversed", totals);
    }
    for (int i = 0; i < 4; ++i) Compare(source, Mutate(output, r), comments, what + " output mutated", totals);
    for (int i = 0; i < 2; ++i) Compare(Mutate(std::string(source), r), output, comments, what + " source mutated", totals);
  }
}

bool PascalName(const std::filesystem::path& p) {
  const std::string e = p.extension().string();
  return e == ".pas" || e == ".pp" || e == ".inc" || e == ".lpr" || e == ".dpr";
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

int main(int argc, char** argv) {
  bool raw = false;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--raw") {
      raw = true;
      continue;
    }
    std::error_code error;
    if (std::filesystem::is_directory(arg, error)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(arg, error))
        if (e.is_regular_file() && (raw || PascalName(e.path()))) files.push_back(e.path());
    } else if (std::filesystem::is_regular_file(arg, error)) {
      files.push_back(arg);
    } else {
      std::fprintf(stderr, "token_check_equivalence: %s is neither a file nor a directory\n", arg.c_str());
      return 2;
    }
  }
  if (files.empty()) {
    std::fputs("usage: token_check_equivalence [--raw] PATH...\n", stderr);
    return 2;
  }
  std::sort(files.begin(), files.end());
  Tables();
  Totals totals;
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < files.size();) {
      const std::string bytes = ReadFile(files[i]);
      if (!raw) {
        for (const Setting& s : Settings) CheckSource(files[i].string(), bytes, s, totals);
      } else if (bytes.size() >= 2) {
        // The fuzzer's settings bytes: cases, divider, the repository mends.
        const uint8_t c = static_cast<uint8_t>(bytes[0]);
        const Setting s{"fuzzer's", static_cast<uint8_t>(c & 3), static_cast<uint8_t>((c >> 2) & 3),
                        static_cast<uint8_t>(bytes[1]), static_cast<uint8_t>((c >> 4) & 1), (c & 32) != 0};
        CheckSource(files[i].string(), std::string_view(bytes).substr(2), s, totals);
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned n = std::max(1u, std::thread::hardware_concurrency()); n > 0; --n) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  std::printf("%zu files, %llu pairs (%llu refused), %llu differing\n", files.size(),
              static_cast<unsigned long long>(totals.pairs.load()), static_cast<unsigned long long>(totals.refused.load()),
              static_cast<unsigned long long>(totals.differing.load()));
  return totals.differing ? 1 : 0;
}
