// The batch face on a screen: cleared screen, the usage text or the run's
// bar and error window, the final message on row 25, one key, the screen
// given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch_face.h"
#include "app/command_line.h"
#include "app/screen_report.h"
#include "app/settings.h"
#include "platform/headless.h"
#include "ui/screen.h"

namespace quorlin {
namespace {

namespace fs = std::filesystem;

// Copies the screen when the program waits for its key.
class KeyWatchingPlatform : public HeadlessPlatform {
 public:
  // Copies the 80 by 25 cells, 2 bytes each (4000 in all), before the key is answered, because the
  // screen has been given back once RunBatchOnScreen returns. AtKey stays empty if no key is asked
  // for, and the fixture's Text and Attr index it unchecked.
  uint8_t ReadKey() override {
    AtKey.assign(TextMemory(), TextMemory() + 80 * 25 * 2);
    SessionAtKey = SessionActive;
    return HeadlessPlatform::ReadKey();
  }
  std::vector<uint8_t> AtKey;
  bool SessionAtKey = false;
};

class BatchScreen : public ::testing::Test {
 protected:
  // Each test works in a directory of its own with both dictionaries, since the file names used
  // are relative. The settings and the text attribute are globals, so they are set anew. One key
  // is queued, enough for a single wait.
  void SetUp() override {
    SetCurrentPlatform(&Screen);
    char pattern[] = "/tmp/quorlin-batch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    Before = fs::current_path();
    fs::current_path(Dir);
    fs::copy_file(QUORLIN_SOURCE_DIR "/data/TPASCAL7.WRD", Dir / "TPASCAL7.WRD");
    fs::copy_file(QUORLIN_SOURCE_DIR "/data/BASM.WRD", Dir / "BASM.WRD");
    CurrentSettings = DefaultSettings();
    TextAttribute = 0x07;
    Screen.PushKeys({'k'});
  }
  void TearDown() override {
    // The working directory is left before it is removed, and the platform pointer is cleared
    // before the Screen member it points to is destroyed.
    fs::current_path(Before);
    SetCurrentPlatform(nullptr);
    fs::remove_all(Dir);
  }
  std::string Text(int column, int row, int length) const {
    std::string s;
    // A row is 160 bytes, with characters at even offsets and each attribute in the byte after.
    // Columns and rows count from 1: column 12 of row 13 is at 12 * 160 + 11 * 2 = 1942.
    for (int c = column; c < column + length; ++c)
      s += static_cast<char>(Screen.AtKey[static_cast<size_t>((row - 1) * 160 + (c - 1) * 2)]);
    return s;
  }
  uint8_t Attr(int column, int row) const { return Screen.AtKey[static_cast<size_t>((row - 1) * 160 + (column - 1) * 2 + 1)]; }
  void ExpectFinalMessageAndScreenGivenBack() {
    const std::string message = "Elaborazione terminata. Premi un tasto. . . ";
    EXPECT_EQ(Text(1, 25, static_cast<int>(message.size())), message);
    EXPECT_EQ(Attr(1, 25), 0x07);
    // The session must be active at the key and closed afterwards: ending it earlier would take
    // the message away before it is read.
    EXPECT_TRUE(Screen.SessionAtKey);
    EXPECT_FALSE(Screen.KeyAvailable()) << "the key was read";
    EXPECT_FALSE(Screen.SessionActive);
    EXPECT_EQ(Screen.Mode, ModeColour80);
    EXPECT_EQ(Screen.Font, nullptr);
    EXPECT_TRUE(Screen.Blinking);
  }

  KeyWatchingPlatform Screen;
  fs::path Dir, Before;
};

TEST_F(BatchScreen, MissingInputLeavesTheErrorWindowAboveTheFinalMessage) {
  EXPECT_EQ(RunBatchOnScreen({"-iNOPE.PAS"}), ExitRunError);
  EXPECT_EQ(Text(36, 10, 9), "Errore   ");
  EXPECT_EQ(Text(12, 13, 55), "Errore caricando il file di input contenente il listato");
  EXPECT_EQ(Text(12, 16, 37), "sola lettura e non pu\x95 essere aperto.");
  EXPECT_EQ(Attr(12, 13), 0x07);   // the attribute current at the report
  EXPECT_EQ(Text(1, 1, 80), std::string(80, ' '));   // the screen was cleared
  ExpectFinalMessageAndScreenGivenBack();
  EXPECT_FALSE(fs::exists("OUTPUT.PAS"));
}

TEST_F(BatchScreen, ARunShowsTheFullBar) {
  // The unnamed stream is destroyed at the end of the statement, so the file is flushed and closed
  // before the run reads it.
  std::ofstream("IN.PAS") << "program p; begin end.";
  EXPECT_EQ(RunBatchOnScreen({"-iIN.PAS", "-oOUT.PAS"}), ExitSuccess);
  EXPECT_EQ(Text(10, 15, 60), std::string(60, '\xD9'));
  EXPECT_EQ(Attr(10, 15), 0x42);
  EXPECT_EQ(Text(38, 14, 4), "100%");
  EXPECT_EQ(Attr(38, 14), 0x30);
  ExpectFinalMessageAndScreenGivenBack();
  std::ifstream in("OUT.PAS");
  const std::string out((std::istreambuf_iterator<char>(in)), {});
  // Searching backwards from position 0 can match at the very start alone, so this checks how the
  // output begins.
  EXPECT_EQ(out.rfind("PROGRAM", 0), 0u) << out;
}

TEST_F(BatchScreen, ABadOptionShowsTheUsageAndFormatsNothing) {
  std::ofstream("INPUT.PAS") << "begin end.";
  EXPECT_EQ(RunBatchOnScreen({"-x"}), ExitUsage);
  const std::vector<std::string>& usage = UsageLines();
  // Usage line i stands on row i + 1, so the text has to begin at the top of the screen.
  for (size_t i = 0; i < usage.size(); ++i)
    EXPECT_EQ(Text(1, static_cast<int>(i) + 1, static_cast<int>(usage[i].size())), usage[i]) << i;
  ExpectFinalMessageAndScreenGivenBack();
  EXPECT_FALSE(fs::exists("OUTPUT.PAS"));
}

}  // namespace
}  // namespace quorlin
