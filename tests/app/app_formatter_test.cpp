// The front end's reports: the bar text, the message lines of each code, and
// the bar and percentage as the run page and the batch face draw them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_formatter.h"
#include "app/screen_report.h"
#include "support/ui_fixture.h"
#include "ui/screen.h"

namespace quorlin {
namespace {

TEST(ProgressBarText, FilledCellsAndPercentage) {
  const struct {
    int32_t position, total;
    size_t solid;
    uint8_t percentage;
  } cases[] = {
      {0, 1000, 0, 0}, {500, 1000, 30, 50}, {999, 1000, 59, 99}, {1000, 1000, 60, 100}, {0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    uint8_t percentage = 255;
    const std::string bar = ProgressBarText(c.position, c.total, 60, percentage);
    EXPECT_EQ(std::string(c.solid, '\xD9') + std::string(60 - c.solid, ' '), bar) << c.position << "/" << c.total;
    EXPECT_EQ(c.percentage, percentage) << c.position << "/" << c.total;
  }
}

TEST(ErrorMessageLines, KnownCodesHaveFourLinesOthersTheirNumber) {
  for (uint8_t code : {ErrorPascalDictionary, ErrorAsmDictionary, ErrorInputFile, ErrorOutputFile, ErrorDialectDictionary,
                       ErrorSourceTooLarge})
    EXPECT_EQ(4u, ErrorMessageLines(code).size()) << int(code);
  EXPECT_EQ(std::vector<std::string>{"Errore numero 102"}, ErrorMessageLines(ErrorReadPastEnd));
  EXPECT_EQ(std::vector<std::string>{"Errore numero 6"}, ErrorMessageLines(6));
  EXPECT_EQ("\"Turbo Pascal built-in assembler\".", ErrorMessageLines(ErrorAsmDictionary)[1]);
  EXPECT_EQ("Ci\x95 pu\x95 essere dovuto ad una condizione di \"disco ", ErrorMessageLines(ErrorOutputFile)[1]);
  EXPECT_EQ("dere pi\x97 piccolo il file (suddividilo in unit) e riprova.", ErrorMessageLines(ErrorSourceTooLarge)[3]);
}

// The window names the dictionary on its last row, in the screen's cells:
// UTF-8 as code page 437, a line end as the stand-in, so the message keeps
// its four lines, and a long path cut to its end.
TEST(ErrorMessageLines, ALongDictionaryLineNamesTheFileAndTheLine) {
  const std::string dir(60, 'd');
  const struct {
    std::string name, row;
  } cases[] = {
      {"TPASCAL7.WRD", "TPASCAL7.WRD"},
      {"citt\xC3\xA0/\xE2\x80\xAE" "DRW.WRD", "citt\x85/\xFE" "DRW.WRD"},
      {"a\nb\tc\rd\x1b.WRD", "a\xFE" "b\xFE" "c\xFE" "d\x1b.WRD"},
      {"/" + dir + "/TPASCAL7.WRD", "..." + ("/" + dir + "/TPASCAL7.WRD").substr(21)},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = LongDictionaryLineLines(ErrorAsmDictionary, c.name, 2520);
    ASSERT_EQ(4u, lines.size()) << c.name;
    EXPECT_EQ(ErrorMessageLines(ErrorAsmDictionary)[1], lines[1]) << c.name;
    EXPECT_EQ("La riga 2520 \x8A troppo lunga (pi\x97 di 25 caratteri) in:", lines[2]) << c.name;
    EXPECT_EQ(c.row, lines[3]) << c.name;
    for (const std::string& line : lines) EXPECT_LE(line.size(), 56u) << c.name;
  }
}

class Reports : public HeadlessUi {
 protected:
  std::string Text(int column, int row, int length) const {
    std::string s;
    for (int c = column; c < column + length; ++c) s += static_cast<char>(Char(c, row));
    return s;
  }
};

TEST_F(Reports, ProgressRedrawsTheBarAndTheRightAlignedPercentage) {
  ScreenReportDisplay display;
  const struct {
    int32_t position;
    size_t solid;
    const char* percentage;
  } steps[] = {{0, 0, "  0%"}, {500, 30, " 50%"}, {499, 29, " 49%"}, {999, 59, " 99%"}, {1000, 60, "100%"}};
  for (const auto& s : steps) {
    display.ShowProgress(s.position, 1000);
    EXPECT_EQ(std::string(s.solid, '\xD9') + std::string(60 - s.solid, ' '), Text(10, 15, 60)) << s.position;
    EXPECT_EQ(s.percentage, Text(38, 14, 4)) << s.position;
    EXPECT_EQ(0x42, Attr(10, 15));   // green on red
    EXPECT_EQ(0x30, Attr(38, 14));   // black on cyan
    EXPECT_EQ(0x30, TextAttribute);  // left at black on cyan
  }
}

// A display that counts its calls; one that shows no progress gets none,
// and the engine makes none for it.
class CountingDisplay : public ReportDisplay {
 public:
  explicit CountingDisplay(bool shows) { ShowsProgress = shows; }
  void ShowError(uint8_t, const std::vector<std::string>&) override {}
  void ShowProgress(int32_t position, int32_t) override { Positions.push_back(position); }
  void SetQuiet(int32_t total, int32_t from, int32_t below) {
    QuietTotal = total;
    QuietFrom = from;
    QuietBelow = below;
  }
  std::vector<int32_t> Positions;
};

// Inside the display's quiet range the engine calls only now and then; out
// of it, and for another total, at every new position.
TEST(AppFormatterProgress, QuietPositionsAreSkippedWithoutACall) {
  CountingDisplay display(true);
  AppFormatter engine(&display);
  display.SetQuiet(1000, 10, 1000);
  engine.Length = 1000;
  for (engine.ReadPos = 0; engine.ReadPos < 1000; ++engine.ReadPos) engine.ReportProgress();
  ASSERT_EQ(display.Positions.size(), 13u);  // 0 to 9, then every 256th of 990
  for (int32_t p = 0; p < 10; ++p) EXPECT_EQ(display.Positions[p], p);
  EXPECT_EQ(display.Positions[10], 265);
  display.Positions.clear();
  engine.Length = 999;
  for (engine.ReadPos = 10; engine.ReadPos < 20; ++engine.ReadPos) engine.ReportProgress();
  EXPECT_EQ(display.Positions.size(), 10u);
}

TEST(AppFormatterProgress, OnlyADisplayThatShowsProgressIsCalled) {
  for (const bool shows : {true, false}) {
    CountingDisplay display(shows);
    AppFormatter engine(&display);
    EXPECT_EQ(engine.ProgressWanted, shows);
    std::string out;
    ASSERT_EQ(engine.FormatText("a b;", out), 0);
    const std::vector<int32_t> want = shows ? std::vector<int32_t>{1, 3, 4} : std::vector<int32_t>{};
    EXPECT_EQ(display.Positions, want) << shows;
  }
}

// The engine skips the positions the display calls quiet, without a call:
// after every one of them the screen must still show the bar and the
// percentage of that position, forwards and back.
TEST_F(Reports, SkippedQuietPositionsLeaveTheScreenAsIfDrawn) {
  ScreenReportDisplay display;
  AppFormatter engine(&display);
  for (int32_t total : {997, 60, 7, 100000}) {
    std::vector<int32_t> positions;
    for (int32_t p = 0; p <= total; p += total > 5000 ? 37 : 1) positions.push_back(p);
    for (int32_t p = total; p >= 0; p -= total > 5000 ? 41 : 3) positions.push_back(p);
    engine.Length = 0;
    for (int32_t p : positions) {
      // Length and ReadPos are what the engine reports.
      engine.Length = total;
      engine.ReadPos = p;
      engine.ReportProgress();
      const ProgressBar want = ProgressBarFor(p, total, 60);
      ASSERT_EQ(ProgressBarCells(want.Filled, 60), Text(10, 15, 60)) << p << " of " << total;
      char percentage[8];
      std::snprintf(percentage, sizeof percentage, "%3d%%", want.Percentage);
      ASSERT_EQ(percentage, Text(38, 14, 4)) << p << " of " << total;
      ASSERT_EQ(0x30, TextAttribute) << p << " of " << total;
    }
  }
}

TEST_F(Reports, AReportSetsAbortedThenDrawsItsWindowInTheCurrentAttribute) {
  ScreenReportDisplay display;
  AppFormatter engine(&display);
  TextAttribute = 0x1E;
  engine.ReportError(ErrorReadPastEnd);
  EXPECT_EQ(ErrorReadPastEnd, engine.Aborted);
  EXPECT_EQ("Errore   ", Text(36, 10, 9));
  EXPECT_EQ("Errore numero 102", Text(12, 13, 17));
  EXPECT_EQ(0x1E, Attr(12, 13));
  engine.ReportError(ErrorInputFile);  // a second report draws over the first
  EXPECT_EQ(ErrorInputFile, engine.Aborted);
  EXPECT_EQ("Errore caricando il file di input contenente il listato", Text(12, 13, 55));
}

}  // namespace
}  // namespace quorlin
