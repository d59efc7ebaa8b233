// Helpers shared by the engine's module tests: a formatter that records what
// it reports, sources loaded byte by byte, temporary files, captured output
// and the table cases of VerifyFormat.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formatter.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quorlin::test {

namespace fs = std::filesystem;

class TestFormatter : public Formatter {
 public:
  void ReportError(uint8_t code) override {
    Formatter::ReportError(code);
    Errors.push_back(code);
  }
  void ShowProgress(uint8_t kind) override {
    Formatter::ShowProgress(kind);
    ++Progress;
    ProgressAt.push_back(ReadPos);
    if (kind != 1) ++OddProgressKinds;
  }
  std::vector<int> Errors;
  int Progress = 0;
  // ReadPos at each report.
  std::vector<int32_t> ProgressAt;
  int OddProgressKinds = 0;
};

inline void LoadSource(Formatter& f, std::string_view source) {
  for (char c : source) f.AppendByte(static_cast<uint8_t>(c));
}

// Every raw word up to the end of the source, the last (possibly empty) one
// included.
inline std::vector<std::string> ScanAll(Formatter& f) {
  std::vector<std::string> words;
  do {
    f.ScanWord();
    words.push_back(f.CurWord);
  } while (!f.AtEndOfSource() && words.size() < 100000);
  return words;
}



// Kills the test (SIGALRM) if it is still running after the given time: a
// wait that should not happen fails the test instead of hanging it.
class HangGuard {
 public:
  explicit HangGuard(unsigned seconds) { ::alarm(seconds); }
  ~HangGuard() { ::alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

using ::quorlin::testing::ReadFile;
using ::quorlin::testing::TempDir;
using ::quorlin::testing::WriteFile;

// A dictionary file: the lines joined by CR LF, each line ended.
inline void WriteDictionary(const fs::path& p, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& l : lines) bytes += l + "\r\n";
  WriteFile(p, bytes);
}

// Loads a dictionary of these lines into the formatter's current table.
inline void LoadWords(Formatter& f, const TempDir& dir, const std::vector<std::string>& lines,
                      std::string_view name = "words.wrd") {
  WriteDictionary(dir / name, lines);
  ASSERT_TRUE(f.LoadDictionary((dir / name).string()));
}

// Points the formatter's OutputFile at a target in memory; Text() closes it
// and returns what was written.
class OutputCapture {
 public:
  explicit OutputCapture(Formatter& f) : f_(f), file_(text_) { f_.OutputFile = &file_; }
  ~OutputCapture() { f_.OutputFile = nullptr; }
  std::string Text() {
    file_.Close();
    f_.OutputFile = nullptr;
    return text_;
  }

 private:
  Formatter& f_;
  std::string text_;
  StringOutput file_;
};

// CR and LF shown as escapes, for readable failure messages.
inline std::string Visible(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

inline std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) out += (i ? "|" : "") + Visible(words[i]);
  return out;
}

// One row of a table of layout cases.
struct FormatCase {
  std::string Name;
  std::string Source;
  std::string Expected;
  uint8_t KeywordCase = 3;  // both cases unchanged unless a case says otherwise
  uint8_t IdentifierCase = 3;
  uint8_t IndentSpaces = 2;
  uint8_t ProcedureDivider = 1;
  // Formatting the output again gives it back. False where the layout does
  // not allow it (a rule that adds a line the next run reads anew).
  bool Stable = true;
  uint8_t KeepComments = 0;
  // The repository forms' layout: their mends and the source's line ends.
  bool Repository = false;
  // Line ends other than the form's own.
  std::optional<LineEndStyle> LineEnds = std::nullopt;
  // The dialect read (its tables among those given).
  uint8_t Dialect = DialectTp;
};

// The case's source (or another text) through the memory entry with the
// case's settings and the given tables (none: empty tables); `detour`
// sends every write through the printer's detour.
inline std::string FormatCaseText(const FormatCase& c, std::string_view source, const WordTables* tables,
                                  std::vector<int>* errors = nullptr, bool detour = false) {
  TestFormatter f;
  if (tables) f.UseWordTables(*tables);
  f.KeywordCase = c.KeywordCase;
  f.IdentifierCase = c.IdentifierCase;
  f.IndentSpaces = c.IndentSpaces;
  f.ProcedureDivider = c.ProcedureDivider;
  f.KeepComments = c.KeepComments;
  f.Dialect = c.Dialect;
  if (c.Repository) {
    f.Mends = LayoutMends::All();
    f.LineEnds = LineEndStyle::Auto;
  }
  if (c.LineEnds) f.LineEnds = *c.LineEnds;
  if (detour) f.Out.ForceDetour();
  std::string out;
  f.FormatText(source, out);
  if (errors) *errors = f.Errors;
  return out;
}

// Every blank outside strings, comments and directives doubled: the layout
// takes none of the source's spacing, so the output must not change. The
// lines of a comment over lines move with its first, by as far as it moved
// from its source column, and comments that end their lines align by their
// source columns: the blanks before them on their line stay single.
// `nested`: comments nest, as objfpc reads them.
inline std::string DoubleBlanks(std::string_view s, bool nested = false) {
  // The last byte of the comment at i that opens with `open`, or npos.
  const auto nestedEnd = [s](size_t i, std::string_view open, std::string_view close) {
    size_t depth = 1;
    for (i += open.size(); i < s.size(); ++i) {
      if (s.compare(i, close.size(), close) == 0) {
        if (--depth == 0) return i + close.size() - 1;
        i += close.size() - 1;
      } else if (s.compare(i, open.size(), open) == 0 && s.compare(i + open.size() - 1, close.size(), close) != 0) {
        ++depth;
        i += open.size() - 1;
      }
    }
    return std::string_view::npos;
  };
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    size_t end = i + 1;
    if (c == '\'' || c == '"') {
      end = s.find(c, i + 1);
    } else if (c == '{') {
      end = nested ? nestedEnd(i, "{", "}") : s.find('}', i + 1);
    } else if (c == '(' && i + 1 < s.size() && s[i + 1] == '*') {
      if (nested && s.compare(i, 3, "(*$") != 0) {
        end = nestedEnd(i, "(*", "*)");
      } else {
        end = s.find("*)", i + 2);
        if (end != std::string_view::npos) ++end;
      }
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      end = s.find_first_of("\r\n", i) - 1;
    } else if (c == ' ') {
      out += "  ";
      ++i;
      continue;
    } else {
      out += c;
      ++i;
      continue;
    }
    end = end == std::string_view::npos || end >= s.size() ? s.size() : end + 1;
    size_t after = end;
    while (after < s.size() && (s[after] == ' ' || s[after] == '\t')) ++after;
    const bool endsLine = after == s.size() || s[after] == '\r' || s[after] == '\n';
    if (c != '\'' && c != '"' && (endsLine || s.substr(i, end - i).find_first_of("\r\n") != std::string_view::npos)) {
      const size_t outLine = out.find_last_of("\r\n"), inLine = i == 0 ? std::string_view::npos : s.find_last_of("\r\n", i - 1);
      const size_t from = inLine == std::string_view::npos ? 0 : inLine + 1;
      out.replace(outLine == std::string::npos ? 0 : outLine + 1, std::string::npos, s.substr(from, i - from));
    }
    out.append(s.substr(i, end - i));
    i = end;
  }
  return out;
}

// Checks a case's exact output; that the printer's detour gives the same
// bytes; that doubled blanks change nothing; and, for a stable case, that
// formatting that output again changes nothing. Every failure names the case.
inline void VerifyFormat(const FormatCase& c, const WordTables* tables = nullptr) {
  SCOPED_TRACE("case: " + c.Name);
  std::vector<int> errors;
  const std::string once = FormatCaseText(c, c.Source, tables, &errors);
  EXPECT_TRUE(errors.empty()) << c.Name << ": error " << (errors.empty() ? 0 : errors[0]);
  EXPECT_EQ(Visible(once), Visible(c.Expected)) << c.Name << ": source " << Visible(c.Source);
  EXPECT_EQ(Visible(FormatCaseText(c, c.Source, tables, nullptr, true)), Visible(once)) << c.Name << ": the detour";
  EXPECT_EQ(Visible(FormatCaseText(c, DoubleBlanks(c.Source, NestsComments(c.Dialect)), tables)), Visible(once))
      << c.Name << ": blanks doubled";
  if (!c.Stable || once != c.Expected) return;
  EXPECT_EQ(Visible(FormatCaseText(c, once, tables)), Visible(once)) << c.Name << ": formatting the output again";
}

}  // namespace quorlin::test
