// The real binary in scripts' conditions: no terminal, exit codes, messages on
// standard error, files left as they must be.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  int code = -1;
  std::string out, err;
};

std::string Drain(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return s;
}

Result RunQuorlin(const std::vector<std::string>& args, const fs::path& cwd, const char* binary = QUORLIN_BINARY) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    if (::chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(binary, argv.data());
    _exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Result r;
  r.err = Drain(err[0]);
  r.out = Drain(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void Spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quorlin-batch-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    ::chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
  }
  fs::path dir;
};

const std::string Program = "program p; begin x:=1 end.";
const std::string Formatted = "PROGRAM\r\n  P;\r\n\r\nBEGIN\r\n  X := 1\r\nEND.";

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
    EXPECT_EQ(0, r.code) << r.err;
    EXPECT_EQ(c.output, Slurp(dir / "Out.pas")) << c.options.back();
  }
}

TEST_F(BatchRun, BadOptionShowsUsageOnStandardErrorAndFormatsNothing) {
  Spit(dir / "INPUT.PAS", Program);
  for (const char* bad : {"-x", "x.pas", "-", "-k5", "-s2x"}) {
    const Result r = RunQuorlin({bad}, dir);
    EXPECT_EQ(2, r.code) << bad;
    EXPECT_NE(std::string::npos, r.err.find("Quorlin 1.0")) << bad;
    EXPECT_NE(std::string::npos, r.err.find("Sintassi:")) << bad;
    EXPECT_EQ("", r.out) << bad;
    EXPECT_FALSE(fs::exists(dir / "OUTPUT.PAS")) << bad;
  }
}

TEST_F(BatchRun, MissingInputIsReportedAndTheOldOutputKept) {
  Spit(dir / "OUTPUT.PAS", "old");
  const Result r = RunQuorlin({"-imissing.pas"}, dir);
  EXPECT_EQ(1, r.code);
  // UTF-8 on the way out: "è" is C3 A8.
  EXPECT_NE(std::string::npos, r.err.find("Probabilmente il file specificato non esiste oppure \xC3\xA8 di"));
  EXPECT_EQ("old", Slurp(dir / "OUTPUT.PAS"));
}

TEST_F(BatchRun, MissingDictionaryIsErrorOne) {
  Spit(dir / "INPUT.PAS", Program);
  const Result r = RunQuorlin({"-d", "-iINPUT.PAS"}, dir, QUORLIN_BINARY);
  EXPECT_EQ(0, r.code) << r.err;  // the saved names are the shipped ones
  if (fs::exists(fs::path(QUORLIN_DATA_DIR_FOR_TESTS) / "TPASCAL7.WRD")) GTEST_SKIP() << "installed copy found";
  const std::string copy = (dir / "quorlin").string();
  fs::copy_file(QUORLIN_BINARY, copy);  // no dictionaries beside this copy
  const Result lone = RunQuorlin({"-iINPUT.PAS"}, dir, copy.c_str());
  EXPECT_EQ(1, lone.code);
  EXPECT_NE(std::string::npos, lone.err.find("Turbo Pascal."));
}

TEST_F(BatchRun, SameFileInAndOutIsFormattedInPlace) {
  Spit(dir / "x.pas", Program);
  ::chmod((dir / "x.pas").c_str(), 0640);
  const Result r = RunQuorlin({"-ix.pas", "-o./x.pas"}, dir);
  EXPECT_EQ(0, r.code) << r.err;
  EXPECT_EQ(Formatted, Slurp(dir / "x.pas"));
  struct stat st {};
  ::stat((dir / "x.pas").c_str(), &st);
  EXPECT_EQ(0640u, st.st_mode & 0777);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(1u, files);  // no temporary left behind
}

TEST_F(BatchRun, SameFileStaysUntouchedWhenTheRunFails) {
  const std::string big(600 * 1024, 'x');
  Spit(dir / "x.pas", big);
  const Result r = RunQuorlin({"-ix.pas", "-ox.pas"}, dir);
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.err.find("troppo grosso"));
  EXPECT_EQ(big, Slurp(dir / "x.pas"));
}

TEST_F(BatchRun, TooLargeInputLeavesAnEmptyOutput) {
  Spit(dir / "big.pas", std::string(524289, ' '));
  const Result r = RunQuorlin({"-ibig.pas", "-obig.out"}, dir);
  EXPECT_EQ(1, r.code);
  EXPECT_TRUE(fs::exists(dir / "big.out"));
  EXPECT_EQ(0u, fs::file_size(dir / "big.out"));
}

TEST_F(BatchRun, RefusedWriteIsFatalWithOneLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP();
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "x := 1;\n";
  Spit(dir / "p.pas", text);
  const Result r = RunQuorlin({"-ip.pas", "-o/dev/full"}, dir);
  EXPECT_EQ(3, r.code);
  EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("/dev/full"));
}

TEST_F(BatchRun, WithoutParametersAndWithoutATerminalTheMouseMessageShows) {
  const Result r = RunQuorlin({}, dir);
  EXPECT_EQ(0, r.code);
  EXPECT_EQ(0u, r.out.find("Errore critico: \n\nIl programma non riconosce il tuo mouse.\n"));
}

TEST_F(BatchRun, DirectoryAsInputIsErrorThree) {
  fs::create_directories(dir / "sub");
  const Result r = RunQuorlin({"-isub"}, dir);
  EXPECT_EQ(1, r.code);
  EXPECT_NE(std::string::npos, r.err.find("da riordinare."));
}

}  // namespace
