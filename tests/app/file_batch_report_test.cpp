// The lines of a run over many files as the streams receive them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/file_batch_report.h"

namespace quorlin {
namespace {

// The lines as a stream receives them.
class Captured {
 public:
  Captured() : file_(std::tmpfile()) {}
  ~Captured() { std::fclose(file_); }
  int Fd() const { return fileno(file_); }
  // Reads through the descriptor, so what was written to Fd() shows at once with no stdio buffer
  // in between. The file offset is shared with the writer: the read starts at 0 and stops at the
  // end, where a later write would go on.
  std::string Text() const {
    std::string s;
    char buf[4096];
    ::lseek(Fd(), 0, SEEK_SET);
    for (ssize_t n; (n = ::read(Fd(), buf, sizeof buf)) > 0;) s.append(buf, static_cast<size_t>(n));
    return s;
  }

 private:
  FILE* file_;
};

TEST(StreamBatchReport, ErrorLinesAndCheckListWithoutATerminal) {
  // The third name holds a line feed, which written raw would split its error line in two.
  const BatchItem changed{"src/a.pas", {}}, same{"src/b.pas", {}}, bad{"src/c\n.pas", {}}, link{"src/d.pas", {}};
  const FileOutcome ch{FileChange::Changed, 0, {}}, un{FileChange::Unchanged, 0, {}};
  const FileOutcome fail{FileChange::Failed, 1, "\xC3\xA8 troppo grosso"};
  const FileOutcome skipped{FileChange::Skipped, 0, "collegamento non seguito"};
  for (bool check : {false, true}) {
    Captured out, err;
    StreamBatchReport report(out.Fd(), err.Fd(), check, false);
    report.FileDone(changed, ch);
    // With the last constructor argument false the counter leaves nothing on either stream, and
    // neither does Finish; only the two lines with a reason reach err.
    report.Progress(1, 3);
    report.FileDone(same, un);
    report.FileDone(bad, fail);
    report.FileDone(link, skipped);
    report.Progress(4, 4);
    report.Finish({3, 1, 1, 1});
    EXPECT_EQ(check ? "src/a.pas\n" : "", out.Text()) << check;
    EXPECT_EQ("src/c\xE2\x97\x99.pas: \xC3\xA8 troppo grosso\n"  // LF shows as its glyph
              "src/d.pas: collegamento non seguito\n",
              err.Text())
        << check;
  }
}

TEST(StreamBatchReport, CounterAndSummaryOnATerminal) {
  Captured out, err;
  StreamBatchReport report(out.Fd(), err.Fd(), true, true);
  report.Progress(1, 12);
  // The erasure is a return, nine blanks for the nine characters of "1/12 file", and another
  // return. It shows on err even though this name goes to out.
  report.FileDone({"a.pas", {}}, {FileChange::Changed, 0, {}});
  report.Progress(2, 12);
  report.FileDone({"b.pas", {}}, {FileChange::Failed, 3, "scrittura rifiutata"});
  report.Finish({12, 1, 1, 3});
  EXPECT_EQ("a.pas\n", out.Text());
  // The counter is taken away before every line, so lines never mix with it.
  EXPECT_EQ("\r1/12 file\r         \r\r2/12 file\r         \rb.pas: scrittura rifiutata\n"
            "12 file, 1 da modificare, 1 errore\n",
            err.Text());
}

// Only a count of 1 takes the singular, so 0 reads "0 errori". The flag swaps "modificati" for "da
// modificare", which is the same for one and many. The fourth number never shows in the line.
TEST(StreamBatchReport, SummaryLine) {
  EXPECT_EQ("3 file, 2 modificati, 0 errori", SummaryLine({3, 2, 0, 0}, false));
  EXPECT_EQ("1 file, 1 modificato, 1 errore", SummaryLine({1, 1, 1, 1}, false));
  EXPECT_EQ("4 file, 0 da modificare, 2 errori", SummaryLine({4, 0, 2, 1}, true));
}

}  // namespace
}  // namespace quorlin
