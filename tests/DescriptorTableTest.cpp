// Pool threads with descriptor tables of their own: a file opened in a task is
// the task's alone until it is handed to the process's table, and it arrives
// there whole, whatever order the tickets are taken in.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/ByteSource.h"
#include "platform/DescriptorTable.h"
#include "road/WorkerPool.h"

namespace {

std::string ReadAll(platform::ByteSource& source) {
  std::string text;
  std::uint8_t buffer[256];
  std::error_code error;
  while (const std::size_t n = source.Read(buffer, sizeof buffer, error)) {
    text.append(reinterpret_cast<const char*>(buffer), n);
  }
  EXPECT_FALSE(error) << error.message();
  return text;
}

TEST(DescriptorTable, FilesOpenedInATaskReachTheProcessOnlyWhenHanded) {
  const auto dir = std::filesystem::temp_directory_path() / ("tables-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const char* name : {"one", "two"}) std::ofstream(dir / name) << "content of " << name;

  road::WorkerPool pool(3);
  if (!pool.GiveThreadsOwnDescriptorTables()) {
    GTEST_SKIP() << "no descriptor tables of a thread's own in this build";
  }
  EXPECT_EQ(pool.Threads(), 3u);  // all started at once, here
  EXPECT_FALSE(platform::HasOwnDescriptorTable());

  struct Handed {
    bool ownTable = false;
    std::uint64_t ticket = 0;
  };
  const auto openAndHand = [&](const char* name) {
    auto promise = std::make_shared<std::promise<Handed>>();
    auto future = promise->get_future();
    EXPECT_TRUE(pool.Submit([promise, path = (dir / name).string()] {
      Handed handed;
      handed.ownTable = platform::HasOwnDescriptorTable();
      std::error_code error;
      auto file = platform::InputFile::Open(path, error);
      handed.ticket = platform::InputFile::HandToProcess(std::move(file), error).value_or(0);
      promise->set_value(handed);
    }));
    return future.get();
  };
  const Handed one = openAndHand("one");
  const Handed two = openAndHand("two");
  EXPECT_TRUE(one.ownTable);
  ASSERT_NE(one.ticket, 0u);
  ASSERT_NE(two.ticket, 0u);

  std::error_code error;
  auto second = platform::InputFile::TakeHanded(two.ticket, error);
  ASSERT_TRUE(second) << error.message();
  auto first = platform::InputFile::TakeHanded(one.ticket, error);
  ASSERT_TRUE(first) << error.message();
  EXPECT_EQ(ReadAll(*first), "content of one");
  EXPECT_EQ(ReadAll(*second), "content of two");
  std::filesystem::remove_all(dir);
}

}  // namespace
