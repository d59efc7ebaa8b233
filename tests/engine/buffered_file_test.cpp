// The buffered file: line reads, the end test, whole-buffer block transfers,
// opening rules and refused writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/buffered_file.h"
#include "platform/pending_files.h"
#include "engine_test_util.h"
#include "support/child_process.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

// Records the size of every block the file layer transfers.
class WatchedFile : public BufferedFile {
 public:
  // A read is recorded after the base call, with the size that really arrived, so a short last
  // block shows as such. A write is recorded before the base call, with the size asked for, so it
  // counts even if the base call throws.
  std::vector<size_t> Reads, Writes;

 protected:
  size_t ReadBlock(uint8_t* dst, size_t n) override {
    const size_t got = BufferedFile::ReadBlock(dst, n);
    Reads.push_back(got);
    return got;
  }
  void WriteBlock(const uint8_t* src, size_t n) override {
    Writes.push_back(n);
    BufferedFile::WriteBlock(src, n);
  }
};

// The bytes of an input and the lines ReadLine must return from them; used for plain files and
// again for pipes, so both sources keep the same line rules.
struct LineCase {
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(BufferedFile, ReadLineSplitsAtLineEnds) {
  const std::vector<LineCase> cases = {
      {"", {}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"ab\n\ncd\r", {"ab", "", "cd"}},
      {"a\rb\r\n", {"a\rb"}},           // a CR inside a line stays
      {"ab\r\n", {"ab"}},               // no empty line after the last line end
      {"ab\r\n\r\n", {"ab", ""}},       // but two line ends give one
      {"\n", {""}},
      {"x", {"x"}},
      {"\r", {""}},                     // a CR as the file's last byte is dropped
      {"a\r\rb", {"a\r\rb"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / "in.txt", c.bytes);
    BufferedFile f;
    ASSERT_TRUE(f.Open((dir / "in.txt").string(), ReadMode));
    // The limit of 20 lines ends the loop if AtEof never turns true; the longest case has three
    // lines, so a correct reader never reaches it.
    std::vector<std::string> got;
    while (!f.AtEof() && got.size() < 20) got.push_back(f.ReadLine());
    EXPECT_EQ(got, c.lines) << "bytes: " << Visible(c.bytes);
    EXPECT_TRUE(f.AtEof());
    f.Close();
  }
}

TEST(BufferedFile, LongLineIsReturnedWhole) {
  TempDir dir;
  // Through a 64-byte buffer the 303 bytes of the file take five blocks, so the line has to be
  // joined from several pieces. The fifth block holds its last 44 letters, the line end and the
  // "z" of the next line.
  const std::string longLine(300, 'q');
  WriteFile(dir / "in.txt", longLine + "\r\nz");
  BufferedFile f;
  f.SetBufferSize(64);
  ASSERT_TRUE(f.Open((dir / "in.txt").string(), ReadMode));
  EXPECT_EQ(f.ReadLine(), longLine);
  EXPECT_EQ(f.ReadLine(), "z");
  EXPECT_TRUE(f.AtEof());
}

TEST(BufferedFile, ReadsInWholeBlocks) {
  TempDir dir;
  WriteFile(dir / "in.txt", "0123456789");
  WatchedFile f;
  f.SetBufferSize(4);
  ASSERT_TRUE(f.Open((dir / "in.txt").string(), ReadMode));
  // The size of a plain file is known right after the open, before a byte is read.
  EXPECT_EQ(f.FileSize, 10);
  std::string got;
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(f.AtEof()) << "before byte " << i;
    got += static_cast<char>(f.ReadChar());
  }
  EXPECT_TRUE(f.AtEof());
  EXPECT_EQ(got, "0123456789");
  // Ten bytes through a 4-byte buffer. There is no fourth read of size 0: the end is found without
  // asking the file once more.
  EXPECT_EQ(f.Reads, (std::vector<size_t>{4, 4, 2}));
  EXPECT_EQ(f.BytesRead, 10);
}

TEST(BufferedFile, EmptyFileIsAtEndAtOnce) {
  TempDir dir;
  WriteFile(dir / "in.txt", "");
  WatchedFile f;
  ASSERT_TRUE(f.Open((dir / "in.txt").string(), ReadMode));
  EXPECT_TRUE(f.AtEof());
  EXPECT_TRUE(f.Reads.empty());
}

TEST(BufferedFile, TakeBytesHandsOutTheSameBytes) {
  TempDir dir;
  std::string text;
  // The 1000 bytes run through all 256 values, so zero bytes, CR, LF and 26, the old DOS
  // end-of-file mark, must come through unchanged.
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i % 256);
  WriteFile(dir / "in.bin", text);
  WatchedFile f;
  f.SetBufferSize(300);
  ASSERT_TRUE(f.Open((dir / "in.bin").string(), ReadMode));
  std::string got;
  // This loads a block of 300 and uses one byte of it; TakeBytes must go on from the second byte,
  // neither repeating the first nor skipping the rest of the block.
  got += static_cast<char>(f.ReadChar());  // mixing both ways of reading
  const uint8_t* p = nullptr;
  while (size_t n = f.TakeBytes(p)) got.append(reinterpret_cast<const char*>(p), n);
  EXPECT_EQ(got, text);
  EXPECT_TRUE(f.AtEof());
  EXPECT_EQ(f.Reads, (std::vector<size_t>{300, 300, 300, 100}));
}

TEST(BufferedFile, ReadIntoTakesTheBufferedBytesThenReadsStraightIn) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(i % 256);
  WriteFile(dir / "in.bin", text);
  WatchedFile f;
  f.SetBufferSize(300);
  ASSERT_TRUE(f.Open((dir / "in.bin").string(), ReadMode));
  std::string got(1, static_cast<char>(f.ReadChar()));  // 299 bytes stay buffered
  std::string rest(2000, '\0');
  // More room than the file has: only its bytes, then nothing.
  const size_t n = f.ReadInto(reinterpret_cast<uint8_t*>(rest.data()), rest.size());
  got.append(rest, 0, n);
  EXPECT_EQ(got, text);
  EXPECT_TRUE(f.AtEof());
  EXPECT_EQ(f.BytesRead, 1000);
  // The first 300 are the block loaded by ReadChar. ReadInto hands over the 299 bytes left of it,
  // then fetches the other 700 in a single read larger than the buffer; going through the buffer
  // would give 300, 300 and 100.
  EXPECT_EQ(f.Reads, (std::vector<size_t>{300, 700}));
  EXPECT_EQ(f.ReadInto(reinterpret_cast<uint8_t*>(rest.data()), rest.size()), 0u);
}

// How many bytes are written, and the block sizes that must reach WriteBlock through a 4-byte
// buffer. With 8 bytes the close adds no empty third block, and with 0 bytes nothing is written at
// all.
struct WriteCase {
  size_t bytes;
  std::vector<size_t> blocks;
};

TEST(BufferedFile, WritesInWholeBlocks) {
  const std::vector<WriteCase> cases = {
      {9, {4, 4, 1}}, {8, {4, 4}}, {4, {4}}, {1, {1}}, {0, {}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::string text;
    for (size_t i = 0; i < c.bytes; ++i) text += static_cast<char>('a' + i);
    // Both ways of writing must cut the blocks alike: a 9-byte WriteText is still split into 4, 4
    // and 1, not passed on as one large block.
    for (bool bytewise : {true, false}) {
      WatchedFile f;
      f.SetBufferSize(4);
      ASSERT_TRUE(f.Open((dir / "out.txt").string(), WriteMode));
      if (bytewise) {
        for (char ch : text) f.WriteChar(static_cast<uint8_t>(ch));
      } else {
        f.WriteText(text);
      }
      f.Close();
      // Checked after the close, because a last partial block, such as the ninth byte, is written
      // only then.
      EXPECT_EQ(f.Writes, c.blocks) << c.bytes << " bytes, " << (bytewise ? "WriteChar" : "WriteText");
      EXPECT_EQ(ReadFile(dir / "out.txt"), text);
    }
  }
}

TEST(BufferedFile, WriteLineEndsWithCrLf) {
  TempDir dir;
  BufferedFile f;
  // With whole blocks of three bytes the output is cut as "ab" and CR, then LF, CR and LF, then
  // "cd", so the first line end is split between two blocks.
  f.SetBufferSize(3);
  ASSERT_TRUE(f.Open((dir / "out.txt").string(), WriteMode));
  f.WriteLine("ab");
  f.WriteLine("");
  f.WriteText("cd");
  f.Close();
  EXPECT_EQ(ReadFile(dir / "out.txt"), "ab\r\n\r\ncd");
}

// One object opened again: each file holds only its own writes, whether
// the first ended with a flush or not.
TEST(BufferedFile, AFileOpenedAgainForWritingStartsAfresh) {
  TempDir dir;
  BufferedFile f;
  f.SetBufferSize(4);
  ASSERT_TRUE(f.Open((dir / "a.txt").string(), WriteMode));
  f.WriteText("first text");
  f.Close();
  for (const char* name : {"b.txt", "c.txt"}) {
    ASSERT_TRUE(f.Open((dir / name).string(), WriteMode));
    f.WriteText("xy");
    f.WriteChar('z');
    f.Close();
    EXPECT_EQ(ReadFile(dir / name), "xyz") << name;
  }
  EXPECT_EQ(ReadFile(dir / "a.txt"), "first text");
}

TEST(BufferedFile, OpeningForWritingCreatesOrEmpties) {
  TempDir dir;
  {
    BufferedFile f;
    ASSERT_TRUE(f.Open((dir / "new.txt").string(), WriteMode));
    f.Close();
    EXPECT_TRUE(fs::exists(dir / "new.txt"));
    EXPECT_EQ(ReadFile(dir / "new.txt"), "");
  }
  WriteFile(dir / "old.txt", "old contents");
  BufferedFile f;
  ASSERT_TRUE(f.Open((dir / "old.txt").string(), WriteMode));
  f.Close();
  EXPECT_EQ(ReadFile(dir / "old.txt"), "");
}

TEST(BufferedFile, ReadOnlyFileOpensForReading) {
  // Read access only: installed dictionaries are read-only.
  TempDir dir;
  WriteFile(dir / "ro.txt", "abc");
  fs::permissions(dir / "ro.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  BufferedFile f;
  ASSERT_TRUE(f.Open((dir / "ro.txt").string(), ReadMode));
  EXPECT_EQ(f.ReadLine(), "abc");
}

TEST(BufferedFile, ReadOnlyFileCannotBeCreated) {
  TempDir dir;
  const std::string name = (dir / "ro.txt").string();
  WriteFile(name, "keep");
  fs::permissions(name, fs::perms::owner_read);
  const quorlin::testing::ChildOutcome child = quorlin::testing::RunUnprivileged(dir.Path(), [&](auto write) {
    BufferedFile f;
    const bool opened = f.Open(name, WriteMode);
    write(std::string(opened ? "opened" : "refused") + (f.Mode == NotOpen ? ", not open" : ", open"));
    f.Close();
    return 0;
  });
  EXPECT_EQ(child.code, 0);
  EXPECT_EQ(child.text, "refused, not open");
  EXPECT_EQ(ReadFile(name), "keep");
}

TEST(BufferedFile, FailedOpens) {
  TempDir dir;
  const std::vector<std::pair<std::string, OpenMode>> cases = {
      {"", ReadMode},
      {"", WriteMode},
      {(dir / "missing.txt").string(), ReadMode},
      {(dir / "no-such-dir" / "x.txt").string(), WriteMode},
      {dir.Path().string(), ReadMode},  // a directory is not a file
  };
  for (const auto& [name, mode] : cases) {
    BufferedFile f;
    EXPECT_FALSE(f.Open(name, mode)) << "'" << name << "' mode " << int(mode);
    EXPECT_EQ(f.Mode, NotOpen);
    // AtEof is false on a file that is not open, so a loop that tests AtEof alone would not stop
    // there; check the result of Open first.
    EXPECT_FALSE(f.AtEof());
    f.Close();  // correct after a failed open
  }
}

TEST(BufferedFile, OperationsOfTheOtherModeDoNothing) {
  TempDir dir;
  WriteFile(dir / "in.txt", "abc");
  {
    BufferedFile in;
    ASSERT_TRUE(in.Open((dir / "in.txt").string(), ReadMode));
    in.WriteText("zzz");
    in.WriteLine("zzz");
    in.WritePadded("zzzzzzzzzzzzzzzz", 3);
    in.Close();
    EXPECT_EQ(ReadFile(dir / "in.txt"), "abc");
  }
  BufferedFile out;
  ASSERT_TRUE(out.Open((dir / "out.txt").string(), WriteMode));
  EXPECT_EQ(out.ReadChar(), 0);
  EXPECT_FALSE(out.AtEof());
  out.WriteText("x");
  out.Close();
  EXPECT_EQ(ReadFile(dir / "out.txt"), "x");

  BufferedFile never;
  never.WriteChar('x');
  never.WritePadded("xxxxxxxxxxxxxxxx", 1);
  never.Close();
}

TEST(BufferedFile, AWriteThatKeepsTheContentsEmptiesOnlyWhenAsked) {
  TempDir dir;
  const std::string name = (dir / "out.txt").string();
  WriteFile(name, "old contents");
  {
    BufferedFile f;
    // Opened and closed without EmptyFile, the file keeps its old contents; Open with WriteMode
    // would have emptied it.
    ASSERT_TRUE(f.OpenKeepingContents(name));
    f.Close();
    EXPECT_EQ(ReadFile(name), "old contents");
  }
  // The new text is written over the old and the file cut where it ends:
  // shorter, longer, through several blocks, or nothing at all.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"old contents", "new"},
      {"old", "a longer new text"},
      {std::string(10000, 'o'), std::string(7000, 'n')},
      {"old contents", ""},
  };
  for (const auto& [before, after] : cases) {
    WriteFile(name, before);
    BufferedFile f;
    // The 7000-byte case goes out as 13 blocks of 512 and a last one of 344; the 3000 old bytes
    // beyond them must be gone after the close.
    f.SetBufferSize(512);
    ASSERT_TRUE(f.OpenKeepingContents(name));
    f.EmptyFile();
    f.WriteText(after);
    f.Close();
    EXPECT_EQ(ReadFile(name), after) << after.size() << " bytes over " << before.size();
  }
  // A device has nothing to empty.
  BufferedFile null;
  ASSERT_TRUE(null.OpenKeepingContents("/dev/null"));
  EXPECT_NO_THROW(null.EmptyFile());
  null.Close();
}

// A write that fails while old contents are being replaced leaves what was
// written and no old byte after it.
TEST(BufferedFile, AFailedWriteOverOldContentsLeavesNoOldTail) {
  TempDir dir;
  const std::string name = (dir / "out.txt").string();
  WriteFile(name, std::string(8192, 'o'));
  // Lets the first block through and refuses every later one, as a device with an I/O error would.
  // The count keeps growing, so the attempt made by Close fails as well.
  struct FailingFile : BufferedFile {
    int blocks = 0;
    void WriteBlock(const uint8_t* src, size_t n) override {
      if (++blocks >= 2) {
        errno = EIO;
        ThrowFileError("Scrittura non riuscita", FileName);
      }
      BufferedFile::WriteBlock(src, n);
    }
  } f;
  f.SetBufferSize(1000);
  ASSERT_TRUE(f.OpenKeepingContents(name));
  f.EmptyFile();
  EXPECT_THROW(f.WriteText(std::string(3000, 'n')), FatalFileError);
  // Close reports the failure too, but the file must be cut by the time it throws: of the 8192 old
  // bytes none may remain behind the 1000 new ones.
  EXPECT_THROW(f.Close(), FatalFileError);
  EXPECT_EQ(ReadFile(name), std::string(1000, 'n'));
}

// An ending signal while old contents are being replaced cuts the file
// where the writes reached.
TEST(BufferedFile, AnEndingSignalCutsAReplacedFileWhereTheWritesReached) {
  TempDir dir;
  const std::string name = (dir / "out.txt").string();
  WriteFile(name, std::string(8192, 'o'));
  // The signal has to end a process, so a child does the writing. The handlers are installed there
  // only, and the parent's own signal handling stays as it was.
  const pid_t pid = ::fork();
  if (pid == 0) {
    BufferedFile f;
    f.SetBufferSize(1000);
    // The child leaves with _exit so that it doesn't run the parent's exit handlers or go on with
    // the other tests. Status 2 means the open failed, 3 that the signal did not end it.
    if (!f.OpenKeepingContents(name)) _exit(2);
    InstallPendingFileHandlers();
    f.EmptyFile();
    f.WriteText(std::string(2500, 'n'));  // two blocks written, 500 bytes held
    ::raise(SIGTERM);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
  // The child must die of SIGTERM itself: a handler that cut the file and then exited normally
  // would fail here.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  // The 500 bytes still in the buffer are lost, and the old bytes from position 2000 on are cut.
  EXPECT_EQ(ReadFile(name), std::string(2000, 'n'));
}

// The bytes as a pipe delivers them: written, then the writing end closed.
std::string PipeName(const std::string& bytes, int& readEnd) {
  // All bytes are written before anyone reads, so they must fit in the pipe's own buffer; a larger
  // text would block here for good. Closing the writing end is what lets the reader find the end.
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("pipe write failed");
  ::close(ends[1]);
  // The caller owns this descriptor and must keep it open until the name has been opened, since
  // the name refers to it by number.
  readEnd = ends[0];
  return "/dev/fd/" + std::to_string(ends[0]);
}

TEST(BufferedFile, APipeReadsLikeAFileOfItsBytes) {
  const std::vector<LineCase> cases = {
      {"", {}},
      {"ab\r\n", {"ab"}},
      {"ab\n\ncd\r", {"ab", "", "cd"}},
      {"0123\n5678", {"0123", "5678"}},  // a line end at a buffer's end
  };
  HangGuard guard(5);
  for (const auto& c : cases) {
    int readEnd = -1;
    const std::string name = PipeName(c.bytes, readEnd);
    BufferedFile f;
    f.SetBufferSize(5);
    ASSERT_TRUE(f.Open(name, ReadMode)) << Visible(c.bytes);
    ::close(readEnd);
    EXPECT_FALSE(f.Identity.Regular);
    std::vector<std::string> got;
    while (!f.AtEof() && got.size() < 20) got.push_back(f.ReadLine());
    EXPECT_EQ(got, c.lines) << "bytes: " << Visible(c.bytes);
    // Line ends count as read bytes although ReadLine doesn't return them.
    EXPECT_EQ(f.BytesRead, static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(f.FileSize, f.BytesRead) << "the end, once found, is the size";
  }
}

TEST(BufferedFile, AnEndlessDeviceEndsAtTheStreamLimit) {
  HangGuard guard(5);
  // The limit of 10 falls inside the first 4096-byte buffer, so a block must be cut short to meet
  // it. The default limit is first tried without setting it, which shows that it applies by
  // itself.
  for (const int64_t limit : {int64_t{10}, BufferedFile::DefaultStreamLimit}) {
    BufferedFile f;
    f.SetBufferSize(4096);
    if (limit != BufferedFile::DefaultStreamLimit) f.SetStreamLimit(limit);
    ASSERT_TRUE(f.Open("/dev/zero", ReadMode));
    int64_t total = 0;
    const uint8_t* p = nullptr;
    while (size_t n = f.TakeBytes(p)) total += static_cast<int64_t>(n);
    EXPECT_EQ(total, limit);
    EXPECT_TRUE(f.AtEof());
    // A line that never ends ends there too.
    BufferedFile lines;
    lines.SetStreamLimit(limit);
    ASSERT_TRUE(lines.Open("/dev/zero", ReadMode));
    // The device delivers only zero bytes and no LF, so the whole limit comes back as one line.
    EXPECT_EQ(lines.ReadLine().size(), static_cast<size_t>(limit));
    EXPECT_TRUE(lines.AtEof());
  }
}

TEST(BufferedFile, AFifoIsOpenedWithoutWaitingForItsOtherEnd) {
  TempDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  HangGuard guard(5);
  const auto start = std::chrono::steady_clock::now();
  {
    // No writer: an empty file.
    BufferedFile in;
    // A plain blocking open of a FIFO waits until the other end is opened, and here nobody will
    // open it.
    ASSERT_TRUE(in.Open(fifo, ReadMode));
    EXPECT_TRUE(in.AtEof());
    EXPECT_EQ(in.ReadLine(), "");
  }
  {
    // No reader: cannot be opened for writing.
    BufferedFile out;
    EXPECT_FALSE(out.Open(fifo, WriteMode));
    EXPECT_EQ(out.Mode, NotOpen);
  }
  // With a reader, the bytes go through.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  BufferedFile out;
  ASSERT_TRUE(out.OpenKeepingContents(fifo));
  // A FIFO has no old contents to cut, and this call must not fail because of that.
  out.EmptyFile();
  out.WriteLine("ab");
  out.Close();
  char got[8] = {};
  // The four bytes stay in the pipe after the writer has closed, so they can be read now. The rest
  // of the array is zero and ends the string built from it.
  EXPECT_EQ(::read(reader, got, sizeof got), 4);
  EXPECT_EQ(std::string(got), "ab\r\n");
  ::close(reader);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(StringOutput, CollectsEveryBlockInOrder) {
  // Declared outside the block because it must outlive the output object, whose destructor adds
  // the last partial block.
  std::string text;
  std::string expected;
  {
    StringOutput out(text, 7);
    for (int i = 0; i < 300; ++i) {
      const std::string word = "w" + std::to_string(i);
      out.WriteText(word);
      out.WriteChar(' ');
      if (i % 17 == 0) out.WriteLine("");
      expected += word + " " + (i % 17 == 0 ? "\r\n" : "");
    }
    EXPECT_EQ(text.size() % 7, 0u) << "only whole blocks before the close";
  }  // the destructor closes
  EXPECT_EQ(Visible(text), Visible(expected));
}

// The column after what was written: tabs to the next multiple of eight,
// counted from the last LF or CR, whether the line began in a block already
// handed over or in the buffer, and at every buffer size.
TEST(StringOutput, ColumnAfterTheLastLineEnd) {
  const struct {
    std::string text;
    int32_t column;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\tb", 9},
      {"\t\t", 16},
      {"abcdefgh\t", 16},
      {"x\r\nab", 2},
      {"x\nab", 2},
      {"x\rab", 2},
      {"a\n\rbc", 2},
      {"a\r\n", 0},
      {"abc\r\n  \tx", 9},
      {"long line of text\t", 24},
      {"one\ntwo\nthree and\tfour", 20},
  };
  for (const auto& c : cases) {
    for (uint16_t size = 1; size <= 12; ++size) {
      std::string text;
      StringOutput out(text, size);
      out.WriteText(c.text);
      EXPECT_EQ(out.Column(), c.column) << Visible(c.text) << " through a buffer of " << size;
      out.Close();
    }
  }
}

// A padded write moves sixteen bytes whatever its length: at every buffer
// size and every fill, only its own bytes may reach the output, blocks stay
// whole, and the bytes it moves past its end must not outlive the next write.
TEST(StringOutput, PaddedWritesKeepOnlyTheirBytesAtEveryFill) {
  char source[32];
  for (int i = 0; i < 32; ++i) source[i] = static_cast<char>('A' + i);
  for (uint16_t size : {1, 2, 15, 16, 17, 31, 40}) {
    std::string text, expected;
    {
      StringOutput out(text, size);
      for (int i = 0; i < 400; ++i) {
        const size_t n = static_cast<size_t>(i * 7 % 19);  // 0 to 18: past sixteen too
        out.WritePadded(source + i % 13, n);
        expected.append(source + i % 13, n);
        if (i % 5 == 0) {
          out.WriteChar('.');
          expected += '.';
        }
        if (i % 11 == 0) {
          out.WriteText("-");
          expected += '-';
        }
      }
      EXPECT_EQ(text.size() % size, 0u) << "only whole blocks before the close, buffer " << size;
    }
    EXPECT_EQ(text, expected) << "buffer " << size;
  }
}

// Run in a child with a time and memory limit: a read loop that never sees
// the end must fail the test, not hang it.
[[noreturn]] void ReadLineInChild(BufferedFile& f) {
  ::alarm(2);
  // 512 MiB of address space: a line that grows without end runs out of memory or meets the
  // two-second alarm, and either way the child doesn't exit with 0.
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 512u << 20;
  ::setrlimit(RLIMIT_AS, &limit);
  std::_Exit(f.ReadLine().empty() ? 0 : 1);
}

void ExpectReadLineReturnsEmpty(BufferedFile& f) {
  // The statement runs in a child process, so the caller's file object is untouched and can still
  // be closed normally afterwards.
  EXPECT_EXIT(ReadLineInChild(f), ::testing::ExitedWithCode(0), "");
}

TEST(BufferedFileDeathTest, ReadLineOnAFileNotOpenForReadingDoesNothing) {
  TempDir dir;
  BufferedFile out;
  ASSERT_TRUE(out.Open((dir / "out.txt").string(), WriteMode));
  ExpectReadLineReturnsEmpty(out);
  out.Close();
  BufferedFile never;
  ExpectReadLineReturnsEmpty(never);
}

TEST(BufferedFile, RefusedWriteIsFatal) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  BufferedFile f;
  ASSERT_TRUE(f.Open("/dev/full", WriteMode));
  // These ten bytes fit in the buffer, so nothing is refused yet; the device accepts the open and
  // rejects the write that Close makes.
  f.WriteText("some bytes");
  EXPECT_THROW(f.Close(), FatalFileError);
  // A close that throws still leaves the object not open.
  EXPECT_EQ(f.Mode, NotOpen);
}

// Taking back the blanks at the end must reach into the blocks already
// handed over, at every buffer size, and never past what this output wrote.
TEST(StringOutput, TakingBackBlanksReachesIntoHandedBlocks) {
  const struct {
    const char* written;
    bool lineEnds;
    const char* left;
    uint8_t last;
  } cases[] = {
      {"ab   ", false, "ab", 'b'},
      {"ab \t \t", false, "ab", 'b'},
      {"ab\r\n  ", false, "ab\r\n", 10},
      {"ab \r\n \n  ", true, "ab", 'b'},
      {"      ", false, "", 0},
      {"x", false, "x", 'x'},
  };
  for (const auto& c : cases) {
    for (uint16_t size : {1, 2, 3, 4, 7, 64}) {
      SCOPED_TRACE(std::string(c.written) + ", buffer " + std::to_string(size));
      std::string text = "kept ";
      {
        StringOutput out(text, size);
        out.WriteText(c.written);
        out.TakeBackBlanks(c.lineEnds);
        if (*c.left) {
          EXPECT_EQ(c.last, out.LastByte());
        }
        out.WriteText("|");
      }
      EXPECT_EQ("kept " + std::string(c.left) + "|", text);
    }
  }
}

}  // namespace
