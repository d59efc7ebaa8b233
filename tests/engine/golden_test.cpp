// Every case under tests/golden runs through the whole engine (its memory
// entry, with the case's dictionaries) and must give its expected output
// byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_test_util.h"

namespace {

using quorlin::test::ReadFile;
using quorlin::test::TestFormatter;
namespace fs = std::filesystem;

// Runs the formatter over each .pas file in the golden directory and compares the result with the
// .out file of the same stem. The stems become test parameters, and each test reads its case's
// settings, loads the word tables, formats the source in memory and shows a line diff on a
// mismatch. Repository cases and those outside the Turbo Pascal dialect are then formatted a
// second time, which must change nothing.
const fs::path GoldenDir = fs::path(QUORLIN_SOURCE_DIR) / "tests" / "golden";
// The settings of a case that has no .settings file.
constexpr char CommonSettings[] =
    "keyword=3 identifier=3 indent=2 divider=1 dictionary=pascal_small.wrd asm=asm_mov_int_push_pop.wrd";

// Directory iteration has no set order, so the stems are sorted to keep the order of the tests
// stable.
std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(GoldenDir))
    if (e.path().extension() == ".pas") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One output line per source line, with CR, LF and the spaces at a line's
// end made visible.
std::vector<std::string> VisibleLines(const std::string& s) {
  std::vector<std::string> lines;
  std::string cur;
  // Ends the current line: blanks at its end become one middle dot each, so "ab" and two blanks
  // show as "ab" and two dots. It pushes an entry even for an empty line, so lines.back() is valid
  // after it.
  auto flush = [&] {
    size_t end = cur.size();
    while (end > 0 && cur[end - 1] == ' ') --end;
    std::string shown = cur.substr(0, end);
    for (size_t i = end; i < cur.size(); ++i) shown += "\xC2\xB7";  // middle dot per trailing space
    lines.push_back(shown);
    cur.clear();
  };
  for (char c : s) {
    if (c == '\r') {
      cur += "\\r";
    } else if (c == '\n') {
      // the marks go after the trailing-space markers
      const bool cr = cur.size() >= 2 && cur.compare(cur.size() - 2, 2, "\\r") == 0;
      // The CR mark is taken off before the flush. Left on, it would end the line, and blanks
      // standing before the CR would no longer count as trailing.
      if (cr) cur.resize(cur.size() - 2);
      flush();
      lines.back() += cr ? "\\r\\n" : "\\n";
    } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
      char buf[8];
      // The cast keeps the value within two hex digits, so a tab shows as \x09 and the text fits
      // the buffer.
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
      cur += buf;
    } else {
      cur += c;
    }
  }
  // Text that stops without LF gets a note, so "a" and "a" with a line end differ in the diff.
  // Empty text still gives one line.
  if (!cur.empty() || lines.empty()) {
    flush();
    lines.back() += "  (no line end)";
  }
  return lines;
}

// A line diff (longest common subsequence), small inputs only.
std::string LineDiff(const std::string& expected, const std::string& actual) {
  const auto a = VisibleLines(expected), b = VisibleLines(actual);
  const size_t n = a.size(), m = b.size();
  // lcs[i][j] is the length of the longest common subsequence of a from i on and b from j on. The
  // extra row and column stay zero as the base, so the table is filled from the end backwards.
  std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
  std::ostringstream out;
  out << "--- expected\n+++ actual\n";
  size_t i = 0, j = 0;
  // Walks forward along a longest match. A tie prints the expected line first: x,y against z,y
  // gives "- x", "+ z", then the common y.
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      out << "  " << a[i++] << '\n';
      ++j;
    } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
      out << "- " << a[i++] << '\n';
    } else {
      out << "+ " << b[j++] << '\n';
    }
  }
  return out.str();
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, OutputMatches) {
  const std::string name = GetParam();
  const fs::path input = GoldenDir / (name + ".pas");
  const fs::path settingsFile = GoldenDir / (name + ".settings");
  ASSERT_TRUE(fs::exists(GoldenDir / (name + ".out"))) << name << ".out is missing";
  const std::string original = ReadFile(input);
  const std::string expected = ReadFile(GoldenDir / (name + ".out"));

  TestFormatter f;
  // A .settings file replaces the common settings as a whole; nothing is merged, so it must name
  // both dictionaries itself.
  std::istringstream settings(fs::exists(settingsFile) ? ReadFile(settingsFile) : std::string(CommonSettings));
  std::string item;
  bool dictionary = false, asmDictionary = false, repository = false;
  // Items are split at whitespace, so no value can contain a blank.
  while (settings >> item) {
    const size_t eq = item.find('=');
    ASSERT_NE(eq, std::string::npos) << "setting without '=': " << item;
    const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "dictionary") {
      f.DictionaryName = (GoldenDir / value).string();
      dictionary = true;
    } else if (key == "asm") {
      f.AsmDictionaryName = (GoldenDir / value).string();
      asmDictionary = true;
    } else if (key == "objpas") {
      f.ObjPasDictionaryName = (GoldenDir / value).string();
    } else {
      const int v = std::stoi(value);
      // The range is checked before the casts below, since 256 would otherwise wrap to 0.
      ASSERT_TRUE(v >= 0 && v <= 255) << item;
      if (key == "keyword") {
        f.KeywordCase = static_cast<uint8_t>(v);
      } else if (key == "identifier") {
        f.IdentifierCase = static_cast<uint8_t>(v);
      } else if (key == "indent") {
        f.IndentSpaces = static_cast<uint8_t>(v);
      } else if (key == "divider") {
        f.ProcedureDivider = static_cast<uint8_t>(v);
      } else if (key == "comments") {
        f.KeepComments = static_cast<uint8_t>(v);
      } else if (key == "dialect") {
        f.Dialect = static_cast<uint8_t>(v);
      } else if (key == "repository") {
        repository = v != 0;
        if (repository) {
          f.Mends = quorlin::LayoutMends::All();
          f.LineEnds = quorlin::LineEndStyle::Auto;
        }
      } else {
        FAIL() << "unknown setting " << key;
      }
    }
  }
  ASSERT_TRUE(dictionary && asmDictionary) << name << ".settings must name both dictionaries";
  ASSERT_TRUE(fs::exists(f.DictionaryName)) << f.DictionaryName;
  ASSERT_TRUE(fs::exists(f.AsmDictionaryName)) << f.AsmDictionaryName;

  ASSERT_EQ(f.LoadWordTables(), 0);
  std::string actual;
  f.FormatText(original, actual);

  EXPECT_EQ(f.Aborted, 0);
  EXPECT_TRUE(f.Errors.empty()) << "first error code " << (f.Errors.empty() ? 0 : f.Errors[0]);
  // Compared as a bool so that the message is the line diff, which is built only on a mismatch.
  EXPECT_TRUE(actual == expected) << name << ": output differs\n" << LineDiff(expected, actual);
  if (repository || f.Dialect != quorlin::DialectTp) {
    // The repository forms' result is its own formatting, and so is every
    // Object Pascal case's: a second engine of the same settings formats it.
    TestFormatter g;
    // Every setting the loop above can change is copied. A new key must be added here too, or the
    // second pass would run under different settings.
    g.DictionaryName = f.DictionaryName;
    g.AsmDictionaryName = f.AsmDictionaryName;
    g.ObjPasDictionaryName = f.ObjPasDictionaryName;
    g.KeywordCase = f.KeywordCase;
    g.IdentifierCase = f.IdentifierCase;
    g.IndentSpaces = f.IndentSpaces;
    g.ProcedureDivider = f.ProcedureDivider;
    g.KeepComments = f.KeepComments;
    g.Dialect = f.Dialect;
    g.Mends = f.Mends;
    g.LineEnds = f.LineEnds;
    ASSERT_EQ(g.LoadWordTables(), 0);
    std::string again;
    g.FormatText(actual, again);
    EXPECT_TRUE(again == actual) << name << ": formatting the output again changes it\n" << LineDiff(actual, again);
  }
}

// The stem becomes part of the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(GoldenCases, DirectoryHoldsCases) {
  // An empty listing would make the parameterized suite vanish silently.
  EXPECT_FALSE(CaseNames().empty());
}

}  // namespace
