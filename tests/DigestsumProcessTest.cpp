// digestsum among what a script or a terminal does to a process: signals,
// through a launcher that sets their dispositions first (Ctrl-C ignored by a
// job started with &, SIGTERM and SIGHUP with the lines of the finished files
// kept, an open that the system holds), and the progress line on a terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DigestsumFixture.h"

namespace {

namespace fs = std::filesystem;

const std::string kAbcLine =
    "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD  abc\n";

class DigestsumProcess : public testing_process::DigestsumFixture {
 protected:
  void SetUp() override {
    DigestsumFixture::SetUp();
    Write("abc", "abc");
  }
  void TearDown() override {
    if (writer_ >= 0) close(writer_);
    DigestsumFixture::TearDown();
  }

  // A FIFO that digestsum is reading: its writer held open here and the FIFO
  // full, so that neither side waits for the other to open it.
  void MakeFifo(const std::string& name) {
    const std::string path = (dir_ / name).string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    writer_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer_, 0);
    const std::string chunk(4096, 'z');
    while (write(writer_, chunk.data(), chunk.size()) > 0) {
    }
  }
  // Returns once digestsum has taken some of the FIFO: it is reading it.
  void WaitUntilRead() {
    pollfd room{writer_, POLLOUT, 0};
    ASSERT_EQ(poll(&room, 1, 60'000), 1);
  }

  // Starts digestsum in the folder with standard output and error in files,
  // every signal unblocked and at its default, `ignored` ignored; standard
  // error on `errorFd` instead, when given.
  pid_t Start(const std::vector<std::string>& args, std::vector<int> ignored = {}, int errorFd = -1,
              const std::vector<std::string>& launcher = {}, int inputFd = -1, int outputFd = -1) {
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    std::vector<std::string> words = launcher;
    words.push_back(program_.empty() ? Program() : program_);
    const std::string program = words[0];
    std::vector<char*> argv;
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
      for (const int sig : ignored) signal(sig, SIG_IGN);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (!stdinFile_.empty()) {
        const int i = open(stdinFile_.c_str(), O_RDONLY);
        dup2(i, STDIN_FILENO);
      }
      dup2(outputFd >= 0 ? outputFd : o, STDOUT_FILENO);
      dup2(errorFd >= 0 ? errorFd : e, STDERR_FILENO);
      if (inputFd >= 0) dup2(inputFd, STDIN_FILENO);
      if (chdir(dir_.c_str()) != 0) _exit(126);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    return pid;
  }

  // The wait status, once the process ends within `seconds`; -1 if it does not
  // (it is killed then).
  static int Wait(pid_t pid, int seconds = 60) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{fd, POLLIN, 0};
    const bool done = fd >= 0 && poll(&ended, 1, seconds * 1000) == 1;
    if (fd >= 0) close(fd);
    if (!done) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return done ? status : -1;
  }

  // Whether `sig` is ignored in the process, from the kernel's own account.
  static bool Ignores(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigIgn:", 0) == 0) {
        return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
      }
    }
    return false;
  }

  static bool WaitsForAFifoPartner(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
      std::ifstream wchan(task.path() / "wchan");
      std::string where;
      std::getline(wchan, where);
      if (where == "wait_for_partner") return true;
    }
    return false;
  }

  // Whether a thread of the process has a file of that name open (each
  // thread with a descriptor table of its own shows its own).
  static bool HasOpen(pid_t pid, const std::string& name) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
      for (const auto& fd : fs::directory_iterator(task.path() / "fd", error)) {
        if (fs::read_symlink(fd.path(), error).filename() == name) return true;
      }
    }
    return false;
  }

  // How far a thread of the process has read a file of that name; -1 while
  // none has it open.
  static long long ReadPosition(pid_t pid, const std::string& name) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    long long furthest = -1;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
      for (const auto& fd : fs::directory_iterator(task.path() / "fd", error)) {
        if (fs::read_symlink(fd.path(), error).filename() != name) continue;
        std::ifstream info(task.path() / "fdinfo" / fd.path().filename());
        for (std::string line; std::getline(info, line);) {
          if (line.rfind("pos:", 0) == 0) furthest = std::max(furthest, std::stoll(line.substr(4)));
        }
      }
    }
    return furthest;
  }

  // Text that a descriptor gives until `until` appears, or the time runs out.
  static std::string ReadUntil(int fd, const std::string& until, int timeoutMs) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (text.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  // The words that start digestsum with no thread to be had: prlimit's limit
  // of one process for its user, which this process already is (root is not
  // held to it: it runs digestsum as a user of no account then).
  static std::vector<std::string> WithoutThreads() {
    std::vector<std::string> words;
    if (geteuid() == 0) {
      words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    words.insert(words.end(), {"/usr/bin/prlimit", "--nproc=1"});
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at the end runs on a thread of its own, which cannot start.
    const char* given = getenv("ASAN_OPTIONS");
    words.insert(words.end(),
                 {"/usr/bin/env", std::string("ASAN_OPTIONS=") +
                                      (given ? std::string(given) + ":" : "") + "detect_leaks=0"});
#endif
    return words;
  }

  // The main thread of `pid` waits (on a lock or a condition) and another of
  // its threads waits in the open of a FIFO.
  static bool MainWaitsAndAnOpenWaits(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::ifstream mainWchan(tasks / std::to_string(pid) / "wchan");
    std::string main;
    std::getline(mainWchan, main);
    return main.rfind("futex", 0) == 0 && WaitsForAFifoPartner(pid);
  }

  int writer_ = -1;
  std::string stdinFile_;  // Start's standard input, when set
  std::string program_;    // the digestsum that Start runs, when not the build's
};

TEST_F(DigestsumProcess, AnIgnoredInterruptStaysIgnored) {
  // A job started with & from a script: Ctrl-C is for the foreground. Before,
  // digestsum watched it all the same and ended with 130.
  MakeFifo("fifo");
  const pid_t pid = Start({"-a", "sha256", "abc", "fifo"}, {SIGINT});
  WaitUntilRead();
  EXPECT_TRUE(Ignores(pid, SIGINT));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  close(writer_);  // the end of the FIFO: digestsum finishes
  writer_ = -1;
  const int status = Wait(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read("err");
  EXPECT_EQ(Read("out").substr(0, kAbcLine.size()), kAbcLine);
  EXPECT_NE(Read("out").find("  fifo\n"), std::string::npos);
}

TEST_F(DigestsumProcess, TerminateAndHangUpKeepTheFinishedFiles) {
  // Before, `digestsum abc big > out & kill $!` left out empty.
  for (const int sig : {SIGTERM, SIGHUP}) {
    for (const char* jobs : {"-j1", "-j4"}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " " + jobs);
      MakeFifo("fifo");
      // With -j4 the FIFO starts once a slot is free: the first file is done
      // and shown by then; the three beside it may be cut short or finished.
      const pid_t pid = Start({jobs, "-a", "sha256", "abc", "abc", "abc", "abc", "fifo"});
      WaitUntilRead();
      ASSERT_EQ(kill(pid, sig), 0);
      const int status = Wait(pid);
      close(writer_);
      writer_ = -1;
      unlink((dir_ / "fifo").c_str());
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
      // The finished files in order, and nothing of the FIFO it cut short.
      const std::string out = Read("out");
      if (std::string(jobs) == "-j1") {
        EXPECT_EQ(out, kAbcLine + kAbcLine + kAbcLine + kAbcLine);
      } else {
        EXPECT_FALSE(out.empty());
        for (std::size_t at = 0; at < out.size(); at += kAbcLine.size()) {
          EXPECT_EQ(out.substr(at, kAbcLine.size()), kAbcLine) << out;
        }
      }
      EXPECT_EQ(Read("err"), "");
    }
  }
  // The same for a list: the entries checked before the signal, no summary.
  // (A listed FIFO is refused: the stream is standard input.)
  Write("list", kAbcLine + std::string(64, '0') + "  -\n");
  MakeFifo("fifo");
  stdinFile_ = (dir_ / "fifo").string();
  const pid_t pid = Start({"-c", "-j1", "list"});
  WaitUntilRead();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const int status = Wait(pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(Read("out"), "abc: OK\n");
  EXPECT_EQ(Read("err"), "");
}

TEST_F(DigestsumProcess, WithoutThreadsTheMainThreadDoesTheWork) {
  // Before, the watcher of signals threw where no thread could start:
  // "terminate called after throwing an instance of 'std::system_error'", 134.
  if (access("/usr/bin/prlimit", X_OK) != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "prlimit and setpriv are needed";
  }
  if (geteuid() == 0) {
    // The unprivileged user may not reach the build's folder (a clone under
    // /root, a private temporary folder): a copy in the test's own folder.
    const fs::path copy = dir_ / "bin" / "digestsum";
    fs::create_directories(copy.parent_path());
    fs::copy_file(Program(), copy);
    fs::permissions(dir_, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    fs::permissions(copy.parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
    program_ = copy.string();
    const int status = Wait(Start({"--version"}, {}, -1, WithoutThreads()));
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127) {
      GTEST_SKIP() << "no folder here from which an unprivileged user may run digestsum: "
                   << Read("err");
    }
  }
  fs::create_directories(dir_ / "tree/sub");
  Write("tree/sub/abc", "abc");
  Write("list", kAbcLine + kAbcLine);
  const std::string hex = kAbcLine.substr(0, 64);
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-a", "sha256", "-m", "abc"}, hex + "  \"abc\"\n"},
      {{"-a", "sha256", "abc", "tree/sub/abc"}, kAbcLine + hex + "  tree/sub/abc\n"},
      {{"-a", "sha256", "-r", "tree"}, hex + "  tree/sub/abc\n"},
      {{"-c", "list"}, "abc: OK\nabc: OK\n"},
      {{"-j", "8", "-c", "list", "list"}, "abc: OK\nabc: OK\nabc: OK\nabc: OK\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const int status = Wait(Start(c.args, {}, -1, WithoutThreads()));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << Read("err");
    EXPECT_EQ(WEXITSTATUS(status), 0) << Read("err");
    EXPECT_EQ(Read("out"), c.out);
    EXPECT_EQ(Read("err"), "");
  }
  // A signal still stops the work and keeps what was finished.
  MakeFifo("fifo");
  ASSERT_EQ(chmod((dir_ / "fifo").c_str(), 0666), 0);
  const pid_t pid = Start({"-a", "sha256", "abc", "fifo"}, {}, -1, WithoutThreads());
  WaitUntilRead();
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const int status = Wait(pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(Read("out"), kAbcLine);
  EXPECT_EQ(Read("err"), "");
}

TEST_F(DigestsumProcess, AFileThatBecameAFifoAfterItsFolderWasListedIsSkipped) {
  // Before, the walk's open of it waited for a writer for ever: anyone who may
  // write in a tree that is checked on a schedule could stall the check.
  ASSERT_EQ(mkfifo((dir_ / "gate").c_str(), 0600), 0);
  fs::create_directories(dir_ / "d");
  Write("d/a", "abc");
  Write("d/b", "abc");
  const pid_t pid = Start({"-j1", "-r", "-v", "-a", "sha256", "gate", "d"});
  // The slot waits for the gate's writer; the main thread has listed d and
  // waits for the gate's result.
  while (!MainWaitsAndAnOpenWaits(pid)) {
    pollfd none{-1, 0, 0};
    poll(&none, 1, 10);  // no event tells it
  }
  ASSERT_EQ(unlink((dir_ / "d/b").c_str()), 0);
  ASSERT_EQ(mkfifo((dir_ / "d/b").c_str(), 0600), 0);
  const int gate = open((dir_ / "gate").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(gate, 0);
  ASSERT_EQ(write(gate, "abc", 3), 3);
  close(gate);
  const int status = Wait(pid, 30);
  ASSERT_NE(status, -1) << "stalled on the FIFO";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read("err");  // as rhash ends
  EXPECT_EQ(Read("out"), kAbcLine.substr(0, 66) + "gate\n" + kAbcLine.substr(0, 66) + "d/a\n");
  EXPECT_EQ(Read("err"), "digestsum: d/b: not a regular file, skipped\n");

  // A list's name is opened the same way: a FIFO in its place fails, at once.
  Write("list", kAbcLine.substr(0, 66) + "d/b\n" + kAbcLine.substr(0, 66) + "d/a\n");
  const int listed = Wait(Start({"-c", "list"}), 30);
  ASSERT_NE(listed, -1) << "stalled on the FIFO";
  EXPECT_EQ(WEXITSTATUS(listed), 1);
  EXPECT_EQ(Read("out"), "d/b: FAILED open or read\nd/a: OK\n");
  EXPECT_EQ(Read("err"),
            "digestsum: d/b: not a regular file\n"
            "digestsum: WARNING: 1 listed file could not be read\n");
}

TEST_F(DigestsumProcess, AnOpenThatTheSystemHoldsEndsByTheSignalWithTheFinishedLinesWritten) {
  // A FIFO named on the command line that no writer opens holds the open
  // itself, which looks at no stop: after a short grace the signal ends the
  // process as its default would (before, Ctrl-C left it waiting for ever).
  // `digestsum -a md5 small lonely > out & kill -TERM $!`: before, the line of
  // the finished file went with the output buffer (out empty).
  ASSERT_EQ(mkfifo((dir_ / "lonely").c_str(), 0600), 0);
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    const pid_t pid = Start({"-a", "sha256", "abc", "lonely"});
    // Asleep in the open: the kernel names where, for the thread that opens.
    while (!WaitsForAFifoPartner(pid)) {
      pollfd none{-1, 0, 0};
      poll(&none, 1, 10);  // no event tells it
    }
    ASSERT_EQ(kill(pid, sig), 0);
    const int status = Wait(pid, 30);
    ASSERT_NE(status, -1) << "still waiting";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Read("out"), kAbcLine);
  }
}

TEST_F(DigestsumProcess, AnInterruptedRunWritesExactlyAPrefixOfItsOutput) {
  // Before, with -j > 1 the files after one that a signal cut short were still
  // written when they were done (`big/010383` then `big/010395`): a list that
  // could not be trusted or resumed. Five small files, a big one that the
  // signal cuts short, fifty small ones after it; every run side by side.
  fs::create_directory(dir_ / "tree");
  const std::string hex = kAbcLine.substr(0, 64);
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) names.push_back("a" + std::to_string(i));
  names.push_back("b");
  for (int i = 10; i < 60; ++i) names.push_back("c" + std::to_string(i));
  std::string list, before, beforeInTree, checkedBefore;
  for (const auto& name : names) {
    if (name == "b") {
      fs::resize_file(dir_ / Write(name, ""), std::uint64_t{4} << 30);  // sparse: seconds
      fs::resize_file(dir_ / Write("tree/" + name, ""), std::uint64_t{4} << 30);
      list += hex + "  b\n";
      continue;
    }
    Write(name, "abc");
    Write("tree/" + name, "abc");
    list += hex + "  " + name + "\n";
    if (name[0] == 'a') {
      before += hex + "  " + name + "\n";
      beforeInTree += hex + "  tree/" + name + "\n";
      checkedBefore += name + ": OK\n";
    }
  }
  Write("list", list);
  std::vector<std::string> files = {"-j4", "-a", "sha256"};
  files.insert(files.end(), names.begin(), names.end());
  const struct {
    std::vector<std::string> args;
    std::string prefix;
  } runs[] = {{files, before},
              {{"-j4", "-a", "sha256", "-r", "tree"}, beforeInTree},
              {{"-j4", "-c", "list"}, checkedBefore}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.args[1] + " " + run.args.back());
    const pid_t pid = Start(run.args);
    // Well into the big file: the small ones beside and after it are done.
    while (ReadPosition(pid, "b") < (64 << 20)) {
      pollfd none{-1, 0, 0};
      poll(&none, 1, 10);  // no event tells it
    }
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(Read("out"), run.prefix);
  }
}

TEST_F(DigestsumProcess, ACheckedLineIsWrittenAsSoonAsItAndThoseBeforeItAreDone) {
  // Before, -c held its last results back until more of the list came: one
  // line pasted on a terminal printed nothing until Ctrl-D, and of a list
  // arriving in parts through a pipe the last results of each part waited.
  std::string part;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "f" + std::to_string(i);
    Write(name, "abc");
    part += kAbcLine.substr(0, 64) + "  " + name + "\n";
  }
  {
    SCOPED_TRACE("terminal");
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    const pid_t pid = Start({"-c"}, {}, -1, {}, slave, slave);
    close(slave);
    ASSERT_EQ(write(master, kAbcLine.data(), kAbcLine.size()),
              static_cast<ssize_t>(kAbcLine.size()));
    const std::string screen = ReadUntil(master, "abc: OK", 20'000);
    EXPECT_NE(screen.find("abc: OK"), std::string::npos) << screen;
    ASSERT_EQ(write(master, "\x04", 1), 1);  // Ctrl-D: the end of the list
    const int status = Wait(pid);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  {
    SCOPED_TRACE("pipe");
    int in[2], out[2];
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);  // the child keeps only its own ends
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = Start({"-c"}, {}, -1, {}, in[0], out[1]);
    close(in[0]);
    close(out[1]);
    ASSERT_EQ(write(in[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    const std::string shown = ReadUntil(out[0], "f39: OK\n", 20'000);
    EXPECT_NE(shown.find("f39: OK\n"), std::string::npos) << shown;
    close(in[1]);
    const std::string rest = ReadUntil(out[0], "never", 20'000);
    close(out[0]);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string all;
    for (int i = 0; i < 40; ++i) all += "f" + std::to_string(i) + ": OK\n";
    EXPECT_EQ(shown + rest, all);
  }
}

TEST_F(DigestsumProcess, AHugeListWithoutLineBreaksIsReadInLittleMemory) {
  // 3 GB without a line feed taken for a list, through a pipe: before, -c held
  // all of it (6.3 GB). Now the line is improper past the longest a checksum
  // line can be, counted, and the list goes on after it.
  Write("abc", "abc");
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  const pid_t pid = Start({"-c", "-"}, {}, -1, {}, in[0]);
  close(in[0]);
  const std::string zeros(1 << 20, '\0');
  for (int i = 0; i < 3 * 1024; ++i) {
    ASSERT_EQ(write(in[1], zeros.data(), zeros.size()), static_cast<ssize_t>(zeros.size()));
  }
  const std::string after = "\n" + kAbcLine;
  ASSERT_EQ(write(in[1], after.data(), after.size()), static_cast<ssize_t>(after.size()));
  close(in[1]);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read("out"), "abc: OK\n");
  EXPECT_EQ(Read("err"), "digestsum: WARNING: 1 line is improperly formatted\n");
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "KiB at the most";
}

}  // namespace

namespace {
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t size = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (size == 0 || i + size > text.size()) return false;
    for (std::size_t k = 1; k < size; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += size;
  }
  return true;
}

TEST_F(DigestsumProcess, ProgressShowsNamesThatCannotActOnTheTerminal) {
  // Before, a long name was cut by bytes, in the middle of a character, and
  // escape sequences in a name reached the terminal: a new title, a cleared screen.
  std::string cyrillic;
  for (int i = 0; i < 50; ++i) cyrillic += "Ж";
  std::string shownCyrillic = "...";
  for (int i = 0; i < 33; ++i) shownCyrillic += "Ж";
  const struct {
    std::string name, shown;
  } cases[] = {
      {cyrillic + "tail", shownCyrillic + "tail"},
      {"a\x1b[2J\x1b]0;pwned\x07"
       "b",
       "'a'$'\\033''[2J'$'\\033'']0;pwned'$'\\a''b'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    MakeFifo(c.name);
    const pid_t pid = Start({"-P", "-a", "sha256", c.name}, {}, slave);
    close(slave);
    // The line is drawn after a tenth of a second on the FIFO, with its speed.
    std::string screen;
    while (screen.find("/s") == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 60'000), 1) << screen;
      char buffer[512];
      const ssize_t n = read(master, buffer, sizeof buffer);
      ASSERT_GT(n, 0);
      screen.append(buffer, static_cast<std::size_t>(n));
    }
    kill(pid, SIGTERM);
    Wait(pid);
    close(master);
    close(writer_);
    writer_ = -1;
    unlink((dir_ / c.name).c_str());
    EXPECT_NE(screen.find("\r" + c.shown + "  "), std::string::npos) << screen;
    EXPECT_TRUE(IsUtf8(screen)) << screen;
    // No escape but the line's own "erase to the end of the line", no bell.
    for (std::size_t at = screen.find('\x1b'); at != std::string::npos;
         at = screen.find('\x1b', at + 1)) {
      EXPECT_EQ(screen.substr(at, 3), "\x1b[K") << screen;
    }
    EXPECT_EQ(screen.find('\a'), std::string::npos) << screen;
  }
}

// The widest line that `screen` drew from `from` on ("\r" LINE "\x1b[K"), and
// whether it drew any.
std::size_t WidestLine(const std::string& screen, std::size_t from, bool& any) {
  std::size_t widest = 0;
  any = false;
  for (std::size_t at = screen.find('\r', from); at != std::string::npos;
       at = screen.find('\r', at + 1)) {
    const std::size_t end = screen.find("\x1b[K", at);
    if (end == std::string::npos || end == at + 1) continue;
    const std::string line = screen.substr(at + 1, end - at - 1);
    if (line.find('\r') != std::string::npos) continue;
    widest = std::max(widest, line.size());
    any = true;
  }
  return widest;
}

TEST_F(DigestsumProcess, ProgressFitsTheTerminalAndFollowsItsResize) {
  // Before, the line took 40 columns for the name and the rest behind it
  // whatever the width: on a narrow terminal each draw wrapped onto a new line.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 50;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  const std::string name(60, 'n');
  MakeFifo(name);
  const pid_t pid = Start({"-P", "-a", "sha256", name}, {}, slave);
  close(slave);
  std::string screen;
  // Reads until a line at most `columns` - 1 wide is drawn after `from`.
  const auto drawn = [&](std::size_t from, std::size_t columns) {
    for (;;) {
      bool any = false;
      const std::size_t widest = WidestLine(screen, from, any);
      if (any && widest < columns) return widest;
      if (any && columns == 50) return widest;  // the first width: every line counts
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 60'000) != 1) return std::string::npos;
      char buffer[512];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return std::string::npos;
      screen.append(buffer, static_cast<std::size_t>(n));
    }
  };
  EXPECT_LT(drawn(0, 50), 50u) << screen;
  // Narrower: the name is cut further and the speed goes. A terminal sends
  // SIGWINCH to its foreground; digestsum here has no controlling terminal.
  const std::size_t before = screen.size();
  size.ws_col = 24;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  ASSERT_EQ(kill(pid, SIGWINCH), 0);
  EXPECT_LT(drawn(before, 24), 24u) << screen.substr(before);
  kill(pid, SIGTERM);
  const int status = Wait(pid);
  close(master);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(screen.find("nnnn"), std::string::npos) << screen;
}

}  // namespace
