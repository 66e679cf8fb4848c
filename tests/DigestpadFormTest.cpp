// Digestpad's window through the toolkit's handles alone, so that the same
// source runs on the null backend in every build and on Qt and Win32 as their
// conformance suites: the layout for the family's default rows, the digests of
// the line and of a file, the check row's marks, the clipboard, the keys and
// the drops.
#include <filesystem>
#include <fstream>
#include <map>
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
using digestpad::DigestForm;

constexpr char kInitialText[] = "Тестовая строка для расчета различных хешей";

// The initial line's digests (its Windows-1251 bytes), as digestsum -m gives
// them, by the family's name. A row without one here (a digest added later)
// is checked for its size alone.
const std::map<std::string, std::string, std::less<>> kLineDigests = {
    {"haval", "F38B621D6F67FC0E80F032D5C7B678A02D2B934D5BA395BACBB426FFB8DA2873"},
    {"md4", "E745CDB704DEA70F3E93D2DB9FDF88D8"},
    {"md5", "81DC0BBF77503FC9616BEDAB701FF8E0"},
    {"ripemd128", "0E9EBF9327A8662234D7780B6FD7238B"},
    {"ripemd160", "F0EC51280FCC70C59E02716E13E8FD9931F233DF"},
    {"sha1", "E719950066C67BE34CBF1F8EBBFD1F6C81B1612B"},
    {"sha256", "5BD7F664EBFD6669F006B849AC3E5428B5C1652B03B7F79CC081341D8725853E"},
    {"sha384",
     "836CB02EA2DD84A5CA1260065A26E18B5285232B019DBAA7CBDE20026B41DCEB39E92E037DC6B39BDDDE97F5B830"
     "ACD3"},
    {"sha512",
     "0AD062299F877F1971CF45DB087D9952D56C53F4566A28447FEBC206830BE792103C1C5AC97E998C8BD656AD4FD2"
     "8EE10C880A245EAE735FE5AB13FC1DEBABEE"},
    {"tiger", "73DD2EEBFED7AB3C7A86C8FFD619683156CF174EE1B33B1E"},
};

class DigestpadFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->form->Show();
    dir_ = fs::temp_directory_path() / fs::path(u8"digestpad-форма-");
    dir_ += std::to_string(std::random_device{}());
    fs::create_directories(dir_);
    gui::SetModalSeam({.openFile =
                           [this](const gui::OpenFileDialog& dialog) {
                             if (dialog.Filter() == digestpad::kListFilter) return chosenList_;
                             EXPECT_EQ(dialog.Filter(), "Any file|*.*");
                             ++dialogs_;
                             return chosen_;
                           },
                       .error = [this](std::string_view text) { errors_.emplace_back(text); },
                       .saveFile = [](const std::string&) { return std::optional<std::string>(); },
                       .question = [](std::string_view) { return false; }});
  }
  void TearDown() override {
    gui::SetModalSeam({});
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // A file of `content` in the test's folder; its path as UTF-8.
  std::string Write(const std::u8string& name, const std::string& content) {
    const fs::path path = dir_ / fs::path(name);
    std::ofstream(path, std::ios::binary) << content;
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> texts;
    for (auto& row : form->DisplayRows()) texts.push_back(probe::Text(row.box));
    return texts;
  }
  // Every row's box shows the initial line's digest (its size, where no known
  // answer is written here).
  void ExpectLineDigests() {
    for (auto& row : form->DisplayRows()) {
      SCOPED_TRACE(std::string(row.algorithm->name));
      const std::string shown = probe::Text(row.box);
      if (auto known = kLineDigests.find(row.algorithm->name); known != kLineDigests.end()) {
        EXPECT_EQ(shown, known->second);
      } else {
        EXPECT_EQ(shown.size(), 2 * row.algorithm->digestSize);
      }
    }
  }
  void WaitForRun() {
    bool ended = !form->Running();
    form->fileRunEnded = [&ended] { ended = true; };
    probe::RunUntil([&] { return ended; });
    form->fileRunEnded = nullptr;
  }

  gui::OwnedForm<DigestForm> form = digestpad::NewDigestForm();
  fs::path dir_;
  std::optional<std::string> chosen_;
  std::optional<std::string> chosenList_;
  int dialogs_ = 0;
  std::vector<std::string> errors_;
};

TEST_F(DigestpadFormTest, OpensWithTheDescribedLayoutForEveryDefaultRow) {
  const auto rows = form->DisplayRows();
  ASSERT_EQ(rows.size(), hashes::DefaultSet().size());
  const int n = static_cast<int>(rows.size());
  // Ten rows: a client area of 495 x 352; each further row adds 24 pixels.
  EXPECT_EQ(probe::ClientArea(*form->form), (probe::Rect{0, 0, 495, 112 + 24 * n}));
  EXPECT_TRUE(probe::IsSizeLocked(*form->form));
  EXPECT_EQ(probe::Caption(*form->form), "Digestpad");
  EXPECT_EQ(probe::Text(form->textEdit), kInitialText);

  std::vector<gui::Control> controls;
  for (int i = 0; i < n; ++i) {
    const auto& row = rows[static_cast<std::size_t>(i)];
    SCOPED_TRACE(std::string(row.algorithm->label));
    EXPECT_EQ(row.algorithm, &hashes::DefaultSet()[static_cast<std::size_t>(i)]);
    EXPECT_EQ(probe::Geometry(row.box), (probe::Rect{64, 8 + 24 * i, 425, 22}));
    EXPECT_EQ(probe::Text(row.box), "");
    EXPECT_TRUE(probe::IsReadOnly(row.box));
    EXPECT_EQ(probe::Text(row.label), row.algorithm->label);
    // Beside its box, at least two pixels clear of it.
    const probe::Rect label = probe::Geometry(row.label);
    EXPECT_GE(64 - label.Right(), 2);
    EXPECT_GE(label.top + label.height / 2, 8 + 24 * i);
    EXPECT_LT(label.top + label.height / 2, 8 + 24 * i + 22);
    controls.push_back(row.box);
    controls.push_back(row.label);
  }
  const int line = 16 + 24 * n;
  struct Place {
    gui::Control control;
    probe::Rect at;
  };
  for (const Place& place :
       {Place{form->textEdit, {63, line, 354, 22}}, Place{form->computeButton, {424, line, 64, 22}},
        Place{form->fileButton, {63, line + 32, 354, 22}},
        Place{form->checkEdit, {63, line + 64, 425, 22}}}) {
    EXPECT_EQ(probe::Geometry(place.control), place.at);
    controls.push_back(place.control);
  }
  EXPECT_EQ(probe::Text(form->computeButton), "Расчет");
  EXPECT_EQ(probe::Text(form->fileButton), "Открыть и рассчитать файл...");
  controls.push_back(form->lineLabel);
  controls.push_back(form->checkLabel);
  // Inside the window, apart from each other, all in Tahoma of 11 pixels.
  const probe::Rect client = probe::ClientArea(*form->form);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(probe::Text(controls[i]));
    EXPECT_TRUE(client.Contains(probe::Geometry(controls[i])));
    EXPECT_EQ(probe::FontFace(controls[i]), "Tahoma");
    EXPECT_EQ(probe::FontPixelHeight(controls[i]), 11);
    for (std::size_t k = 0; k < i; ++k) {
      EXPECT_FALSE(probe::Geometry(controls[i]).Intersects(probe::Geometry(controls[k])))
          << probe::Text(controls[k]);
    }
  }
}

TEST_F(DigestpadFormTest, FocusStartsInTheLineAndTabRunsTopToBottom) {
  EXPECT_TRUE(probe::HasFocus(form->textEdit));
  std::vector<gui::Control> order;
  for (auto& row : form->DisplayRows()) order.push_back(row.box);
  order.insert(order.end(),
               {form->textEdit, form->computeButton, form->fileButton, form->checkEdit});
  for (std::size_t i = 0; i < order.size(); ++i) {
    const gui::Control& next = order[(i + 1) % order.size()];
    EXPECT_EQ(probe::NextInTabOrder(order[i]), next.Peer()) << i;
    EXPECT_EQ(probe::NextInTabOrder(next, true), order[i].Peer()) << i;
  }
}

TEST_F(DigestpadFormTest, ComputeAndEnterInTheLineShowTheDigestsOfItsWindows1251Bytes) {
  probe::Click(form->computeButton);
  ExpectLineDigests();

  for (auto& row : form->DisplayRows()) row.box.SetText("");
  form->textEdit.SetFocus();
  probe::PressKey(*form->form, "Enter");
  ExpectLineDigests();

  // A line with a character outside the code page is reported and changes nothing.
  const auto before = Shown();
  probe::Type(form->textEdit, "emoji 🙂");
  probe::Click(form->computeButton);
  EXPECT_EQ(Shown(), before);
  ASSERT_EQ(errors_.size(), 1u);
}

TEST_F(DigestpadFormTest, APastedDigestMarksItsBoxAndTheCheckRow) {
  probe::Click(form->computeButton);
  probe::Type(form->checkEdit, "5bd7f664ebfd6669f006b849ac3e5428b5c1652b03b7f79cc081341d8725853e");
  for (auto& row : form->DisplayRows()) {
    EXPECT_EQ(probe::MarkOf(row.box), row.box.Peer() == form->sha256Edit.Peer()
                                          ? gui::Highlight::kMatch
                                          : gui::Highlight::kNone)
        << row.algorithm->name;
  }
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMatch);

  probe::Type(form->checkEdit, "5bd7f664ebfd6669f006b849ac3e5428b5c1652b03b7f79cc081341d8725853f");
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kMismatch);
  EXPECT_EQ(probe::MarkOf(form->sha256Edit), gui::Highlight::kNone);
  probe::Type(form->checkEdit, "");
  EXPECT_EQ(probe::MarkOf(form->checkEdit), gui::Highlight::kNone);
}

TEST_F(DigestpadFormTest, AChosenFileShowsItsDigestsAndItsNameAndSizeInTheCaption) {
  chosen_ = Write(u8"Ёлка digestpad.txt",
                  "\xD2\xE5\xF1\xF2\xEE\xE2\xE0\xFF \xF1\xF2\xF0\xEE\xEA\xE0 \xE4\xEB\xFF "
                  "\xF0\xE0\xF1\xF7\xE5\xF2\xE0 \xF0\xE0\xE7\xEB\xE8\xF7\xED\xFB\xF5 "
                  "\xF5\xE5\xF8\xE5\xE9");
  probe::Click(form->fileButton);
  WaitForRun();
  EXPECT_EQ(dialogs_, 1);
  ExpectLineDigests();
  // "(43 байт)" or "(43 bytes)", as the user's language has it.
  const std::string caption = probe::Caption(*form->form);
  EXPECT_EQ(caption.rfind("Ёлка digestpad.txt (43 ", 0), 0u) << caption;
  EXPECT_TRUE(caption.ends_with(") — Digestpad")) << caption;
  EXPECT_EQ(probe::Text(form->fileButton), "Открыть и рассчитать файл...");

  // A cancelled dialog changes nothing.
  const auto shown = Shown();
  chosen_.reset();
  probe::Click(form->fileButton);
  EXPECT_EQ(dialogs_, 2);
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(probe::Caption(*form->form), caption);
}

TEST_F(DigestpadFormTest, ADroppedFileIsHashedLikeAChosenOneAndSeveralAreRefused) {
  const std::string path = Write(u8"dropped.bin", "abc");
  probe::Drop(*form->form, {path});
  WaitForRun();
  EXPECT_EQ(probe::Text(form->md5Edit), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_TRUE(errors_.empty());

  const auto shown = Shown();
  probe::Drop(*form->form, {path, Write(u8"other.bin", "x")});
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(Shown(), shown);
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(DigestpadFormTest, CopyAllPutsOneTaggedLinePerRowOnTheClipboardByItsShortcutToo) {
  probe::Click(form->computeButton);
  gui::SetClipboardText("");
  probe::PressKey(*form->form, "Ctrl+Shift+C");
  const std::string text = probe::ClipboardText();
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, form->DisplayRows().size());
  EXPECT_EQ(text.rfind(std::string("HAVAL (\"") + kInitialText + "\") = F38B", 0), 0u) << text;
  EXPECT_EQ(form->DigestLines().substr(0, 40), text.substr(0, 40));
}

TEST_F(DigestpadFormTest, TheOpenShortcutRunsTheDialogAndEnterOnAButtonClicksIt) {
  form->textEdit.SetFocus();
  probe::PressKey(*form->form, "Ctrl+O");
  EXPECT_EQ(dialogs_, 1);
  form->fileButton.SetFocus();
  probe::PressKey(*form->form, "Enter");
  EXPECT_EQ(dialogs_, 2);
  form->computeButton.SetFocus();
  probe::PressKey(*form->form, "Space");
  ExpectLineDigests();
}

}  // namespace
