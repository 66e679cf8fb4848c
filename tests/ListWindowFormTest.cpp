// The list window through the toolkit's handles alone (the null backend in
// every build, Qt and Win32 as their conformance suites): opened from
// Digestpad by its shortcut and by a drop with Ctrl held, one row per entry
// with its verdict and mark, and the summary.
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
    dir_ = fs::temp_directory_path() / fs::path(u8"list-");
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

}  // namespace
