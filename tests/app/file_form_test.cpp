// The real binary in the forms beyond the classic run: standard streams,
// files and directories formatted in place, the check mode, the safety
// check, and a run cut short by SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using namespace quorlin::testing;

// Permission bits do not stop the superuser, so the tests that take away read access with mode 0
// run the program with these options.
RunOptions Unprivileged() {
  RunOptions o;
  o.unprivileged = true;
  return o;
}

RunOptions OnTerminal() {
  RunOptions o;
  o.stderrTerminal = true;
  return o;
}

// Counts line ends, not pieces of text: a last line without its LF is not counted, so a result of
// 1 also says that the message was properly ended.
size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

const std::string Program = "program p; begin x:=1 end.";
// In place, the source's own line ends: LF where it has none.
const std::string Formatted = "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.";
const std::string Unit = "unit u; interface procedure q; implementation procedure q; begin end; end.";

class FileForm : public ::testing::Test {
 protected:
  TempDir temp{0755};
  const fs::path dir = temp.Path();
  // The classic run's output for a source, as the reference.
  std::string Classic(const std::string& source, const std::vector<std::string>& options = {}) {
    Spit(dir / "classic.in", source);
    std::vector<std::string> args = {"-iclassic.in", "-oclassic.out"};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(0, RunQuorlin(args, dir).code);
    const std::string out = Slurp(dir / "classic.out");
    fs::remove(dir / "classic.in");
    fs::remove(dir / "classic.out");
    return out;
  }
  // A copy of the source formatted in place, as the file form does it.
  std::string InPlace(const std::string& source, const std::vector<std::string>& options = {}) {
    Spit(dir / "in-place.pas", source);
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--", "in-place.pas"});
    EXPECT_EQ(0, RunQuorlin(args, dir).code);
    const std::string out = Slurp(dir / "in-place.pas");
    fs::remove(dir / "in-place.pas");
    return out;
  }
  // Every name below the directory, symbolic links as themselves.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
    return names;
  }
};

TEST_F(FileForm, StreamsGiveTheBytesOfTheFileForm) {
  const std::string demo = Slurp(QUORLIN_SOURCE_DIR "/examples/demo.pas");
  ASSERT_FALSE(demo.empty());
  Spit(dir / "demo.pas", demo);
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{}, {"-k2", "-v3", "-s4", "-p-"}, {"-c-", "--eol=crlf"}}) {
    const std::string want = InPlace(demo, options);
    const auto with = [&](std::vector<std::string> args) {
      args.insert(args.end(), options.begin(), options.end());
      return args;
    };
    const Result pipe = RunQuorlin(with({"-i-", "-o-"}), dir, {demo});
    EXPECT_EQ(0, pipe.code) << pipe.err;
    EXPECT_EQ("", pipe.err);
    EXPECT_EQ(want, pipe.out);

    const Result fromFile = RunQuorlin(with({"-idemo.pas", "-o-"}), dir);
    EXPECT_EQ(0, fromFile.code) << fromFile.err;
    EXPECT_EQ(want, fromFile.out);

    const Result toFile = RunQuorlin(with({"-i-", "-oout.pas"}), dir, {demo});
    EXPECT_EQ(0, toFile.code) << toFile.err;
    EXPECT_EQ("", toFile.out);
    EXPECT_EQ(want, Slurp(dir / "out.pas"));
  }
  // Comments dropped and CR LF give the classic run's bytes but for the
  // blanks before its line ends, and with the source's final line end.
  ASSERT_TRUE(demo.ends_with("\n"));
  std::string classic = Classic(demo);
  for (size_t at; (at = classic.find(" \r\n")) != std::string::npos;) classic.erase(at, 1);
  EXPECT_EQ(classic + "\r\n", InPlace(demo, {"-c-", "--eol=crlf"}));
}

// A filter never loses the buffer: what cannot be formatted goes out as it
// came, however long, while the error line and the exit code tell.
TEST_F(FileForm, StreamErrorsAreOneLineAndTheSourceComesBack) {
  std::string big(2 * 1024 * 1024 + 7, ' ');
  for (size_t i = 0; i < big.size(); i += 61) big[i] = static_cast<char>('a' + i % 26);
  const Result tooBig = RunQuorlin({"-i-", "-o-"}, dir, {big});
  EXPECT_EQ(1, tooBig.code);
  EXPECT_TRUE(tooBig.out == big) << tooBig.out.size() << " bytes of " << big.size();
  EXPECT_EQ(1u, Lines(tooBig.err)) << tooBig.err;
  EXPECT_EQ(0u, tooBig.err.find("standard input: file troppo grosso")) << tooBig.err;

  // Exactly at the limit is still a source.
  const Result atLimit = RunQuorlin({"-i-", "-o-"}, dir, {std::string(524288, ' ')});
  EXPECT_EQ(0, atLimit.code) << atLimit.err;
  // One byte past it: standard input comes back whole; a named source as
  // far as it was read, one byte past the limit.
  const std::string onePast = big.substr(0, 524289);
  Spit(dir / "big.pas", big);
  for (const auto& [args, input, want] : std::vector<std::tuple<std::vector<std::string>, std::string, std::string>>{
           {{"-i-", "-o-"}, onePast, onePast},
           {{"-i-", "-o-", "--lines=1:2"}, onePast, onePast},
           {{"-ibig.pas", "-o-"}, "", onePast},
       }) {
    const Result r = RunQuorlin(args, dir, {input});
    EXPECT_EQ(1, r.code) << args[0];
    EXPECT_TRUE(r.out == want) << args[0] << ": " << r.out.size() << " bytes";
    EXPECT_NE(std::string::npos, r.err.find("troppo grosso")) << r.err;
  }

  const Result missing = RunQuorlin({"-imissing.pas", "-o-"}, dir);
  EXPECT_EQ(1, missing.code);
  EXPECT_EQ("", missing.out);
  EXPECT_EQ("missing.pas: il file di input non pu\xC3\xB2 essere aperto (file o cartella inesistente)\n", missing.err);

  if (fs::exists("/dev/full")) {
    const Result full = RunQuorlin({"-i-", "-o-"}, dir, {Program, "/dev/full"});
    EXPECT_EQ(3, full.code);
    EXPECT_EQ(1u, Lines(full.err)) << full.err;
    EXPECT_NE(std::string::npos, full.err.find("standard output")) << full.err;
    // The system's reason in the program's language.
    EXPECT_NE(std::string::npos, full.err.find(": disco pieno\n")) << full.err;
  }
}

TEST_F(FileForm, InPlaceOverATree) {
  const std::string formattedUnit = InPlace(Unit);
  Spit(dir / "src/a.pas", Program);
  Spit(dir / "src/sub/u.PP", Unit);
  Spit(dir / "src/done.pas", Formatted);
  Spit(dir / "src/locked.pas", Program);
  Spit(dir / "src/big.inc", std::string(600 * 1024, 'x') + " ");
  Spit(dir / "src/notes.txt", Program);
  Spit(dir / "src/.git/hidden.pas", Program);
  Spit(dir / "outside/target.pas", Program);
  fs::create_symlink("../outside/target.pas", dir / "src/link.pas");
  // Writable by the ordinary user the program runs as; the locked file is not readable by it.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    ::chmod(e.path().c_str(), e.symlink_status().type() == fs::file_type::directory ? 0777 : 0666);
  ::chmod(dir.c_str(), 0777);
  ::chmod((dir / "src/locked.pas").c_str(), 0);
  // An old modification time, which a file that is already formatted keeps.
  const auto old = fs::last_write_time(dir / "src/done.pas") - std::chrono::hours(48);
  fs::last_write_time(dir / "src/done.pas", old);
  const std::set<std::string> before = Names();

  const Result r = RunQuorlin({"src"}, dir, Unprivileged());
  EXPECT_EQ(1, r.code);
  EXPECT_EQ("", r.out);
  // One line per failure, in the order of the files.
  EXPECT_EQ("src/big.inc: file troppo grosso (pi\xC3\xB9 di 512 KB): non elaborato\n"
            "src/link.pas: collegamento non seguito: porta fuori dalla cartella, a " +
                fs::canonical(dir / "outside/target.pas").string() +
                "\n"
                "src/locked.pas: permesso negato\n",
            r.err);
  EXPECT_EQ(Formatted, Slurp(dir / "src/a.pas"));
  EXPECT_EQ(formattedUnit, Slurp(dir / "src/sub/u.PP"));
  EXPECT_EQ(Program, Slurp(dir / "outside/target.pas"));
  EXPECT_TRUE(fs::is_symlink(dir / "src/link.pas"));
  EXPECT_EQ(old, fs::last_write_time(dir / "src/done.pas"));
  EXPECT_EQ(Program, Slurp(dir / "src/notes.txt"));
  EXPECT_EQ(Program, Slurp(dir / "src/.git/hidden.pas"));
  EXPECT_EQ(600u * 1024 + 1, fs::file_size(dir / "src/big.inc"));
  ::chmod((dir / "src/locked.pas").c_str(), 0644);
  EXPECT_EQ(Program, Slurp(dir / "src/locked.pas"));
  EXPECT_EQ(before, Names());  // no temporary file left, nothing added
}

TEST_F(FileForm, AbsolutePathsAreFormattedInPlace) {
  Spit(dir / "x.pas", Program);
  Spit(dir / "-k3.pas", Program);
  Spit(dir / "INPUT.PAS", Program);
  const std::string absolute = (dir / "x.pas").string();
  const Result plain = RunQuorlin({absolute}, dir);
  EXPECT_EQ(0, plain.code) << plain.err;
  EXPECT_EQ(InPlace(Program), Slurp(dir / "x.pas"));
  // A missing one is one line naming it, never the classic default job.
  const std::string missing = (dir / "missing.pas").string();
  const Result gone = RunQuorlin({missing}, dir);
  EXPECT_EQ(1, gone.code);
  EXPECT_EQ(0u, gone.err.find(missing + ": ")) << gone.err;
  EXPECT_EQ(1, std::count(gone.err.begin(), gone.err.end(), '\n')) << gone.err;
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.PAS"));
  EXPECT_EQ(Program, Slurp(dir / "INPUT.PAS"));
  Spit(dir / "x.pas", Program);

  const Result r = RunQuorlin({"-k3", "--", absolute, "-k3.pas"}, dir);
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ("", r.err);
  const std::string lower = InPlace(Program, {"-k3"});
  EXPECT_EQ(lower, Slurp(dir / "x.pas"));
  EXPECT_EQ(lower, Slurp(dir / "-k3.pas"));
}

// A directory with no source to format says so, in every form; one whose
// files another name already took does not.
TEST_F(FileForm, ADirectoryWithoutSourcesIsAnError) {
  Spit(dir / "empty/notes.txt", Program);
  Spit(dir / "full/a.pas", Program);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"empty"}, {"--check", "empty"}, {"full", "empty"}}) {
    SCOPED_TRACE(args.back());
    const Result r = RunQuorlin(args, dir);
    EXPECT_EQ(1, r.code);
    EXPECT_NE(std::string::npos, r.err.find("empty: nessun sorgente Pascal")) << r.err;
    EXPECT_EQ(1u, Lines(r.err)) << r.err;
  }
  const Result taken = RunQuorlin({"full/a.pas", "full"}, dir);
  EXPECT_EQ(0, taken.code) << taken.err;
  EXPECT_EQ("", taken.err);
}

TEST_F(FileForm, CheckNamesExactlyTheFilesThatWouldChange) {
  Spit(dir / "t/b.pas", Program);
  Spit(dir / "t/a.pas", Formatted);
  Spit(dir / "t/c/d.dpr", Program);
  Spit(dir / "t/e.lpr", Formatted);
  // An hour back, so that a write during the check would be noticed even if it put the same bytes
  // back.
  const auto old = fs::last_write_time(dir / "t/b.pas") - std::chrono::hours(1);
  fs::last_write_time(dir / "t/b.pas", old);

  const Result r = RunQuorlin({"--check", "t"}, dir);
  // Status 4 means that some file would change. The names go to standard output in file order, and
  // the two files that are already formatted are not listed.
  EXPECT_EQ(4, r.code) << r.err;
  EXPECT_EQ("t/b.pas\nt/c/d.dpr\n", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(Program, Slurp(dir / "t/b.pas"));
  EXPECT_EQ(old, fs::last_write_time(dir / "t/b.pas"));

  // An error takes precedence over the files to change.
  const Result withError = RunQuorlin({"--check", "t", "gone.pas"}, dir);
  // The missing file turns the 4 into 1, but the list of files to change is still printed in full.
  EXPECT_EQ(1, withError.code);
  EXPECT_EQ("t/b.pas\nt/c/d.dpr\n", withError.out);
  EXPECT_EQ(1u, Lines(withError.err));

  const Result formatted = RunQuorlin({"--check", "t/a.pas", "t/e.lpr"}, dir);
  EXPECT_EQ(0, formatted.code);
  EXPECT_EQ("", formatted.out);

  // From standard input only the status tells.
  const Result changes = RunQuorlin({"--check", "-i-"}, dir, {Program});
  EXPECT_EQ(4, changes.code);
  EXPECT_EQ("", changes.out);
  EXPECT_EQ("", changes.err);
  const Result same = RunQuorlin({"--check", "-i-"}, dir, {Formatted});
  EXPECT_EQ(0, same.code);
  EXPECT_EQ("", same.out);

  // Formatting with other choices is another question.
  const Result upper = RunQuorlin({"--check", "-k2", "t/a.pas"}, dir);
  // Formatted already is what -k2 produces, so nothing would change; -k3 leads to another text,
  // and the same file is then reported.
  EXPECT_EQ(0, upper.code);
  const Result lower = RunQuorlin({"--check", "-k3", "t/a.pas"}, dir);
  EXPECT_EQ(4, lower.code);
  EXPECT_EQ("t/a.pas\n", lower.out);
}

TEST_F(FileForm, FilesCannotBeCombinedWithInputOrOutput) {
  Spit(dir / "b.pas", Program);
  // The cases mix the order of the arguments, streams with files, a name after "--" and an -i
  // without a value. Their first arguments all differ, so args[0] is enough to tell which case
  // failed.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-ia.pas", "b.pas"}, {"b.pas", "-oa.pas"}, {"-i-", "b.pas"}, {"-o-", "--", "b.pas"}, {"-i", "b.pas"}}) {
    const Result r = RunQuorlin(args, dir, {Program});
    EXPECT_EQ(2, r.code) << args[0];
    EXPECT_EQ("", r.out) << args[0];
    EXPECT_NE(std::string::npos, r.err.find("Sintassi:")) << args[0];
    EXPECT_EQ(Program, Slurp(dir / "b.pas")) << args[0];
  }
}

// With an assembler dictionary that knows no instruction, the layout joins
// the two instructions of this source on one line: the check refuses to
// write that.
TEST_F(FileForm, SafetyCheckRefusesATextWhoseTokensChanged) {
  Spit(dir / "BASM.WRD", "");
  const std::string source = "begin\r\n  asm\r\n    mov ax, 1\r\n    int 21h\r\n  end;\r\nend.";
  Spit(dir / "a.pas", source);
  const Result r = RunQuorlin({"a.pas"}, dir);
  EXPECT_EQ(1, r.code);
  EXPECT_EQ(source, Slurp(dir / "a.pas"));
  EXPECT_EQ(0u, r.err.find("a.pas: il controllo dei simboli ha fermato la scrittura")) << r.err;
  // The line names the tokens that part on each side.
  EXPECT_NE(std::string::npos, r.err.find("alla riga 4 (riga 2 del risultato): una fine riga diventa \"Int\"\n"))
      << r.err;
  EXPECT_EQ(1u, Lines(r.err));

  const Result check = RunQuorlin({"--check", "a.pas"}, dir);
  EXPECT_EQ(1, check.code);
  EXPECT_EQ("", check.out);

  const Result streams = RunQuorlin({"-i-", "-o-"}, dir, {source});
  EXPECT_EQ(1, streams.code);
  EXPECT_EQ(source, streams.out);
  EXPECT_EQ(0u, streams.err.find("standard input: il controllo dei simboli")) << streams.err;

  // --no-verify writes what the layout made of it.
  const Result unchecked = RunQuorlin({"--no-verify", "a.pas"}, dir);
  EXPECT_EQ(0, unchecked.code) << unchecked.err;
  EXPECT_NE(std::string::npos, Slurp(dir / "a.pas").find("Mov Ax, 1 Int 21h"));
}

TEST_F(FileForm, MissingDictionaryIsOneLineAndNoFileIsTouched) {
  Spit(dir / "a.pas", Program);
  const Result r = RunQuorlin({"-d", "a.pas", "--jobs=1"}, dir);
  EXPECT_EQ(0, r.code) << r.err;  // -d brings the shipped names
  // The run above was free to format the file, so the raw text is put back; otherwise the last
  // comparison could not show that the failed run left it alone.
  Spit(dir / "a.pas", Program);
  Spit(dir / "TPASCAL7.WRD", "");
  ::chmod((dir / "TPASCAL7.WRD").c_str(), 0);
  // b.pas does not exist, yet the dictionary's line is the only message expected: the dictionary
  // has to fail before any file is looked at.
  const Result missing = RunQuorlin({"a.pas", "b.pas"}, dir, Unprivileged());
  EXPECT_EQ(1, missing.code);
  EXPECT_EQ("TPASCAL7.WRD: il dizionario delle parole riservate di Turbo Pascal non pu\xC3\xB2 essere aperto\n",
            missing.err);
  EXPECT_EQ(Program, Slurp(dir / "a.pas"));
}

TEST_F(FileForm, TenThousandFiles) {
  // Spreads the files over ten directories of 1000 each; the number in the name keeps them
  // distinct.
  for (int i = 0; i < 10000; ++i) Spit(dir / ("d" + std::to_string(i % 10)) / ("f" + std::to_string(i) + ".pas"), Program);
  const Result r = RunQuorlin({"."}, dir);
  // Only the first 1000 characters are shown, since thousands of failures could otherwise fill the
  // test log.
  EXPECT_EQ(0, r.code) << r.err.substr(0, 1000);
  EXPECT_EQ("", r.err.substr(0, 1000));
  size_t formatted = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) formatted += Slurp(e.path()) == Formatted;
  EXPECT_EQ(10000u, formatted);
}

TEST_F(FileForm, ProgressAndSummaryOnATerminalOnly) {
  Spit(dir / "s/a.pas", Program);
  Spit(dir / "s/b.pas", Formatted);
  Spit(dir / "s/c.pas", Program);
  const Result r = RunQuorlin({"s", "gone.pas"}, dir, OnTerminal());
  EXPECT_EQ(1, r.code);
  // The counter is drawn over itself, the error line and the summary stay.
  EXPECT_NE(std::string::npos, r.err.find("/4 file")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("gone.pas: file o cartella inesistente\r\n")) << r.err;
  // a.pas and c.pas change, b.pas is already formatted and gone.pas is the error: 4 files, 2
  // changed, 1 error.
  EXPECT_NE(std::string::npos, r.err.find("4 file, 2 modificati, 1 errore\r\n")) << r.err;

  // Gives the second run something to change, so its silence comes from the missing terminal and
  // not from a lack of work.
  Spit(dir / "s/a.pas", Program);
  const Result plain = RunQuorlin({"s"}, dir);
  EXPECT_EQ(0, plain.code);
  EXPECT_EQ("", plain.err);
}

// SIGTERM in the middle of a parallel run: every file is either as it was
// or completely formatted, and no temporary file stays behind.
TEST_F(FileForm, SigtermLeavesEveryFileWholeAndNoTemporary) {
  const std::vector<std::string> sources = {
      Slurp(QUORLIN_SOURCE_DIR "/examples/demo.pas"), Slurp(QUORLIN_SOURCE_DIR "/tests/golden/unit_example.pas"),
      Slurp(QUORLIN_SOURCE_DIR "/tests/golden/asm_example.pas"), Program};
  std::vector<std::string> formatted;
  for (const std::string& s : sources) {
    ASSERT_FALSE(s.empty());
    formatted.push_back(InPlace(s));
  }
  constexpr int Files = 3000;
  std::vector<fs::path> paths;
  for (int i = 0; i < Files; ++i) {
    paths.push_back(dir / "tree" / ("d" + std::to_string(i / 100)) / ("f" + std::to_string(1000 + i) + ".pas"));
    Spit(paths.back(), sources[i % sources.size()]);
  }
  const std::set<std::string> before = Names();

  int in[2], out[2], err[2];
  ASSERT_EQ(0, ::pipe(in));
  ASSERT_EQ(0, ::pipe(out));
  ASSERT_EQ(0, ::pipe(err));
  const pid_t pid = StartQuorlin({"--jobs=4", "tree"}, dir, {}, in, out, err);
  for (int fd : {in[0], in[1], out[1], err[1]}) ::close(fd);
  // The first file in order is among the first done: once it changed, the
  // run is under way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Slurp(paths[0]) == sources[0] && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ::kill(pid, SIGTERM);
  EXPECT_EQ(128 + SIGTERM, WaitStatus(pid));
  Drain(out[0]);
  Drain(err[0]);

  size_t done = 0, untouched = 0;
  for (int i = 0; i < Files; ++i) {
    const std::string text = Slurp(paths[i]);
    const size_t k = i % sources.size();
    if (text == formatted[k]) {
      ++done;
    } else {
      EXPECT_EQ(sources[k], text) << paths[i];
      ++untouched;
    }
  }
  EXPECT_GT(done, 0u);
  EXPECT_GT(untouched, 0u);  // the signal came while there was work left
  EXPECT_EQ(before, Names());
}

}  // namespace
