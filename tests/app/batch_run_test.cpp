// The real binary in scripts' conditions: no terminal, exit codes, messages on
// standard error, files left as they must be.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using namespace quorlin::testing;

class BatchRun : public ::testing::Test {
 protected:
  // Declared before dir, which is initialised from it. The directory is also where the program is
  // started, so the bare file names in the options resolve there.
  TempDir temp{0755};
  const fs::path dir = temp.Path();
};

// The source has no line end at all, so those in the results are the program's choice: CR LF when
// -i and -o name the files, LF when the file is formatted in place.
const std::string Program = "program p; begin x:=1 end.";
const std::string Formatted = "PROGRAM\r\n  P;\r\n\r\nBEGIN\r\n  X := 1\r\nEND.";
// In place, the source's own line ends: LF where it has none.
const std::string InPlace = "PROGRAM\n  P;\n\nBEGIN\n  X := 1\nEND.";

// The directory holds no dictionary, so a silent run with the right output also shows that the
// dictionaries were found elsewhere.
TEST_F(BatchRun, FormatsSilentlyAndFindsDictionariesBesideTheProgram) {
  Spit(dir / "p.pas", Program);
  const Result r = RunQuorlin({"-ip.pas", "-oOut.pas"}, dir);
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(Formatted, Slurp(dir / "Out.pas"));
}

TEST_F(BatchRun, CommentsKeptOnlyWhileTheLastCOptionSaysPlus) {
  Spit(dir / "p.pas", "program p; { why }\nbegin x:=1 end.");
  const std::string kept = "PROGRAM\r\n  P; { why }\r\n\r\nBEGIN\r\n  X := 1\r\nEND.";
  const struct {
    std::vector<std::string> options;
    // A reference, which holds because kept and Formatted both outlive the table.
    const std::string& output;
  } cases[] = {
      {{"-c+"}, kept},
      {{"/C+"}, kept},
      {{"-c+", "-c-"}, Formatted},
      {{"-c+", "-c"}, Formatted},
      {{"-c+", "-d"}, Formatted},  // the saved choice: drop
      {{"-d", "-c+"}, kept},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-ip.pas", "-oOut.pas"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = RunQuorlin(args, dir);
    // Out.pas stays from one case to the next, and several neighbours expect the same text.
    // Without this check a run that failed before writing would pass on its predecessor's output.
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(c.output, Slurp(dir / "Out.pas")) << c.options.back();
  }
}

TEST_F(BatchRun, BadOptionShowsUsageOnStandardErrorAndFormatsNothing) {
  // This is the input of the default job. A program that skipped the bad option would format it
  // into OUTPUT.PAS, which is why the absence of that file means something below.
  Spit(dir / "INPUT.PAS", Program);
  for (const char* bad : {"-x", "-", "-k5", "-s2x"}) {
    const Result r = RunQuorlin({bad}, dir);
    EXPECT_EQ(2, r.code) << bad;
    EXPECT_NE(std::string::npos, r.err.find("Quorlin 1.0")) << bad;
    EXPECT_NE(std::string::npos, r.err.find("Sintassi:")) << bad;
    EXPECT_EQ("", r.out) << bad;
    EXPECT_FALSE(fs::exists(dir / "OUTPUT.PAS")) << bad;
  }
}

// A parameter that reads as an option passing over part of it, beside a
// file of that very name, is refused in one line that points to "--";
// without the file it keeps its reading (-dash.pas is -d: the default job).
TEST_F(BatchRun, AnOptionThatIsAlsoAFileNameIsRefused) {
  // The bytes E2 80 AE are one invisible direction mark in UTF-8. Read as code page 437 they are
  // three glyphs, which the expected message holds in UTF-8 again: CE 93, C3 87 and C2 AB.
  const std::string rlo = "\xE2\x80\xAE";  // shown as its bytes' glyphs
  const struct {
    std::vector<std::string> args;
    std::string file, line;
    bool defaultJob;  // without the file: INPUT.PAS into OUTPUT.PAS, else a.pas in place
  } cases[] = {
      {{"-dash.pas"}, "-dash.pas", "-dash.pas: letto come l'opzione -d", true},
      {{"-k2.pas", "a.pas"}, "-k2.pas", "-k2.pas: letto come l'opzione -k2", false},
      {{"-s4", "-V3x"}, "-V3x", "-V3x: letto come l'opzione -V3", true},
      {{"a.pas", "-pascal.pas"}, "-pascal.pas", "-pascal.pas: letto come l'opzione -p", false},
      {{"-c" + rlo + "sap.pas"}, "-c" + rlo + "sap.pas", "-c\xCE\x93\xC3\x87\xC2\xABsap.pas: letto come l'opzione -c",
       true},
  };
  for (const auto& c : cases) {
    // The name as the message prints it, up to the first colon: "-k2.pas" for the second case. It
    // differs from c.file only where the name holds the direction mark.
    const std::string shown = c.line.substr(0, c.line.find(':'));
    // All three files are written anew for each case, because the runs further down format some of
    // them in place.
    Spit(dir / "INPUT.PAS", Program);
    Spit(dir / "a.pas", Program);
    Spit(dir / c.file, Program);
    const Result r = RunQuorlin(c.args, dir);
    EXPECT_EQ(2, r.code) << shown;
    EXPECT_EQ(c.line + ", ma esiste un file con questo nome; per formattarlo: quorlin -- " + shown + "\n", r.err);
    EXPECT_EQ("", r.out) << shown;
    EXPECT_EQ(Program, Slurp(dir / c.file)) << shown;
    EXPECT_EQ(Program, Slurp(dir / "a.pas")) << shown;
    EXPECT_FALSE(fs::exists(dir / "OUTPUT.PAS")) << shown;

    // After "--" the same name is a file, so it is formatted in place and gets LF line ends.
    const Result named = RunQuorlin({"--", c.file}, dir);
    EXPECT_EQ(0, named.code) << shown << named.err;
    EXPECT_EQ(InPlace, Slurp(dir / c.file)) << shown;

    // Without the file, the reading of old.
    fs::remove(dir / c.file);
    const Result read = RunQuorlin(c.args, dir);
    EXPECT_EQ(0, read.code) << shown << read.err;
    // Exactly one of the two jobs must have run. With -dash.pas the default job makes OUTPUT.PAS
    // and leaves a.pas alone; with -k2.pas the option applies to a.pas, which changes, and no
    // OUTPUT.PAS appears.
    EXPECT_EQ(c.defaultJob, fs::exists(dir / "OUTPUT.PAS")) << shown;
    EXPECT_EQ(c.defaultJob ? Program : InPlace, Slurp(dir / "a.pas")) << shown;
    // The next case expects no OUTPUT.PAS after its refusal. Removing a file that was not made is
    // no error.
    fs::remove(dir / "OUTPUT.PAS");
  }
}

TEST_F(BatchRun, HelpAndVersionGoToStandardOutput) {
  // The unknown option after --help must not turn the request into a usage error.
  const Result help = RunQuorlin({"--help", "-x"}, dir);
  EXPECT_EQ(0, help.code);
  EXPECT_EQ("", help.err);
  EXPECT_EQ(0u, help.out.find("Quorlin 1.0"));
  EXPECT_NE(std::string::npos, help.out.find("\nAltre forme:\n"));
  EXPECT_NE(std::string::npos, help.out.find("ogni parametro \xC3\xA8 un file"));  // UTF-8 on the way out

  const Result version = RunQuorlin({"--version"}, dir);
  EXPECT_EQ(0, version.code);
  EXPECT_EQ("", version.err);
  EXPECT_EQ(0u, version.out.find("quorlin 1.0 (build "));
  EXPECT_EQ(1, std::count(version.out.begin(), version.out.end(), '\n'));
  EXPECT_FALSE(fs::exists(dir / "OUTPUT.PAS"));
}

// A bad parameter is first one line naming it and what is wrong, then the
// usage text, which ends by pointing to --help; nothing is formatted.
TEST_F(BatchRun, AUsageErrorNamesTheParameterFirst) {
  // Both kinds of job have their input ready: INPUT.PAS for the default one and d.pas for
  // formatting in place. That neither leaves a trace shows that the parameters are refused before
  // any work starts.
  Spit(dir / "INPUT.PAS", Program);
  Spit(dir / "d.pas", Program);
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--frobnicate"}, "--frobnicate: opzione sconosciuta"},
      {{"--HELP"}, "--HELP: opzione sconosciuta"},
      {{"---"}, "---: opzione sconosciuta"},
      {{"--jobs=0"}, "--jobs=0: serve un numero da 1 a 64"},
      {{"--jobs=65", "d.pas"}, "--jobs=65: serve un numero da 1 a 64"},
      {{"--jobs=abc", "d.pas"}, "--jobs=abc: serve un numero da 1 a 64"},
      {{"--jobs"}, "--jobs: manca il valore dopo \"=\""},
      {{"--eol=cr", "d.pas"}, "--eol=cr: serve auto, lf o crlf (--eol=lf)"},
      {{"-x"}, "-x: opzione sconosciuta"},
      {{"-k9"}, "-k9: serve una cifra da 1 a 4, attaccata alla lettera"},
      {{"-sabc"}, "-sabc: serve un numero, attaccato alla lettera (-s4, -s$10)"},
      {{"-i", "d.pas"}, "-i: manca il nome del file, attaccato alla lettera (-iNOME.PAS)"},
      {{"-i", "-o-"}, "-i: manca il nome del file, attaccato alla lettera (-iNOME.PAS, o -i- per lo standard input)"},
      {{"-id.pas", "d.pas"}, "-i e -o non vanno insieme a file da formattare sul posto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Result r = RunQuorlin(c.args, dir);
    EXPECT_EQ(2, r.code);
    // Position 0 means that the error begins with this line; the usage heading has to follow
    // directly.
    EXPECT_EQ(0u, r.err.find(c.line + "\nQuorlin 1.0 - formattatore di sorgenti Turbo Pascal\n")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("Sintassi:"));
    EXPECT_TRUE(r.err.ends_with(": quorlin --help\n")) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("Altre forme:"));
    EXPECT_EQ("", r.out);
    EXPECT_FALSE(fs::exists(dir / "OUTPUT.PAS"));
    EXPECT_EQ(Program, Slurp(dir / "d.pas"));
  }
}

TEST_F(BatchRun, MissingInputIsReportedAndTheOldOutputKept) {
  // No -o is given, so OUTPUT.PAS is the target. The missing input has to be noticed before the
  // old contents are touched.
  Spit(dir / "OUTPUT.PAS", "old");
  const Result r = RunQuorlin({"-imissing.pas"}, dir);
  EXPECT_EQ(1, r.code);
  // UTF-8 on the way out: "è" is C3 A8.
  EXPECT_NE(std::string::npos, r.err.find("Probabilmente il file specificato non esiste oppure \xC3\xA8 di"));
  EXPECT_EQ("old", Slurp(dir / "OUTPUT.PAS"));
}

TEST_F(BatchRun, MissingDictionaryIsErrorOne) {
  Spit(dir / "INPUT.PAS", Program);
  const Result r = RunQuorlin({"-d", "-iINPUT.PAS"}, dir);
  EXPECT_EQ(0, r.code) << r.err;  // the saved names are the shipped ones
  // The lone copy below would find an installed dictionary and succeed, so on such a machine the
  // second half proves nothing.
  if (fs::exists(fs::path(QUORLIN_DATA_DIR_FOR_TESTS) / "TPASCAL7.WRD")) GTEST_SKIP() << "installed copy found";
  const std::string copy = (dir / "quorlin").string();
  fs::copy_file(QUORLIN_BINARY, copy);  // no dictionaries beside this copy
  RunOptions alone;
  alone.binary = copy.c_str();
  const Result lone = RunQuorlin({"-iINPUT.PAS"}, dir, alone);
  EXPECT_EQ(1, lone.code);
  EXPECT_NE(std::string::npos, lone.err.find("Turbo Pascal."));
}

// A dictionary line longer than an entry (25 characters) is a dictionary
// error in every form, naming the file and the line; one of gigabytes too,
// without the memory to hold it. Nothing is written.
TEST_F(BatchRun, ADictionaryLineTooLongIsADictionaryErrorInEveryForm) {
  // The two sides of the limit: 25 characters load, 26 are refused.
  const std::string w25 = "Abcdefghijklmnopqrstuvwxy", w26 = w25 + "z";
  const std::string tooLong = " \xC3\xA8 troppo lunga (pi\xC3\xB9 di 25 caratteri)";  // UTF-8 on the way out
  const std::string pascal = "Errore caricando il dizionario delle parole riservate di\nTurbo Pascal.\n";
  const std::string assembler =
      "Errore caricando il dizionario delle parole riservate di\n\"Turbo Pascal built-in assembler\".\n";
  const struct {
    const char* file;  // put in the working directory, found before the shipped one
    std::string bytes;
    bool sparse;        // the bytes, then NUL bytes up to three gigabytes
    std::string classic, oneLine;  // standard error; empty: the file loads
  } dictionaries[] = {
      {"TPASCAL7.WRD", "And\r\nBegin\r\n" + w25 + "\r\n", false, "", ""},
      {"TPASCAL7.WRD", "And\r\nBegin\r\n" + w26 + "\r\nEnd\r\n", false,
       pascal + "La riga 3" + tooLong + " in:\nTPASCAL7.WRD\n", "TPASCAL7.WRD: la riga 3" + tooLong + "\n"},
      {"BASM.WRD", w26, false, assembler + "La riga 1" + tooLong + " in:\nBASM.WRD\n",
       "BASM.WRD: la riga 1" + tooLong + "\n"},
      {"TPASCAL7.WRD", "Begin\r\n", true, pascal + "La riga 2" + tooLong + " in:\nTPASCAL7.WRD\n",
       "TPASCAL7.WRD: la riga 2" + tooLong + "\n"},
  };
  const struct {
    std::vector<std::string> args;
    bool classic;
  } forms[] = {
      {{"-ip.pas", "-oout.pas"}, true},
      {{"p.pas"}, false},
      {{"--check", "p.pas"}, false},
      {{"-i-", "-o-"}, false},
  };
  RunOptions limited;
  limited.input = Program;
  limited.addressSpace = 1u << 30;
  for (const auto& d : dictionaries) {
    Spit(dir / d.file, d.bytes);
    // Growing the file writes no data, so where the file system keeps holes the three gigabytes
    // take almost no disk space.
    if (d.sparse) fs::resize_file(dir / d.file, 3ull << 30);
    for (const auto& f : forms) {
      // The form that formats in place changes p.pas when the dictionary loads, and the first form
      // leaves out.pas, so both are reset before each run.
      Spit(dir / "p.pas", Program);
      fs::remove(dir / "out.pas");
      const Result r = RunQuorlin(f.args, dir, limited);
      const std::string& err = f.classic ? d.classic : d.oneLine;
      const std::string what = std::string(d.file) + " " + f.args[0];
      EXPECT_EQ(err, r.err) << what;
      if (err.empty()) {
        // Where the dictionary loads, --check answers 4 because p.pas is not in its formatted
        // form; the other forms end with 0.
        EXPECT_EQ(f.args[0] == "--check" ? 4 : 0, r.code) << what;
        continue;
      }
      EXPECT_EQ(1, r.code) << what;
      // A filter gives its source back unchanged.
      const bool filter = std::find(f.args.begin(), f.args.end(), "-o-") != f.args.end();
      EXPECT_EQ(filter ? Program : "", r.out) << what;
      EXPECT_EQ(Program, Slurp(dir / "p.pas")) << what;
      EXPECT_FALSE(fs::exists(dir / "out.pas")) << what;
    }
    // Otherwise the next case would still find this dictionary first, and a bad one would spoil
    // its result.
    fs::remove(dir / d.file);
  }
}

TEST_F(BatchRun, SameFileInAndOutIsFormattedInPlace) {
  Spit(dir / "x.pas", Program);
  ::chmod((dir / "x.pas").c_str(), 0640);
  // The two names are spelt differently, so comparing them as text would not show that they are
  // one file. The result has CR LF, as in any run with -i and -o.
  const Result r = RunQuorlin({"-ix.pas", "-o./x.pas"}, dir);
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ(Formatted, Slurp(dir / "x.pas"));
  struct stat st {};
  ::stat((dir / "x.pas").c_str(), &st);
  // The permissions set above have to survive, even if the file was replaced by a new one.
  EXPECT_EQ(0640u, st.st_mode & 0777);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(1u, files);  // no temporary left behind
}

TEST_F(BatchRun, SameFileStaysUntouchedWhenTheRunFails) {
  // 600 * 1024 is 614400 bytes, well over what the program accepts, so the run fails after the
  // shared input and output has been named.
  const std::string big(600 * 1024, 'x');
  Spit(dir / "x.pas", big);
  const Result r = RunQuorlin({"-ix.pas", "-ox.pas"}, dir);
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.err.find("troppo grosso"));
  EXPECT_EQ(big, Slurp(dir / "x.pas"));
}

TEST_F(BatchRun, TooLargeInputMakesNoOutput) {
  // 512 * 1024 + 1 bytes. Blanks alone would format to very little, so it is the size of the input
  // that is refused, not that of the result.
  Spit(dir / "big.pas", std::string(524289, ' '));
  const Result r = RunQuorlin({"-ibig.pas", "-obig.out"}, dir);
  EXPECT_EQ(1, r.code);
  EXPECT_FALSE(fs::exists(dir / "big.out"));
}

TEST_F(BatchRun, AnInputOverTheLimitKeepsAnExistingOutput) {
  Spit(dir / "big.pas", std::string(524289, ' '));
  Spit(dir / "o.pas", "old\n");
  const Result r = RunQuorlin({"-ibig.pas", "-oo.pas"}, dir);
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.err.find("troppo grosso"));
  EXPECT_EQ("old\n", Slurp(dir / "o.pas"));
}

TEST_F(BatchRun, PipesFifosAndDevicesNeverWait) {
  Spit(dir / "p.pas", Program);
  // Nobody holds the other end of this FIFO. A plain blocking open of it would wait for ever, for
  // reading as for writing.
  ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0600));
  const std::string outputError = "Errore registrando il file di output.";
  struct Case {
    std::vector<std::string> args;
    std::string input;  // standard input
    int code;
    std::string message;  // found on standard error
    std::string out;      // standard output
    std::string file;     // out.pas afterwards
  };
  // An input FIFO without a writer counts as an empty source, and an output FIFO without a reader
  // as an output error. /dev/zero never ends, so it is refused only if reading stops at the size
  // limit.
  const std::vector<Case> cases = {
      {{"-ififo", "-oout.pas"}, "", 0, "", "", ""},
      {{"-ip.pas", "-ofifo"}, "", 1, outputError, "", "old"},
      {{"-ififo", "-ofifo"}, "", 1, outputError, "", "old"},
      {{"-i/dev/zero", "-oout.pas"}, "", 1, "troppo grosso", "", "old"},
      {{"-i/dev/stdin", "-oout.pas"}, Program, 0, "", "", Formatted},
      {{"-ip.pas", "-o/dev/stdout"}, "", 0, "", Formatted, "old"},
  };
  for (const auto& c : cases) {
    const std::string shown = c.args[0] + " " + c.args[1];
    // Cases that fail or write elsewhere must leave this text; those that write out.pas must
    // replace it completely.
    Spit(dir / "out.pas", "old");
    const auto start = std::chrono::steady_clock::now();
    const Result r = RunQuorlin(c.args, dir, {c.input});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << shown;
    EXPECT_EQ(c.code, r.code) << shown;
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << shown << ": " << r.err;
    EXPECT_EQ(c.out, r.out) << shown;
    EXPECT_EQ(c.file, Slurp(dir / "out.pas")) << shown;
  }
}

TEST_F(BatchRun, TheSameDeviceAsInputAndOutputStaysADevice) {
  // Character device 1, 3 is Linux's null device. Making one takes privileges that many test runs
  // lack, hence the skip.
  if (::mknod((dir / "mynull").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no device can be made here";
  const Result r = RunQuorlin({"-i./mynull", "-o./mynull"}, dir);
  EXPECT_EQ(0, r.code) << r.err;
  struct stat st {};
  // Replacing the output through a temporary file and a rename would turn the device into a
  // regular file. lstat looks at the name itself, so a link put in its place would fail too.
  ASSERT_EQ(0, ::lstat((dir / "mynull").c_str(), &st));
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Serves twice: its first true tells that an in-place run is under way, and after the run it must
// be false. A directory that cannot be opened counts as holding none.
bool HoldsATemporaryFile(const fs::path& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (const dirent* e = ::readdir(d))
    if (std::string_view(e->d_name).starts_with(".quorlin-")) found = true;
  ::closedir(d);
  return found;
}

// A signal that ends the program while it formats in place leaves the file
// as it was (or formatted) and no temporary file beside it.
TEST_F(BatchRun, AnEndingSignalDuringAnInPlaceRunLeavesNothingBehind) {
  std::string source;
  while (source.size() < 500000) source += "procedure p; begin if a then b:=1 else begin c; d end end;\n";
  // What a run that finished before the signal leaves.
  Spit(dir / "whole.pas", source);
  // The source is just over 500000 bytes: long enough to give the signal a chance of arriving
  // during the run, yet below the size refused in the tests above.
  ASSERT_EQ(0, RunQuorlin({"-iwhole.pas", "-oformatted.pas"}, dir).code);
  const std::string formatted = Slurp(dir / "formatted.pas");
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    bool caught = false;
    // The run may end before the signal reaches it, which proves nothing, so each signal gets up
    // to five attempts, every one from a fresh source.
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
      Spit(dir / "x.pas", source);
      const pid_t pid = ::fork();
      // The alarm outlives execl, so a run that hangs is ended after ten seconds and the parent's
      // last waitpid returns. The child leaves with _exit when something fails, so that it never
      // runs the test program's own clean-up.
      if (pid == 0) {
        ::alarm(10);
        // As a user's shell would start it, whatever this test inherited.
        for (int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) ::dup2(null, fd);
        if (::chdir(dir.c_str()) != 0) _exit(126);
        ::execl(QUORLIN_BINARY, QUORLIN_BINARY, "-ix.pas", "-ox.pas", static_cast<char*>(nullptr));
        _exit(127);
      }
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      // The temporary file marks the moment worth interrupting. The loop also stops when the child
      // has already ended, or after five seconds.
      while (!HoldsATemporaryFile(dir) && std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
      }
      ::kill(pid, signal);
      // If the loop above has already collected the child, waitpid fails and leaves this 0. That
      // reads as a normal exit, so the attempt does not count as caught.
      int status = 0;
      ::waitpid(pid, &status, 0);
      // The program has to die of the signal itself, as a shell expects; turning it into an exit
      // code would not count.
      caught = WIFSIGNALED(status) && WTERMSIG(status) == signal;
      EXPECT_FALSE(HoldsATemporaryFile(dir)) << "signal " << signal;
      const std::string now = Slurp(dir / "x.pas");
      // Either complete text is right, since the signal may fall before or after the replacement.
      // A mixture or a shortened file is not.
      EXPECT_TRUE(now == source || now == formatted) << "signal " << signal << ": " << now.size() << " bytes";
    }
    EXPECT_TRUE(caught) << "the run always ended before signal " << signal;
  }
}

TEST_F(BatchRun, RefusedWriteIsFatalWithOneLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP();
  std::string text;
  // 20000 lines of 8 bytes make 160000 bytes of source.
  for (int i = 0; i < 20000; ++i) text += "x := 1;\n";
  Spit(dir / "p.pas", text);
  const Result r = RunQuorlin({"-ip.pas", "-o/dev/full"}, dir);
  // On Linux /dev/full accepts the open and refuses each write for lack of space. A write that
  // fails gives 3, apart from the 1 of an output that cannot be used from the start.
  EXPECT_EQ(3, r.code);
  EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("/dev/full"));
}

// A reader of the output that goes away, as `quorlin ... | head -c1`: the
// write is refused like any other, whichever form wrote it.
TEST_F(BatchRun, AClosedOutputPipeIsAFatalWriteError) {
  std::string source;
  while (source.size() < 300000) source += "procedure p; begin if a then b:=1 else begin c; d end end;\n";
  // Far more than a Linux pipe holds by default, 64 KiB, so the program is still writing when its
  // reader has gone.
  Spit(dir / "p.pas", source);
  RunOptions headC1;
  headC1.stdoutReadOnce = true;
  for (const char* output : {"-o/dev/stdout", "-o-"}) {
    const Result r = RunQuorlin({"-ip.pas", output}, dir, headC1);
    // The code and the message must come from the program, so SIGPIPE may not end it before it has
    // reported the failed write.
    EXPECT_EQ(3, r.code) << output;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << output << ": " << r.err;
    EXPECT_NE(std::string::npos, r.err.find("errore fatale: Scrittura non riuscita")) << output << ": " << r.err;
  }
}

TEST_F(BatchRun, WithoutParametersAndWithoutATerminalTheMouseMessageShows) {
  const Result r = RunQuorlin({}, dir);
  // The message is on standard output and the code is 0, unlike the errors of the runs with
  // parameters.
  EXPECT_EQ(0, r.code);
  EXPECT_EQ(0u, r.out.find("Errore critico: \n\nIl programma non riconosce il tuo mouse.\n"));
}

TEST_F(BatchRun, DirectoryAsInputIsErrorThree) {
  fs::create_directories(dir / "sub");
  const Result r = RunQuorlin({"-isub"}, dir);
  // The exit code is the same as for a missing input; only the text tells the two apart.
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.err.find("da riordinare."));
}

}  // namespace
