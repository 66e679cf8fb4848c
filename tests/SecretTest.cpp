// The secret buffer, the wiping of a failed conversion, and the terminal prompt
// on a pseudo-terminal read in this process.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "PseudoTerminal.h"
#include "platform/Cp1251.h"
#include "platform/PassPrompt.h"
#include "platform/SecretBytes.h"
#include "platform/SecureWipe.h"

namespace {

using platform::SecretBytes;

TEST(SecretBytes, GrowsKeepingItsBytesAndWipesWhatItDrops) {
  SecretBytes s;
  EXPECT_TRUE(s.empty());
  std::string expected;
  for (int i = 0; i < 1000; ++i) {  // many regrowths
    s.PushBack(static_cast<std::uint8_t>('a' + i % 26));
    expected.push_back(static_cast<char>('a' + i % 26));
  }
  s.Append("tail");
  expected += "tail";
  EXPECT_EQ(s.view(), expected);
  ASSERT_GE(s.capacity(), s.size());

  s.Truncate(10);
  EXPECT_EQ(s.view(), expected.substr(0, 10));
  // The dropped bytes are zero in the store that is still held.
  for (std::size_t i = 10; i < s.capacity(); ++i) ASSERT_EQ(s.data()[i], 0) << i;

  s.Assign("other");
  EXPECT_EQ(s.view(), "other");
  SecretBytes moved = std::move(s);
  EXPECT_EQ(moved.view(), "other");
  EXPECT_TRUE(s.empty());
  moved.Clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.data(), nullptr);
}

// The flags of the mapping that holds `p`, from /proc/self/smaps: "lo" for
// locked in memory, "dd" for left out of core dumps.
std::string MappingFlags(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t first = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    // A mapping's first line: "START-END perms ...".
    if (range >> std::hex >> first >> dash >> end && dash == '-') inside = first <= at && at < end;
    if (inside && line.rfind("VmFlags:", 0) == 0) return line + " ";
  }
  return "";
}

TEST(SecretBytes, TheStoreIsWholePagesLockedAndLeftOutOfCoreDumps) {
  SecretBytes s;
  s.Assign("pass phrase");
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s.data()) % page, 0u);
  EXPECT_EQ(s.capacity() % page, 0u);
  const std::string flags = MappingFlags(s.data());
  EXPECT_NE(flags.find(" dd "), std::string::npos) << flags;
  // Locked where this process can lock a page at all (not beyond a small
  // RLIMIT_MEMLOCK, nor under AddressSanitizer, which makes mlock do nothing).
  void* probe = std::aligned_alloc(page, page);
  const bool lockable =
      mlock(probe, page) == 0 && MappingFlags(probe).find(" lo ") != std::string::npos;
  munlock(probe, page);
  std::free(probe);
  if (lockable) {
    EXPECT_NE(flags.find(" lo "), std::string::npos) << flags;
  }
  // Growing moves it to new pages, locked the same way.
  s.Reserve(5 * page + 1);
  EXPECT_EQ(s.view(), "pass phrase");
  EXPECT_NE(MappingFlags(s.data()).find(" dd "), std::string::npos);
}

TEST(SecretBytes, SameSecretComparesWholeContents) {
  SecretBytes a, b;
  a.Assign("pass");
  b.Assign("pass");
  EXPECT_TRUE(platform::SameSecret(a, b));
  b.Assign("pasS");
  EXPECT_FALSE(platform::SameSecret(a, b));
  b.Assign("pas");
  EXPECT_FALSE(platform::SameSecret(a, b));
  a.Clear();
  b.Clear();
  EXPECT_TRUE(platform::SameSecret(a, b));
}

TEST(SecureWipe, ArraysOfKnownSizeWhole) {
  std::uint8_t key[32];
  std::uint32_t words[5];
  std::memset(key, 0xAB, sizeof key);
  std::memset(words, 0xCD, sizeof words);
  platform::SecureWipe(key);
  platform::SecureWipe(words);
  for (auto b : key) EXPECT_EQ(b, 0);
  for (auto w : words) EXPECT_EQ(w, 0u);
}

TEST(Cp1251, ConversionIntoASecretLeavesNothingWhenItFails) {
  SecretBytes out;
  out.Assign("old content");
  platform::Cp1251Error error;
  // Converted up to the CJK character, which has no Windows-1251 byte.
  EXPECT_FALSE(platform::Utf8ToCp1251("Пароль-secret-中", out, &error));
  EXPECT_EQ(error.offset, 20u);
  EXPECT_EQ(error.character, U'中');
  EXPECT_TRUE(out.empty());
  for (std::size_t i = 0; i < out.capacity(); ++i) ASSERT_EQ(out.data()[i], 0) << i;

  ASSERT_TRUE(platform::Utf8ToCp1251("Пароль", out));
  EXPECT_EQ(out.view(), "\xCF\xE0\xF0\xEE\xEB\xFC");
}

// ---------------------------------------------------------------------------
// ReadHiddenLine on a pseudo-terminal, read on a second thread.

using HiddenLineTest = testing_pty::PseudoTerminalTest;

TEST_F(HiddenLineTest, ReadsOneLineWithoutEchoAndRestoresTheTerminal) {
  ASSERT_TRUE(EchoIsOn());
  SecretBytes line;
  auto reading = std::async(std::launch::async,
                            [&] { return platform::ReadHiddenLine(slave_, "Key: ", line); });
  ASSERT_NE(Screen("Key: ").find("Key: "), std::string::npos);
  EXPECT_FALSE(EchoIsOn());
  ASSERT_EQ(write(master_, "top secret\nrest", 15), 15);
  const platform::PromptResult result = reading.get();
  EXPECT_EQ(result.status, platform::PromptStatus::kDone);
  EXPECT_EQ(line.view(), "top secret");
  EXPECT_TRUE(EchoIsOn());
  EXPECT_EQ(screen_.find("secret"), std::string::npos) << screen_;
}

TEST_F(HiddenLineTest, ASignalEndsTheReadAndTheHandlerIsRestored) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  SecretBytes line;
  std::promise<pthread_t> reader;
  auto reading = std::async(std::launch::async, [&] {
    reader.set_value(pthread_self());
    return platform::ReadHiddenLine(slave_, "Key: ", line);
  });
  const pthread_t thread = reader.get_future().get();
  ASSERT_NE(Screen("Key: ").find("Key: "), std::string::npos);
  ASSERT_EQ(write(master_, "half", 4), 4);
  // The handler is in place once the prompt shows; the signal goes to the reader.
  ASSERT_EQ(pthread_kill(thread, SIGINT), 0);
  const platform::PromptResult result = reading.get();
  EXPECT_EQ(result.status, platform::PromptStatus::kSignal);
  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(EchoIsOn());
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(HiddenLineTest, AnIgnoredSignalStaysIgnored) {
  // Before, the prompt caught it all the same and ended.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &before);
  SecretBytes line;
  std::promise<pthread_t> reader;
  auto reading = std::async(std::launch::async, [&] {
    reader.set_value(pthread_self());
    return platform::ReadHiddenLine(slave_, "Key: ", line);
  });
  const pthread_t thread = reader.get_future().get();
  ASSERT_NE(Screen("Key: ").find("Key: "), std::string::npos);
  ASSERT_EQ(pthread_kill(thread, SIGINT), 0);
  ASSERT_EQ(write(master_, "still here\n", 11), 11);
  const platform::PromptResult result = reading.get();
  EXPECT_EQ(result.status, platform::PromptStatus::kDone);
  EXPECT_EQ(line.view(), "still here");
  struct sigaction after {};
  sigaction(SIGINT, &before, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
}

TEST(PassPrompt, MessagesNameTheCause) {
  EXPECT_EQ(platform::PromptMessage({platform::PromptStatus::kMismatch}),
            "the two pass phrases differ");
  EXPECT_NE(
      platform::PromptMessage({platform::PromptStatus::kFailed, ENXIO}).find(std::strerror(ENXIO)),
      std::string::npos);
}

}  // namespace
