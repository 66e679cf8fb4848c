// The list window through the toolkit's handles alone (the null backend in
// every build, Qt and Win32 as their conformance suites): opened from
// Digestpad by its shortcut and by a drop with Ctrl held, one row per entry
// with its verdict and mark, and the summary.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/digestpad/DigestForm.h"
#include "apps/digestpad/ListCheckForm.h"
#include "gui/Probe.h"
#include "hashes/DigestSet.h"

namespace {

namespace fs = std::filesystem;
namespace probe = gui::probe;

class ListWindowFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->form->Show();
    dir_ = fs::temp_directory_path() / fs::path(u8"список \U0001F600 ");
    dir_ += std::to_string(std::random_device{}());
    fs::create_directories(dir_);
    gui::SetModalSeam({.openFile = [this](const gui::OpenFileDialog&) { return chosen_; },
                       .error = [this](std::string_view text) { errors_.emplace_back(text); },
                       .saveFile = [this](const std::string&) { return saveAs_; },
                       .question = [](std::string_view) { return false; }});
  }
  void TearDown() override {
    gui::SetModalSeam({});
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Write(const std::u8string& name, const std::string& content) {
    const fs::path path = dir_ / fs::path(name);
    std::ofstream(path, std::ios::binary) << content;
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  }
  digestpad::ListCheckForm& ListWindow() {
    EXPECT_NE(form->listCheck, nullptr);
    return **form->listCheck;
  }
  void WaitForCheck() {
    auto& list = ListWindow();
    probe::RunUntil([&] { return !list.Running(); });
  }

  gui::OwnedForm<digestpad::DigestForm> form = digestpad::NewDigestForm();
  fs::path dir_;
  std::optional<std::string> chosen_;
  std::optional<std::string> saveAs_;
  std::vector<std::string> errors_;
};

TEST_F(ListWindowFormTest, CtrlLChecksTheChosenListOneRowPerEntry) {
  Write(u8"a.txt", "a");
  chosen_ = Write(u8"a.txt.digests", "SHA256 (a.txt) = " + std::string(64, '0') +
                                         "\nMD5 (a.txt) = 0CC175B9C0F1B6A831C399E269772661\n"
                                         "SHA256 (a.txt) = 00\n");
  probe::PressKey(*form->form, "Ctrl+L");
  ASSERT_NE(form->listCheck, nullptr);
  auto& list = ListWindow();
  EXPECT_TRUE(probe::IsVisible(*list.form));
  WaitForCheck();
  // The last line is not a checksum line.
  ASSERT_EQ(list.entriesView.RowCount(), 2);
  EXPECT_EQ(list.entriesView.Cell(0, 1), "НЕ СОВПАДАЕТ");
  EXPECT_EQ(probe::RowMark(list.entriesView, 0), gui::Highlight::kMismatch);
  EXPECT_EQ(list.entriesView.Cell(1, 1), "верно");
  EXPECT_EQ(probe::RowMark(list.entriesView, 1), gui::Highlight::kMatch);
  EXPECT_FALSE(probe::Text(list.summaryLabel).empty());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ListWindowFormTest, AListSavedByTheWindowAndDroppedWithCtrlChecksOutRowByRow) {
  chosen_ = Write(u8"b.bin", "b");
  probe::Click(form->fileButton);
  probe::RunUntil([&] { return !form->Running(); });
  saveAs_ = Write(u8"b.bin.digests", "");
  form->SaveClick();
  probe::Drop(*form->form, {*saveAs_}, true);
  auto& list = ListWindow();
  WaitForCheck();
  const int rows = static_cast<int>(hashes::DefaultSet().size());
  ASSERT_EQ(list.entriesView.RowCount(), rows);
  for (int i = 0; i < rows; ++i) EXPECT_EQ(list.entriesView.Cell(i, 1), "верно") << i;
  EXPECT_EQ(probe::Text(list.summaryLabel), std::to_string(rows) + " верно");
  EXPECT_EQ(form->DisplayRows().size(), hashes::DefaultSet().size());
  EXPECT_TRUE(errors_.empty());
}

// The SHA-256 of `data` in lowercase hex, as sha256sum writes it.
std::string Sha256Hex(const std::string& data) {
  const hashes::DigestAlgorithm* sha256 = hashes::FindAlgorithm("sha256");
  auto hash = sha256->create();
  hash.ref.Init();
  hash.ref.UpdateStr(data);
  hashes::Digest digest(sha256->digestSize);
  hash.ref.Final(digest.data());
  std::string hex = hashes::DigestToHex(digest);
  for (auto& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

TEST_F(ListWindowFormTest, AListOverCyrillicAndEmojiNamesInACyrillicFolderIsCheckedByItsNames) {
  fs::create_directories(dir_ / fs::path(u8"подпапка"));
  Write(u8"файл1.dat", "one");
  Write(u8"a.txt", "a");
  Write(u8"подпапка/вложенный.txt", "nested");
  Write(u8"\U0001F600.txt", "changed");
  // The names in UTF-8, as sha256sum writes them on any system.
  const std::string list = Sha256Hex("one") + "  файл1.dat\n" + Sha256Hex("a") + "  a.txt\n" +
                           Sha256Hex("nested") + "  подпапка/вложенный.txt\n" +
                           Sha256Hex("before") + "  \U0001F600.txt\n" + Sha256Hex("gone") +
                           "  нет.txt\n";
  form->CheckList(Write(u8"Привет мир.sha256", list));
  ASSERT_NE(form->listCheck, nullptr);
  auto& window = ListWindow();
  WaitForCheck();
  EXPECT_EQ(window.Summary(), "3 верно, 1 не совпадает, 1 отсутствует") << window.Report();
  EXPECT_EQ(probe::Caption(*window.form).rfind("Привет мир.sha256 — ", 0), 0u)
      << probe::Caption(*window.form);
}

}  // namespace
