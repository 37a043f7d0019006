// The progress line, seen on the real binary: a long extraction shows it on
// a terminal and keeps it off a pipe, and standard output and the files
// written stay the same either way. The run is made long for certain by its
// output: the dump goes into a FIFO that the test leaves unread for longer
// than the line waits before it appears.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

struct StalledRun {
  std::string out;
  std::string err;
  std::string dump;
};

// Reads `fd` to its end (a pseudo-terminal's end is an error once the other
// side has closed).
std::string ReadAll(int fd) {
  std::string text;
  char piece[4096];
  ssize_t count;
  while ((count = read(fd, piece, sizeof(piece))) > 0) text.append(piece, count);
  return text;
}

// Runs `morvane e -s -o dump a.sds` in `dir` with standard error on a
// pseudo-terminal or a pipe, and reads the dump only 1.5 s after its first
// bytes came.
StalledRun RunIntoStalledFifo(const TempDir& dir, bool terminal) {
  int errFds[2];
  if (terminal) {
    errFds[0] = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(errFds[0], 0);
    EXPECT_EQ(grantpt(errFds[0]), 0);
    EXPECT_EQ(unlockpt(errFds[0]), 0);
    errFds[1] = open(ptsname(errFds[0]), O_RDWR | O_NOCTTY);
  } else {
    EXPECT_EQ(pipe(errFds), 0);
  }
  EXPECT_GE(errFds[1], 0);
  std::string fifoPath = dir / "dump";
  EXPECT_EQ(mkfifo(fifoPath.c_str(), 0600), 0);
  int fifo = open(fifoPath.c_str(), O_RDONLY | O_NONBLOCK);
  EXPECT_GE(fifo, 0);

  std::string outPath = dir / "stdout";
  pid_t child = fork();
  if (child == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(errFds[1], 2);
    execl(MORVANE_BINARY, MORVANE_BINARY, "e", "-s", "-o", "dump", "a.sds",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errFds[1]);
  StalledRun run;
  std::thread drain([&] { run.err = ReadAll(errFds[0]); });

  // The first bytes tell that the tool has started copying; then the FIFO
  // stays full, and the tool blocked, for 1.5 s.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char piece[4096];
  while (run.dump.empty() && std::chrono::steady_clock::now() < deadline) {
    ssize_t count = read(fifo, piece, sizeof(piece));
    if (count > 0) {
      run.dump.append(piece, count);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  fcntl(fifo, F_SETFL, 0);
  run.dump += ReadAll(fifo);
  close(fifo);

  int status = 0;
  waitpid(child, &status, 0);
  drain.join();
  close(errFds[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  run.out = ReadFile(outPath);
  return run;
}

class ProgressLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One resource of 4 MiB: more than the FIFO holds, in several pieces.
    SdsFixture archive;
    archive.Type("XML");
    archive.Entry(0, RegistryVersion("XML"), RandomBytes(4 << 20, 7), "big.xml");
    WriteFile(dir_ / "a.sds", archive.Build());
    ToolResult plain = RunTool({"e", "-s", "-o", "plain.dump", "a.sds"}, dir_.path());
    ASSERT_EQ(plain.out, kBanner);
    plainDump_ = ReadFile(dir_ / "plain.dump");
  }
  TempDir dir_;
  std::string plainDump_;
};

TEST_F(ProgressLineTest, ALongRunShowsOneSelfUpdatingLineOnATerminalAndClearsIt) {
  int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) GTEST_SKIP() << "this machine gives no pseudo-terminal";
  close(probe);
  StalledRun run = RunIntoStalledFifo(dir_, true);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_TRUE(run.dump == plainDump_);
  // "\r  1.0 MiB, resource 1 of 1, 512.0 KiB/s\r", maybe redrawn, then
  // spaces over it: no line feed, nothing left on the screen.
  EXPECT_NE(run.err.find(" MiB, resource 1 of 1, "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
  ASSERT_EQ(run.err.substr(0, 3), "\r  ");
  size_t lastLine = run.err.rfind("\r", run.err.size() - 2);
  EXPECT_EQ(run.err.substr(lastLine), "\r" + std::string(run.err.size() - lastLine - 2, ' ') + "\r")
      << run.err;
}

TEST_F(ProgressLineTest, ALongRunIntoAPipeWritesNothingOnStandardError) {
  StalledRun run = RunIntoStalledFifo(dir_, false);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_TRUE(run.dump == plainDump_);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace morvane_test
