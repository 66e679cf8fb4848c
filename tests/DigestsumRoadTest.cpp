// digestsum on the parallel road, as a process: files side by side with the
// output in argument and list order, the progress line only on a terminal, and
// Ctrl-C while a FIFO holds it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "DigestsumFixture.h"
#include "RunProcess.h"
#include "hashes/DigestSet.h"

namespace {

namespace fs = std::filesystem;
using testing_process::Result;

using DigestsumRoad = testing_process::DigestsumFixture;

// Files of many sizes, missing ones and a folder among them: every -j gives
// exactly what one file at a time gives, on both outputs, and -c too.
TEST_F(DigestsumRoad, JobsKeepTheOrderOfArgumentsAndLists) {
  std::mt19937 rng(12);
  std::vector<std::string> files;
  for (int i = 0; i < 24; ++i) {
    std::string content(rng() % 2 ? rng() % 5000 : rng() % (3 * 1024 * 1024), '\0');
    for (char& c : content) c = static_cast<char>(rng());
    files.push_back(Write("f" + std::to_string(i), content));
    if (i % 7 == 3) files.push_back("missing" + std::to_string(i));
  }
  fs::create_directory(dir_ / "folder");
  files.insert(files.begin() + 5, "folder");

  std::vector<std::string> args = {"-a", "md5,sha1,tiger"};
  args.insert(args.end(), files.begin(), files.end());
  auto oneArgs = args;
  oneArgs.insert(oneArgs.begin(), "-j1");
  const Result one = Run(oneArgs);
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.err.find("digestsum: folder: Is a directory\n"), std::string::npos);
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 3 * 24);
  for (const char* jobs : {"-j2", "-j7", "--jobs=16"}) {
    auto many = args;
    many.insert(many.begin(), jobs);
    const Result r = Run(many);
    EXPECT_EQ(r.status, one.status) << jobs;
    EXPECT_EQ(r.out, one.out) << jobs;
    EXPECT_EQ(r.err, one.err) << jobs;
  }
  EXPECT_EQ(Run(args).out, one.out);  // the default

  // The same lines back through -c, with two of them spoiled.
  std::string list = one.out;
  char& digit = list[list.find("MD5 (f2) = ") + 11];
  digit = digit == '0' ? '1' : '0';
  list += "not a checksum line\nSHA1 (missing99) = " + std::string(40, 'A') + "\n";
  Write("list", list);
  const Result checkOne = Run({"-c", "-w", "-j", "1", "list"});
  EXPECT_EQ(checkOne.status, 1);
  EXPECT_NE(checkOne.out.find("f2: FAILED\n"), std::string::npos);
  for (const char* jobs : {"3", "8"}) {
    const Result r = Run({"-c", "-w", "-j", jobs, "list"});
    EXPECT_EQ(r.out, checkOne.out) << jobs;
    EXPECT_EQ(r.err, checkOne.err) << jobs;
  }
}

TEST_F(DigestsumRoad, ProgressWritesNothingWithoutATerminal) {
  Write("data", std::string(3 * 1024 * 1024, 'x'));
  const Result plain = Run({"data"});
  const Result shown = Run({"-P", "--progress", "data", "-"}, "from a pipe");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "");
  EXPECT_EQ(shown.out.substr(0, plain.out.size()), plain.out);
}

TEST_F(DigestsumRoad, JobAndThreadCountsMustBePositive) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-j", "0"}, {"-jx"}, {"--jobs=-1"}, {"--threads=0"}, {"-j"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
  }
  Write("abc", "abc");
  EXPECT_EQ(Run({"--threads=1", "-a", "md5", "abc"}).out,
            "900150983CD24FB0D6963F7D28E17F72  abc\n");
}

// Ctrl-C while digestsum waits on a FIFO that its writer keeps open: it ends
// with 130 and prints no digest of the FIFO; the file before it was done, and
// with -j 1 it was printed before the FIFO was opened.
TEST_F(DigestsumRoad, InterruptStopsAndExits130) {
  Write("abc", "abc");
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Read and write, so that neither this open nor digestsum's waits for the other end.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  // Fill the FIFO: once digestsum has taken some of it, it is reading.
  const std::string chunk(4096, 'z');
  while (write(writer, chunk.data(), chunk.size()) > 0) {
  }

  const std::string program = Program(), out = (dir_ / "out").string(),
                    err = (dir_ / "err").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, STDOUT_FILENO);
    dup2(e, STDERR_FILENO);
    if (chdir(dir_.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), "-j1", "-a", "sha256", "abc", "fifo", nullptr);
    _exit(127);
  }
  pollfd room{writer, POLLOUT, 0};
  ASSERT_EQ(poll(&room, 1, 60'000), 1);  // digestsum has read from the FIFO
  ASSERT_EQ(kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(writer);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(Read("out"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD  abc\n");
  EXPECT_EQ(Read("err"), "");
}

}  // namespace
