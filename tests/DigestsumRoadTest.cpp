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

constexpr const char* kEmptySha256 =
    "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";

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

// A list long enough to go to the jobs in blocks of many lines: each line's
// result in list order on both outputs, whatever -j, with improper lines
// (numbered under -w), comments, missing and spoiled entries, files that take
// the ring and standard input named in the middle.
TEST_F(DigestsumRoad, ALongListGivesEachLineInItsPlace) {
  std::mt19937 rng(21);
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) {
    std::string content(i % 10 == 9 ? 2 * 1024 * 1024 + i : rng() % 3000, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    names.push_back(Write("g" + std::to_string(i), content));
  }
  std::vector<std::string> args = {"-a", "sha256"};
  args.insert(args.end(), names.begin(), names.end());
  const Result sums = Run(args);
  ASSERT_EQ(sums.status, 0);
  std::vector<std::string> lines;
  std::istringstream in(sums.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), names.size());

  const std::string input = "what standard input holds";
  const Result stdinSum = Run({"-a", "sha256"}, input);
  std::string list, out, err;
  std::size_t improper = 0, missing = 0, failed = 0;
  for (std::size_t number = 1; number <= 5000; ++number) {
    const std::size_t i = rng() % names.size();
    switch (rng() % 8) {
      case 0:
        list += "junk line " + std::to_string(number) + "\n";
        err += "digestsum: list: " + std::to_string(number) +
               ": improperly formatted SHA256 checksum line\n";
        ++improper;
        break;
      case 1:
        list += rng() % 2 ? "# a comment\n" : "\n";
        break;
      case 2:
        list += std::string(64, 'a') + "  nowhere" + std::to_string(number) + "\n";
        out += "nowhere" + std::to_string(number) + ": FAILED open or read\n";
        err += "digestsum: nowhere" + std::to_string(number) + ": No such file or directory\n";
        ++missing;
        break;
      case 3: {
        std::string spoiled = lines[i];
        spoiled[0] = spoiled[0] == '0' ? '1' : '0';
        list += spoiled + "\n";
        out += names[i] + ": FAILED\n";
        ++failed;
        break;
      }
      default:
        list += lines[i] + (rng() % 2 ? "\r\n" : "\n");
        out += names[i] + ": OK\n";
    }
    if (number == 2500) {
      list += stdinSum.out.substr(0, 64) + "  -\n";
      out += "-: OK\n";
      ++number;
    }
    if (number == 4000) {
      // Standard input again, by a name that a slot opens: it is read in its
      // turn, after "-" took everything, and so is empty.
      list += std::string(kEmptySha256) + "  /dev/stdin\n";
      out += "/dev/stdin: OK\n";
      ++number;
    }
  }
  err += "digestsum: WARNING: " + std::to_string(improper) + " lines are improperly formatted\n";
  err += "digestsum: WARNING: " + std::to_string(missing) + " listed files could not be read\n";
  err += "digestsum: WARNING: " + std::to_string(failed) + " computed checksums did NOT match\n";
  Write("list", list);
  for (const char* jobs : {"1", "3", "8"}) {
    const Result r = Run({"-c", "-w", "-a", "sha256", "-j", jobs, "list"}, input);
    EXPECT_EQ(r.status, 1) << jobs;
    EXPECT_EQ(r.out, out) << jobs;
    EXPECT_EQ(r.err, err) << jobs;
  }
}

// Sizes at the edges of the inline road (one block, 1 MiB) and of the ring,
// side by side at random -j: the digests of one file at a time.
TEST_F(DigestsumRoad, EverySizeGivesTheDigestsOfOneFileAtATime) {
  std::mt19937 rng(13);
  constexpr std::size_t kBlock = 1024 * 1024;
  std::vector<std::string> args = {"-a", "md5,sha256,tiger"};
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, kBlock - 1,
                                 kBlock, kBlock + 1, 3 * kBlock + 5, std::size_t{65536}}) {
    std::string content(size, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    args.push_back(Write("s" + std::to_string(size), content));
  }
  std::string expected;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const Result r = Run({"-j1", "-a", "md5,sha256,tiger", args[i]});
    ASSERT_EQ(r.status, 0);
    expected += r.out;
  }
  for (int round = 0; round < 4; ++round) {
    auto many = args;
    many.insert(many.begin(), "-j" + std::to_string(1 + rng() % 12));
    const Result r = Run(many);
    EXPECT_EQ(r.status, 0) << many[0];
    EXPECT_EQ(r.out, expected) << many[0];
  }
  EXPECT_EQ(Run(args).out, expected);
}

// -r over a tree with links to a file and to folders, a loop, a FIFO, a name
// with a line break and (unless root reads everything) a folder it may not
// read: sorted, by the paths walked, and the list it writes checks the tree.
TEST_F(DigestsumRoad, RecursiveWalksATreeInSortedOrder) {
  fs::create_directories(dir_ / "t/a/nested");
  Write("t/b.txt", "b");
  Write("t/a/1", "one");
  Write("t/a/nested/2", "");
  Write("t/new\nline", "x");
  ASSERT_EQ(mkfifo((dir_ / "t/fifo").c_str(), 0600), 0);
  fs::create_symlink("b.txt", dir_ / "t/linkfile");
  fs::create_directory_symlink("a", dir_ / "t/linkdir");
  fs::create_directory_symlink("..", dir_ / "t/a/loop");
  const bool root = geteuid() == 0;
  if (!root) {
    fs::create_directory(dir_ / "t/locked");
    fs::permissions(dir_ / "t/locked", fs::perms::none);
  }
  const auto listed = [&](const std::vector<std::string>& files) {
    std::vector<std::string> args = {"-a", "md5"};
    args.insert(args.end(), files.begin(), files.end());
    return Run(args).out;
  };

  const Result plain = Run({"-r", "-v", "-a", "md5", "t"});
  EXPECT_EQ(plain.out, listed({"t/a/1", "t/a/nested/2", "t/b.txt", "t/linkfile", "t/new\nline"}));
  std::string notes =
      "digestsum: t/a/loop: symbolic link to a directory, not followed (-L follows)\n"
      "digestsum: t/fifo: not a regular file, skipped\n"
      "digestsum: t/linkdir: symbolic link to a directory, not followed (-L follows)\n";
  if (!root) notes += "digestsum: t/locked: Permission denied\n";
  EXPECT_EQ(plain.err, notes);
  EXPECT_EQ(plain.status, root ? 0 : 1);
  const Result quiet = Run({"-r", "-a", "md5", "t/"});
  EXPECT_EQ(quiet.err, root ? "" : "digestsum: t/locked: Permission denied\n");

  const Result followed = Run({"-r", "-L", "-v", "-a", "md5", "t"});
  EXPECT_EQ(followed.out, listed({"t/a/1", "t/a/nested/2", "t/b.txt", "t/linkdir/1",
                                  "t/linkdir/nested/2", "t/linkfile", "t/new\nline"}));
  EXPECT_NE(followed.err.find("digestsum: t/a/loop: directory loop, not entered again\n"),
            std::string::npos);
  EXPECT_NE(followed.err.find("digestsum: t/linkdir/loop: directory loop, not entered again\n"),
            std::string::npos);

  // The list written checks the tree, here and with sha256sum.
  if (!root) fs::permissions(dir_ / "t/locked", fs::perms::owner_all);
  Write("SUMS", Run({"-r", "-a", "sha256", "t"}).out);
  const Result check = Run({"-c", "SUMS"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 5);
  const Result peer = testing_process::Run("/usr/bin/sha256sum", {"-c", "SUMS"}, "", dir_.string());
  EXPECT_EQ(peer.status, 0) << peer.err;
  EXPECT_EQ(peer.out, check.out);
}

// Standard input named twice, and by another of its names: the first name gets
// the whole stream, the next ones what is left of it, nothing, as coreutils
// gives, whatever the -j.
TEST_F(DigestsumRoad, AStreamNamedTwiceIsReadOnce) {
  const std::string empty = "D41D8CD98F00B204E9800998ECF8427E";
  const std::string abc = "900150983CD24FB0D6963F7D28E17F72";
  Write("f", "abc");
  for (const char* jobs : {"-j1", "-j8"}) {
    const Result r = Run({jobs, "-a", "md5", "-", "f", "/dev/stdin", "-"}, "abc");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, abc + "  -\n" + abc + "  f\n" + empty + "  /dev/stdin\n" + empty + "  -\n")
        << jobs;
  }
}

// A child with room for few descriptors: the files that cannot be opened for
// EMFILE wait for a slot, nothing is reported, and the output is that of one
// file at a time, for files named, walked and listed.
TEST_F(DigestsumRoad, FilesShortOfDescriptorsWaitForASlot) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' run-time opens descriptors of its own to look at memory
  // before it reports on a pointer, and to name the functions of a report
  // before it can tell a suppressed one (ThreadSanitizer's of one descriptor
  // number in two threads' own tables, tests/tsan.supp); with none left it
  // reports good objects as bad, or a suppressed report by addresses alone.
  // The optimised build runs this test.
  GTEST_SKIP() << "needs descriptors the sanitizers' run-time would take";
#endif
  std::mt19937 rng(14);
  fs::create_directory(dir_ / "d");
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    std::string content(rng() % 3 ? rng() % 5000 : 1024 * 1024 + rng() % 100000, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    names.push_back(Write("d/f" + std::to_string(100 + i), content));
  }
  std::vector<std::string> args = {"-a", "md5,sha1"};
  args.insert(args.end(), names.begin(), names.end());
  auto one = args;
  one.insert(one.begin(), "-j1");
  const Result expected = Run(one);
  ASSERT_EQ(expected.status, 0);
  // The shell lowers the limit for digestsum alone: 6 leaves it three
  // descriptors (two with -c's list), one of which the C library may take for
  // a moment (glibc's malloc reads the CPUs from /sys when it adds an arena).
  const auto limited = [&](const std::vector<std::string>& more) {
    std::vector<std::string> shell = {"-c", "ulimit -n 6 && exec \"$0\" \"$@\"", Program(), "-j12"};
    shell.insert(shell.end(), more.begin(), more.end());
    return testing_process::Run("/bin/sh", shell, "", dir_.string());
  };
  const Result named = limited(args);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.err, "");
  EXPECT_EQ(named.out, expected.out);
  const Result walked = limited({"-r", "-a", "md5,sha1", "d"});
  EXPECT_EQ(walked.err, "");
  EXPECT_EQ(walked.out, expected.out);
  Write("list", expected.out);
  const Result checked = limited({"-c", "list"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'), 80);
}

// Under a limit on the address space (prlimit --as) fewer files go side by
// side, in smaller blocks: every -j gives what one file at a time gives
// unlimited, files, a tree and a list alike. Before, -j 64 at 50 MB hung for
// ever (a ring's group left marked running when memory ran out), and -j 1 at
// 80 MB and -j 8 at 100 MB ended in std::bad_alloc, status 134.
TEST_F(DigestsumRoad, AnAddressSpaceLimitNeitherAbortsNorHangs) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory fills any such limit";
#else
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is needed";
  std::mt19937 rng(29);
  std::vector<std::string> args = {"-a", "sha256,md5,tiger"};
  for (int i = 0; i < 24; ++i) {
    std::string content(i % 3 ? 5 * 1024 * 1024 + rng() % 4096 : rng() % 5000, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    args.push_back(Write("f" + std::to_string(i), content));
  }
  fs::create_directories(dir_ / "tree/a");
  for (int i = 0; i < 300; ++i) Write("tree/a/" + std::to_string(i), std::to_string(i));
  args.push_back("-r");
  args.push_back("tree");
  const Result expected = Run(args);
  ASSERT_EQ(expected.status, 0) << expected.err;
  Write("list", expected.out);
  const std::string checked = Run({"-c", "list"}).out;
  for (const char* limit : {"--as=50000000", "--as=80000000", "--as=100000000"}) {
    for (const char* jobs : {"-j1", "-j8", "-j64"}) {
      SCOPED_TRACE(std::string(limit) + " " + jobs);
      std::vector<std::string> limited = {limit, Program(), jobs};
      limited.insert(limited.end(), args.begin(), args.end());
      const Result r = testing_process::Run("/usr/bin/prlimit", limited, "", dir_.string());
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.out == expected.out) << r.out.size() << " bytes of " << expected.out.size();
      EXPECT_EQ(r.err, "");
      const Result c = testing_process::Run(
          "/usr/bin/prlimit", {limit, Program(), jobs, "-c", "list"}, "", dir_.string());
      EXPECT_EQ(c.status, 0) << c.err;
      EXPECT_TRUE(c.out == checked) << c.out.size() << " bytes of " << checked.size();
    }
  }
#endif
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
