// The Windows side of platform/: names in UTF-8 of any character, long paths,
// drive letters and either separator, files that other processes hold open,
// and the stamps and identities that the road and cloakcrypt compare.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ByteSource.h"
#include "platform/DirectoryWalk.h"
#include "platform/OutputFile.h"
#include "platform/StandardStreams.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, its path in UTF-8 with backslashes and a drive letter.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (L"platform-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            fs::path(::testing::UnitTest::GetInstance()->current_test_info()->name()).wstring());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(dir_, error);
  }

  std::string Utf8(const fs::path& path) const {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
  }
  std::string Name(const std::string& utf8Leaf) const { return Utf8(dir_) + "\\" + utf8Leaf; }
  static std::string ReadAll(platform::InputFile& file) {
    std::string out;
    std::uint8_t buffer[4096];
    std::error_code error;
    while (const std::size_t n = file.Read(buffer, sizeof buffer, error)) {
      out.append(reinterpret_cast<const char*>(buffer), n);
    }
    EXPECT_FALSE(error) << error.message();
    return out;
  }

  fs::path dir_;
};

TEST_F(WindowsFiles, NamesOutsideTheAnsiCodePageGoThroughAsUtf8) {
  // Cyrillic, an emoji (a surrogate pair in UTF-16) and Greek: no ANSI code page has them all.
  const std::string name = Name("\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB-\xF0\x9F\x98\x80-\xCE\xB1.bin");
  const std::string content("a\r\nb\x1A\nc\0d", 9);
  ASSERT_FALSE(platform::WriteWholeFile(name, content));
  // The name that Windows shows is the same characters.
  EXPECT_TRUE(fs::exists(dir_ / L"\u0444\u0430\u0439\u043B-\U0001F600-\u03B1.bin"));
  std::error_code error;
  auto file = platform::InputFile::OpenRegular(name, error);
  ASSERT_TRUE(file) << error.message();
  EXPECT_EQ(ReadAll(*file), content);  // every byte as it is: no text mode
  std::ifstream stream(platform::PathFromUtf8(name), std::ios::binary);
  EXPECT_TRUE(stream.is_open());
}

TEST_F(WindowsFiles, DriveLettersAndEitherSeparator) {
  const std::string backslashes = Name("f.txt");
  ASSERT_EQ(backslashes[1], ':');
  ASSERT_FALSE(platform::WriteWholeFile(backslashes, "x"));
  std::string slashes = backslashes;
  for (char& c : slashes) c = c == '\\' ? '/' : c;
  for (const auto& name : {backslashes, slashes}) {
    std::error_code error;
    auto file = platform::InputFile::Open(name, error);
    ASSERT_TRUE(file) << name << ": " << error.message();
    EXPECT_EQ(ReadAll(*file), "x");
  }
}

TEST_F(WindowsFiles, LongPathsPastTheClassicLimit) {
  std::string name = Utf8(dir_);
  std::vector<std::string> folders;
  for (int i = 0; i < 12; ++i) {
    name += "\\" + std::string(30, static_cast<char>('a' + i));
    folders.push_back(name);
    std::error_code error;
    ASSERT_TRUE(fs::create_directory(platform::PathFromUtf8(name), error))
        << name << ": " << error.message();
  }
  name += "\\file.txt";
  ASSERT_GT(name.size(), 300u);
  ASSERT_FALSE(platform::WriteWholeFile(name, "long"));
  std::error_code error;
  auto file = platform::InputFile::OpenRegular(name, error);
  ASSERT_TRUE(file) << error.message();
  EXPECT_EQ(ReadAll(*file), "long");
  file.reset();
  // Cleared here: the standard library's remove_all stops at the classic limit.
  EXPECT_TRUE(::DeleteFileW(platform::PathFromUtf8(name).c_str()));
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    const std::wstring path = platform::PathFromUtf8(*folder).wstring();
    EXPECT_TRUE(
        ::RemoveDirectoryW((path.rfind(L"\\\\?\\", 0) == 0 ? path : L"\\\\?\\" + path).c_str()));
  }
}

TEST_F(WindowsFiles, AFileThatAnotherWriterHoldsOpenIsRead) {
  const std::string name = Name("log.txt");
  const HANDLE writer = ::CreateFileW(platform::PathFromUtf8(name).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(writer, "line\n", 5, &written, nullptr);
  std::error_code error;
  auto file = platform::InputFile::OpenRegular(name, error);
  ASSERT_TRUE(file) << error.message();
  EXPECT_EQ(ReadAll(*file), "line\n");
  ::CloseHandle(writer);
}

TEST_F(WindowsFiles, AFileLockedByAnotherProcessIsAnErrorThatSaysSo) {
  const std::string name = Name("locked.txt");
  ASSERT_FALSE(platform::WriteWholeFile(name, "secret"));
  const HANDLE holder = ::CreateFileW(platform::PathFromUtf8(name).c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::error_code error;
  EXPECT_FALSE(platform::InputFile::OpenRegular(name, error));
  EXPECT_EQ(error.message(), "The file is in use by another process");
  ::CloseHandle(holder);
}

TEST_F(WindowsFiles, ErrorsReadAsOnPosixSystems) {
  std::error_code error;
  EXPECT_FALSE(platform::InputFile::Open(Name("missing"), error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(error.message(), "No such file or directory");
  EXPECT_FALSE(platform::InputFile::Open(Name("no\\such\\folder"), error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(platform::InputFile::Open(Utf8(dir_), error));
  EXPECT_EQ(error, std::errc::is_a_directory);
}

TEST_F(WindowsFiles, OnlyRegularFilesAreTakenAsFiles) {
  std::error_code error;
  EXPECT_FALSE(platform::InputFile::OpenRegular(Utf8(dir_), error));
  EXPECT_EQ(error, platform::NotRegularFileError());
  EXPECT_FALSE(platform::InputFile::OpenRegular("NUL", error));
  EXPECT_EQ(error, platform::NotRegularFileError());
  // NUL opens as a stream without a stamp, as /dev/null does.
  auto null = platform::InputFile::Open("NUL", error);
  ASSERT_TRUE(null) << error.message();
  EXPECT_FALSE(null->Stamp(error));
  EXPECT_FALSE(error);
}

TEST_F(WindowsFiles, TheStampFollowsSizeAndLastWriteTime) {
  const std::string name = Name("f");
  ASSERT_FALSE(platform::WriteWholeFile(name, "12345"));
  std::error_code error;
  auto file = platform::InputFile::OpenRegular(name, error);
  ASSERT_TRUE(file);
  const auto before = file->Stamp(error);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->size, 5u);
  // Windows' last-write time, from 1601, becomes time since 1970.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  EXPECT_LT(std::chrono::abs(std::chrono::nanoseconds(before->modifiedNs) - now),
            std::chrono::hours(1));

  const HANDLE writer =
      ::CreateFileW(platform::PathFromUtf8(name).c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  FILETIME later;
  const std::uint64_t ticks = (static_cast<std::uint64_t>(before->modifiedNs) / 100) +
                              116444736000000000ull + 10'000'000ull;
  later.dwLowDateTime = static_cast<DWORD>(ticks);
  later.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  ASSERT_TRUE(::SetFileTime(writer, nullptr, nullptr, &later));
  const auto touched = file->Stamp(error);
  ASSERT_TRUE(touched);
  EXPECT_EQ(touched->size, 5u);
  EXPECT_EQ(touched->modifiedNs, before->modifiedNs + 1'000'000'000);
  DWORD written = 0;
  ::WriteFile(writer, "abcdefg", 7, &written, nullptr);
  ::CloseHandle(writer);
  EXPECT_EQ(file->Stamp(error)->size, 7u);
}

TEST_F(WindowsFiles, SameFileByVolumeAndFileIndex) {
  const std::string a = Name("a"), b = Name("b"), link = Name("link-to-a");
  ASSERT_FALSE(platform::WriteWholeFile(a, "same"));
  ASSERT_FALSE(platform::WriteWholeFile(b, "same"));
  ASSERT_TRUE(::CreateHardLinkW(platform::PathFromUtf8(link).c_str(),
                                platform::PathFromUtf8(a).c_str(), nullptr));
  std::error_code error;
  auto fa = platform::InputFile::Open(a, error), fb = platform::InputFile::Open(b, error),
       fl = platform::InputFile::Open(link, error);
  ASSERT_TRUE(fa && fb && fl);
  EXPECT_TRUE(fa->SameFileAs(*fl));
  EXPECT_FALSE(fa->SameFileAs(*fb));
  auto in1 = platform::InputFile::StandardInput(), in2 = platform::InputFile::StandardInput();
  EXPECT_TRUE(in1->SameFileAs(*in2));
}

TEST_F(WindowsFiles, TheWalkListsATreeInSortedOrderWithTheRootsSeparator) {
  for (const char* folder : {"t", "t\\b", "t\\b\\c", "t\\a"}) fs::create_directory(dir_ / folder);
  for (const char* file : {"t\\z.txt", "t\\b\\y.txt", "t\\b\\c\\x.txt", "t\\B.txt"}) {
    ASSERT_FALSE(platform::WriteWholeFile(Name(file), "x"));
  }
  ASSERT_FALSE(platform::WriteWholeFile(Name("t\\a\\" + std::string("\xD1\x84.txt")), "x"));
  std::vector<std::string> seen;
  const auto walk = [&](const std::string& root) {
    seen.clear();
    return platform::WalkTree(root, {}, [&](const platform::WalkEntry& entry) {
      seen.push_back(entry.path.substr(root.size()));
      return entry.kind == platform::WalkEntry::kFile ? platform::WalkStep::kGoOn
                                                      : platform::WalkStep::kStop;
    });
  };
  EXPECT_TRUE(walk(Name("t")));
  // Bytewise: "B.txt" before "a", folders entered where their names fall.
  EXPECT_EQ(seen, (std::vector<std::string>{"\\B.txt", "\\a\\\xD1\x84.txt", "\\b\\c\\x.txt",
                                            "\\b\\y.txt", "\\z.txt"}));
  std::string slashes = Name("t");
  for (char& c : slashes) c = c == '\\' ? '/' : c;
  EXPECT_TRUE(walk(slashes));
  EXPECT_EQ(seen.front(), "/B.txt");
  EXPECT_FALSE(walk(Name("missing")));  // a kError entry, and the visitor stops
  EXPECT_EQ(seen, std::vector<std::string>{""});
}

}  // namespace
