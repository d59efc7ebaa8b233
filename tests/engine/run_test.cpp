// The run sequence: dictionaries, input, output, loading, formatting, and
// what each failure leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine_test_util.h"
#include "support/child_process.h"

namespace {

using namespace quorlin;
using namespace quorlin::test;

// Counts attempts, not successes: the counter rises before the call is passed on to the base, so a
// dictionary that cannot be opened is counted too. That lets a test see whether Run went on to the
// second dictionary after the first one failed.
class CountingLoads : public TestFormatter {
 public:
  bool LoadDictionary(const std::string& name) override {
    ++Loads;
    return Formatter::LoadDictionary(name);
  }
  int Loads = 0;
};

// A directory with both dictionaries and names for input and output.
struct RunFixture {
  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order of their declaration.
  TempDir dir;
  std::string pascal = (dir / "TPASCAL7.WRD").string();
  std::string assembler = (dir / "BASM.WRD").string();
  std::string input = (dir / "in.pas").string();
  std::string output = (dir / "out.pas").string();

  // Only the dictionaries are written here. Input and output do not exist until a test creates
  // them, so a test for a missing input simply leaves that step out.
  RunFixture() {
    WriteDictionary(pascal, {"BEGIN", "END", "IF", "THEN"});
    WriteDictionary(assembler, {"INT", "MOV"});
  }
  // Sets names and case options but opens nothing, so a test can replace a single name between
  // this call and Run. With these options keywords come out in upper case and identifiers as they
  // were written: "begin if a" gives BEGIN, IF and a.
  void Prepare(Formatter& f) const {
    f.DictionaryName = pascal;
    f.AsmDictionaryName = assembler;
    f.InputName = input;
    f.OutputName = output;
    f.KeywordCase = 1;
    f.IdentifierCase = 3;
  }
  // Sorted because a directory iterator promises no order. Two lists taken before and after a run
  // can then be compared directly to find stray files.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(Run, FormatsTheInput) {
  RunFixture fx;
  WriteFile(fx.input, "begin if a then b:=1 end.");
  CountingLoads f;
  fx.Prepare(f);
  f.Run();
  EXPECT_TRUE(f.Errors.empty());
  EXPECT_EQ(f.Aborted, 0);
  // One load for the Pascal dictionary and one for the assembler dictionary.
  EXPECT_EQ(f.Loads, 2);
  EXPECT_EQ(Visible(ReadFile(fx.output)), Visible("\r\nBEGIN\r\n  IF a THEN\r\n    b := 1\r\nEND."));
  EXPECT_EQ(f.InputFile, nullptr);
  EXPECT_EQ(f.OutputFile, nullptr);
}

TEST(Run, ProgressAtEveryNewPosition) {
  RunFixture fx;
  WriteFile(fx.input, "a;");
  TestFormatter f;
  fx.Prepare(f);
  f.Run();
  // Scan "a" and dispatch it, scan ";", dispatch it and look ahead at the
  // end: each position is reported once.
  EXPECT_EQ(f.ProgressAt, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(f.OddProgressKinds, 0);
  EXPECT_EQ(Visible(ReadFile(fx.output)), Visible(" a;\r\n"));
}

TEST(Run, EveryByteIsLoadedUnchanged) {
  RunFixture fx;
  std::string bytes = "x\t:=\r\n1;\x1A";
  // The explicit length of 2 is needed because a NUL would otherwise end the literal. The input is
  // then 9 + 2 = 11 bytes, with both NUL and 0xFF after the 0x1A, so loading may stop at neither
  // 0x1A nor NUL.
  bytes += std::string("\0\xFF", 2);
  WriteFile(fx.input, bytes);
  TestFormatter f;
  fx.Prepare(f);
  f.Run();
  ASSERT_EQ(f.Length, static_cast<int32_t>(bytes.size()));
  // The cast matters where char is signed: 0xFF would otherwise be compared as -1 instead of 255.
  for (int32_t i = 0; i < f.Length; ++i) EXPECT_EQ(f.ByteAt(i), static_cast<uint8_t>(bytes[i])) << i;
}

// An input that exists but is empty counts as a successful run, so the old output is replaced by
// an empty file. A missing input, by contrast, leaves the old output alone.
TEST(Run, EmptyInputGivesAnEmptyOutput) {
  RunFixture fx;
  WriteFile(fx.input, "");
  WriteFile(fx.output, "old contents");
  TestFormatter f;
  fx.Prepare(f);
  f.Run();
  EXPECT_TRUE(f.Errors.empty());
  EXPECT_EQ(f.Aborted, 0);
  EXPECT_EQ(f.Progress, 0);
  EXPECT_TRUE(fs::exists(fx.output));
  EXPECT_EQ(ReadFile(fx.output), "");
}

TEST(Run, MissingPascalDictionaryTouchesNothing) {
  RunFixture fx;
  WriteFile(fx.input, "begin end.");
  WriteFile(fx.output, "old contents");
  fs::remove(fx.pascal);
  CountingLoads f;
  fx.Prepare(f);
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{1});
  EXPECT_EQ(f.Loads, 1);  // the assembler dictionary is not read
  EXPECT_EQ(f.AsmKeywordCount, 0);
  EXPECT_EQ(ReadFile(fx.output), "old contents");
  // Second half: with no output file beforehand, the failed run must not create one either.
  fs::remove(fx.output);
  TestFormatter g;
  fx.Prepare(g);
  g.Run();
  EXPECT_EQ(g.Errors, std::vector<int>{1});
  EXPECT_FALSE(fs::exists(fx.output));
}

// The Pascal dictionary is loaded first, so its four words are already in the table when error 2
// is reported. Length 0 shows that the run stopped before any input was loaded.
TEST(Run, MissingAssemblerDictionary) {
  RunFixture fx;
  WriteFile(fx.input, "begin end.");
  fs::remove(fx.assembler);
  TestFormatter f;
  fx.Prepare(f);
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{2});
  EXPECT_EQ(f.KeywordCount, 4);
  EXPECT_EQ(f.Length, 0);
  EXPECT_FALSE(fs::exists(fx.output));
}

TEST(Run, MissingInputKeepsTheOldOutput) {
  RunFixture fx;
  WriteFile(fx.output, "old contents");
  TestFormatter f;
  fx.Prepare(f);
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{3});
  EXPECT_EQ(ReadFile(fx.output), "old contents");
  fs::remove(fx.output);
  TestFormatter g;
  fx.Prepare(g);
  g.Run();
  EXPECT_EQ(g.Errors, std::vector<int>{3});
  EXPECT_FALSE(fs::exists(fx.output));
}

// An empty name gives the same error as a file that cannot be opened: 3 for the input, 4 for the
// output.
TEST(Run, EmptyNames) {
  RunFixture fx;
  WriteFile(fx.input, "x");
  TestFormatter noInput;
  fx.Prepare(noInput);
  noInput.InputName = "";
  noInput.Run();
  EXPECT_EQ(noInput.Errors, std::vector<int>{3});
  TestFormatter noOutput;
  fx.Prepare(noOutput);
  noOutput.OutputName = "";
  noOutput.Run();
  EXPECT_EQ(noOutput.Errors, std::vector<int>{4});
  EXPECT_EQ(noOutput.Length, 0);
}

TEST(Run, UncreatableOutputIsReportedAfterTheInputOpened) {
  RunFixture fx;
  WriteFile(fx.input, "begin end.");
  TestFormatter f;
  fx.Prepare(f);
  f.OutputName = (fx.dir / "no-such-dir" / "out.pas").string();
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{4});
  EXPECT_EQ(f.Length, 0);  // nothing was read
  EXPECT_EQ(ReadFile(fx.input), "begin end.");
}

// Runs in an unprivileged child because root may write to a file whatever its permission bits say,
// and error 4 would then not appear.
TEST(Run, ReadOnlyOutputCannotBeCreated) {
  RunFixture fx;
  WriteFile(fx.input, "begin end.");
  WriteFile(fx.output, "old contents");
  fs::permissions(fx.output, fs::perms::owner_read);
  const quorlin::testing::ChildOutcome child = quorlin::testing::RunUnprivileged(fx.dir.Path(), [&](auto write) {
    TestFormatter f;
    fx.Prepare(f);
    f.Run();
    // The formatter's state stays in the child, so its error codes travel back as text: a single
    // error 4 arrives as "4 ".
    for (const int error : f.Errors) write(std::to_string(error) + " ");
    return 0;
  });
  EXPECT_EQ(child.code, 0);
  EXPECT_EQ(child.text, "4 ");
  EXPECT_EQ(ReadFile(fx.output), "old contents");
}

TEST(Run, TooLargeInputStopsLoading) {
  RunFixture fx;
  // One byte over the limit. Length still reaches 524288, so the buffer is filled before error 101
  // is raised, but the scan position stays at 0.
  WriteFile(fx.input, std::string(524288 + 1, 'x'));
  TestFormatter f;
  fx.Prepare(f);
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{101});
  EXPECT_EQ(f.Length, 524288);
  EXPECT_EQ(f.ReadPos, 0);  // nothing was formatted
  EXPECT_FALSE(fs::exists(fx.output));  // none made for a run that could not read its input
}

TEST(Run, LargestInputIsFormatted) {
  RunFixture fx;
  std::string source;
  while (source.size() + 3 <= 524288) source += "x;\n";
  // The loop stops at 174762 * 3 = 524286 bytes, since another "x;\n" would make 524289. Two
  // blanks then bring the input to exactly the limit.
  source.resize(524288, ' ');
  WriteFile(fx.input, source);
  TestFormatter f;
  fx.Prepare(f);
  f.Run();
  EXPECT_TRUE(f.Errors.empty());
  EXPECT_EQ(f.Length, 524288);
  EXPECT_TRUE(f.AtEndOfSource());
  EXPECT_FALSE(ReadFile(fx.output).empty());
}

TEST(Run, AnInputOverTheLimitKeepsAnExistingOutput) {
  RunFixture fx;
  WriteFile(fx.input, std::string(524288 + 1, 'x'));
  WriteFile(fx.output, "old contents");
  TestFormatter f;
  fx.Prepare(f);
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{101});
  EXPECT_EQ(ReadFile(fx.output), "old contents");
}

// Pipes, FIFOs and devices as input, output, dictionary, or input and
// output at once: read to their end, written as they are, and never waited on.
TEST(Run, PipesFifosAndDevices) {
  RunFixture fx;
  const std::string fifo = (fx.dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int ends[2] = {-1, -1};
  // The program is only 25 bytes, so it fits in the pipe's buffer and can be written before there
  // is a reader. The write end must be closed before Run: while this process held it open, a
  // reader would wait for more instead of seeing the end.
  ASSERT_EQ(::pipe(ends), 0);
  const std::string program = "begin if a then b:=1 end.";
  ASSERT_EQ(::write(ends[1], program.data(), program.size()), static_cast<ssize_t>(program.size()));
  ::close(ends[1]);
  // Names the read end by its descriptor, so that end has to stay open until the loop is over. The
  // bytes can be read only once, which is why a single case uses the pipe.
  const std::string pipe = "/dev/fd/" + std::to_string(ends[0]);
  const std::string formatted = "\r\nBEGIN\r\n  IF a THEN\r\n    b := 1\r\nEND.";

  struct Case {
    std::string name;
    // Applied after Prepare, so each case changes only the names it is about.
    std::function<void(Formatter&)> names;
    std::vector<int> errors;
    std::string output;  // what the output file holds afterwards
  };
  // An expected "" means the output was emptied, "old" that it was not touched. Where the FIFO is
  // itself the output, the regular output file is not named in the run at all and must simply stay
  // as it was. With an empty Pascal dictionary "begin" is no longer a keyword and keeps its lower
  // case, yet the line breaks and indents are the same.
  const std::vector<Case> cases = {
      {"a FIFO without writer is an empty input", [&](Formatter& f) { f.InputName = fifo; }, {}, ""},
      {"a pipe is read to its end", [&](Formatter& f) { f.InputName = pipe; }, {}, formatted},
      {"a FIFO without reader cannot be the output", [&](Formatter& f) { f.OutputName = fifo; }, {4}, "old"},
      {"one FIFO as input and output", [&](Formatter& f) { f.InputName = f.OutputName = fifo; }, {4}, "old"},
      {"an endless device is too large at once", [&](Formatter& f) { f.InputName = "/dev/zero"; }, {101}, "old"},
      {"a FIFO as dictionary is empty", [&](Formatter& f) { f.DictionaryName = fifo; }, {},
       "\r\nbegin\r\n  if a then\r\n    b := 1\r\nend."},
      {"a device as dictionary", [&](Formatter& f) { f.AsmDictionaryName = "/dev/null"; }, {}, formatted},
  };
  // The time check in the loop is reached only once Run returns, so it cannot catch a run that
  // blocks; the guard is held across all cases for that.
  HangGuard guard(10);
  for (const auto& c : cases) {
    WriteFile(fx.input, program);
    // Written anew for every case, so that "old" afterwards speaks for this run and not for an
    // earlier one.
    WriteFile(fx.output, "old");
    TestFormatter f;
    fx.Prepare(f);
    c.names(f);
    const auto start = std::chrono::steady_clock::now();
    f.Run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
    EXPECT_EQ(f.Errors, c.errors) << c.name;
    EXPECT_EQ(Visible(ReadFile(fx.output)), Visible(c.output)) << c.name;
  }
  ::close(ends[0]);
}

TEST(Run, TheSameDeviceAsInputAndOutputStaysADevice) {
  RunFixture fx;
  const std::string device = (fx.dir / "null").string();
  // Making a device node usually needs privileges, so the test is skipped where that is refused.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no device can be made here";
  TestFormatter f;
  fx.Prepare(f);
  f.InputName = f.OutputName = device;
  f.Run();
  EXPECT_TRUE(f.Errors.empty());
  struct stat st {};
  // lstat looks at the name itself without following a link. A regular file or a symbolic link put
  // in the device's place would therefore fail the type check below.
  ASSERT_EQ(::lstat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
}

// The same file as input and output: formatted in place, never emptied.
TEST(Run, SameFileInAndOut) {
  RunFixture fx;
  const std::string source = "begin if a then b:=1 end.";
  WriteFile(fx.input, source);
  TestFormatter reference;
  fx.Prepare(reference);
  // An ordinary run into a separate file supplies the expected text. That file is then removed, so
  // the list taken next holds just the two dictionaries and the input.
  reference.Run();
  const std::string expected = ReadFile(fx.output);
  ASSERT_FALSE(expected.empty());
  fs::remove(fx.output);
  const auto before = fx.Files();

  // The same name, a different spelling of its path, and a hard link.
  const std::string link = (fx.dir / "link.pas").string();
  const std::vector<std::string> outputs = {fx.input, (fx.dir.Path() / "." / "in.pas").string(), link};
  for (const auto& out : outputs) {
    // The link is made afresh each round: creating a hard link fails if the name exists, and after
    // an in-place run the two names need not share one file any more. Only the name used as output
    // is read back.
    fs::remove(link);
    WriteFile(fx.input, source);
    fs::create_hard_link(fx.input, link);
    TestFormatter f;
    fx.Prepare(f);
    f.OutputName = out;
    f.Run();
    EXPECT_TRUE(f.Errors.empty()) << out;
    EXPECT_EQ(Visible(ReadFile(out)), Visible(expected)) << out;
  }
  // No temporary file is left behind.
  auto after = fx.Files();
  // The link was made after the first list was taken, so it has to be dropped before the lists are
  // compared.
  after.erase(std::remove(after.begin(), after.end(), "link.pas"), after.end());
  EXPECT_EQ(after, before);
}

TEST(Run, SameFileKeepsItsPermissions) {
  RunFixture fx;
  WriteFile(fx.input, "begin end.");
  // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
  // replacement file that did not take over the mode would show up.
  fs::permissions(fx.input, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  TestFormatter f;
  fx.Prepare(f);
  f.OutputName = fx.input;
  f.Run();
  EXPECT_TRUE(f.Errors.empty());
  EXPECT_EQ(fs::status(fx.input).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(Run, SameFileStaysUntouchedOnAnError) {
  RunFixture fx;
  const std::string big(524288 + 10, 'x');
  WriteFile(fx.input, big);
  const auto before = fx.Files();
  TestFormatter f;
  fx.Prepare(f);
  f.OutputName = fx.input;
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{101});
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing two strings of half a
  // megabyte each.
  EXPECT_TRUE(ReadFile(fx.input) == big);
  EXPECT_EQ(fx.Files(), before);
}

TEST(Run, SameFileWithAMissingDictionaryStaysUntouched) {
  RunFixture fx;
  WriteFile(fx.input, "begin end.");
  fs::remove(fx.assembler);
  TestFormatter f;
  fx.Prepare(f);
  f.OutputName = fx.input;
  f.Run();
  EXPECT_EQ(f.Errors, std::vector<int>{2});
  EXPECT_EQ(ReadFile(fx.input), "begin end.");
}

// Opening /dev/full works, but writing to it fails as on a full disk. Such a failure leaves Run as
// an exception and adds nothing to Errors, unlike an output that cannot be created, which is
// recorded as error 4.
TEST(Run, RefusedWriteIsFatal) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RunFixture fx;
  WriteFile(fx.input, "begin end.");
  TestFormatter f;
  fx.Prepare(f);
  f.OutputName = "/dev/full";
  EXPECT_THROW(f.Run(), FatalFileError);
  EXPECT_TRUE(f.Errors.empty());
  // Both handles must be cleared on the way out through the exception as well, not only after a
  // normal return.
  EXPECT_EQ(f.InputFile, nullptr);
  EXPECT_EQ(f.OutputFile, nullptr);
}

}  // namespace
