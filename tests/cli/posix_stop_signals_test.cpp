// Ctrl-C and kill on the real program: a signal ends a blocked prompt or
// open at once (the handlers restart nothing), Ctrl-C at the update's
// question means the update was not started, and a second signal ends the
// program even where the first could not. The program runs as a child, on
// the emulator on virtual time, on a pseudo-terminal or with a FIFO as its
// file; each signal is sent once the child is blocked in the call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace orv {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kPatience{30};

const std::string kOrventa = std::string(ORVENTA_BINARY_DIR) + "/orventa";

// A run of the program: its id and the descriptor its output comes from.
// A child the test leaves behind (an assertion failed) is killed.
struct Child {
  Child(pid_t p, int fd) : pid(p), output(fd) {}
  Child(Child&& other) noexcept : pid(other.pid), output(other.output) { other.pid = -1; }
  ~Child() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(output);
  }
  pid_t pid = -1;
  int output = -1;
};

[[noreturn]] void Exec(const std::vector<std::string>& args, const std::string& home) {
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(kOrventa.c_str(), argv.data());
  ::_exit(127);
}

// Standard input from /dev/null, standard output and error into one pipe.
Child SpawnWithPipe(const std::vector<std::string>& args, const std::string& home) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {-1, -1};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(pipe_fds[1], STDERR_FILENO);
    Exec(args, home);
  }
  ::close(pipe_fds[1]);
  return {pid, pipe_fds[0]};
}

// On a pseudo-terminal of its own, which is its controlling terminal.
Child SpawnOnTerminal(const std::vector<std::string>& args, const std::string& home) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) Exec(args, home);
  return {pid, master};
}

// Reads until `until` has come (or, when empty, until the end of the
// output). False when the patience runs out first.
bool ReadOutput(const Child& child, std::string& text, const std::string& until = {}) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (until.empty() || text.find(until) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{child.output, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(child.output, buffer, sizeof buffer);
    if (n <= 0) return until.empty();  // the end (a terminal says EIO)
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// True once the child sleeps inside system call `number`.
bool BlockedIn(pid_t pid, long number) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  const std::string proc = "/proc/" + std::to_string(pid);
  while (Clock::now() < deadline) {
    std::ifstream syscall(proc + "/syscall");
    long running = -1;
    syscall >> running;
    std::ifstream stat(proc + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t state = line.rfind(") ");
    if (running == number && state != std::string::npos && line[state + 2] == 'S') return true;
    sched_yield();
  }
  return false;
}

// True once no signal waits to be delivered to the child.
bool Delivered(pid_t pid) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    int pending = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
        pending += line.find_first_not_of("0\t ", 7) != std::string::npos ? 1 : 0;
      }
    }
    if (pending == 0) return true;
    sched_yield();
  }
  return false;
}

// Reads the rest of the output; gives the exit code, or -1 when a signal
// ended the child, or -2 when it did not end in time (it is killed then).
int Finish(Child& child, std::string& output) {
  const bool ended = ReadOutput(child, output);
  if (!ended) ::kill(child.pid, SIGKILL);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  ::close(child.output);
  child.pid = -1;
  if (!ended) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> OnTheEmulator(const testing::TempDir& dir,
                                       std::vector<std::string> command) {
  std::vector<std::string> args = {kOrventa,  "--simulate",        "default", "--simulate-clock",
                                   "virtual", "--start-directory", dir.path()};
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

TEST(StopSignalsOfTheProgram, CtrlCAtTheUpdateQuestionMeansNotStarted) {
  testing::TempDir dir;
  const std::string file = dir.File("V2105_2105.upd");
  testing::WriteBytes(file, "0000:00C0\n0001:0012\n0040:0034\n");
  Child child = SpawnOnTerminal(OnTheEmulator(dir, {"update", file}), dir.path());
  ASSERT_GT(child.pid, 0);
  std::string output;
  ASSERT_TRUE(ReadOutput(child, output, "Warning!: Start Update? [y/N] ")) << output;
  ASSERT_TRUE(BlockedIn(child.pid, SYS_read));
  ASSERT_EQ(::write(child.output, "\x03", 1), 1);  // the terminal's interrupt key
  EXPECT_EQ(Finish(child, output), 130) << output;
  EXPECT_NE(output.find("orventa: stopped by SIGINT. Done: "), std::string::npos) << output;
  EXPECT_NE(output.find("Not done: update: not started."), std::string::npos) << output;
  EXPECT_EQ(output.find("updated: "), std::string::npos) << output;
}

TEST(StopSignalsOfTheProgram, ASignalEndsTheWaitForAFifoGivenAsAFile) {
  struct Case {
    const char* command;
    std::vector<std::string> args;  // FIFO stands for the FIFO's path
  };
  const Case cases[] = {
      {"write", {"write", "FIFO"}},
      {"update", {"update", "FIFO"}},
      {"pack", {"pack", "FIFO", "--version", "2105"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    testing::TempDir dir;
    const std::string fifo = dir.File("nobody-writes.upd");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> command = c.args;
    for (std::string& arg : command) {
      if (arg == "FIFO") arg = fifo;
    }
    Child child = SpawnWithPipe(OnTheEmulator(dir, command), dir.path());
    ASSERT_GT(child.pid, 0);
    ASSERT_TRUE(BlockedIn(child.pid, SYS_openat));
    ::kill(child.pid, SIGINT);
    std::string output;
    EXPECT_EQ(Finish(child, output), 130) << output;
    EXPECT_EQ(output, "orventa: stopped by SIGINT. Done: nothing. Not done: " +
                          std::string(c.command) + ".\n");
  }
}

// The controller file's reader retries a read the signal cut short: the
// first signal cannot end it, the second does, with the first one's code.
TEST(StopSignalsOfTheProgram, ASecondSignalEndsTheProgramWhereTheFirstCouldNot) {
  testing::TempDir dir;
  const std::string fifo = dir.File("controller.json");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing, with nothing written: the child's read waits.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  Child child = SpawnWithPipe({kOrventa, "--simulate", fifo, "--simulate-clock", "virtual",
                               "--start-directory", dir.path(), "read"},
                              dir.path());
  ASSERT_GT(child.pid, 0);
  ASSERT_TRUE(BlockedIn(child.pid, SYS_read));
  ::kill(child.pid, SIGTERM);
  ASSERT_TRUE(Delivered(child.pid));
  ASSERT_TRUE(BlockedIn(child.pid, SYS_read));
  ::kill(child.pid, SIGINT);
  std::string output;
  EXPECT_EQ(Finish(child, output), 143) << output;
  ::close(writer);
}

}  // namespace
}  // namespace orv
