// Digestpad's form on the Win32 backend: the layout, the ten digests of the
// line and of a file, the caption, the check row's colours and the clipboard.
#include <windows.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/digestpad/DigestForm.h"
#include "gui/Dialogs.h"
#include "gui/Settings.h"
#include "gui/win32/Peers.h"
#include "gui/win32/Windows.h"
#include "hashes/DigestSet.h"
#include "tests/Win32Support.h"

namespace {

using digestpad::DigestForm;
using gui::win32::Handle;
using testing_win32::ClientRect;
using testing_win32::Text;

// The line's digests, as digestsum -m gives them.
constexpr std::array<const wchar_t*, 10> kLineDigests = {
    L"F38B621D6F67FC0E80F032D5C7B678A02D2B934D5BA395BACBB426FFB8DA2873",
    L"E745CDB704DEA70F3E93D2DB9FDF88D8",
    L"81DC0BBF77503FC9616BEDAB701FF8E0",
    L"0E9EBF9327A8662234D7780B6FD7238B",
    L"F0EC51280FCC70C59E02716E13E8FD9931F233DF",
    L"E719950066C67BE34CBF1F8EBBFD1F6C81B1612B",
    L"5BD7F664EBFD6669F006B849AC3E5428B5C1652B03B7F79CC081341D8725853E",
    L"836CB02EA2DD84A5CA1260065A26E18B5285232B019DBAA7CBDE20026B41DCEB39E92E037DC6B39BDDDE97F5B830"
    L"ACD3",
    L"0AD062299F877F1971CF45DB087D9952D56C53F4566A28447FEBC206830BE792103C1C5AC97E998C8BD656AD4FD2"
    L"8EE10C880A245EAE735FE5AB13FC1DEBABEE",
    L"73DD2EEBFED7AB3C7A86C8FFD619683156CF174EE1B33B1E",
};

class Win32DigestpadTest : public ::testing::Test {
 protected:
  gui::OwnedForm<DigestForm> form = digestpad::NewDigestForm();

  // Every row's box, the ten first and then the family's further digests.
  std::vector<std::wstring> Shown() {
    std::vector<std::wstring> shown;
    for (const auto& row : form->DisplayRows()) shown.push_back(Text(Handle(*row.box)));
    return shown;
  }
  // Rows past the ten each add 24 pixels above the line.
  static constexpr int kMore = 24 * (static_cast<int>(hashes::kFamilySize) - 10);
};

TEST_F(Win32DigestpadTest, OpensWithTheDescribedLayout) {
  HWND window = Handle(*form->form);
  ASSERT_EQ(gui::win32::WindowDpi(*form->form), 96u) << "the tests' wine runs at 96 DPI";
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, 495);
  EXPECT_EQ(client.bottom, 352 + kMore);
  const auto style = ::GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
  EXPECT_EQ(style & WS_THICKFRAME, 0);
  EXPECT_EQ(Text(window), L"Digestpad");
  EXPECT_EQ(Text(Handle(form->textEdit)), L"Тестовая строка для расчета различных хешей");
  struct Place {
    gui::Control control;
    int left, top, width;
  };
  for (const Place& place :
       {Place{form->havalEdit, 64, 8, 425}, Place{form->sha512Edit, 64, 200, 425},
        Place{form->textEdit, 63, 256 + kMore, 354},
        Place{form->computeButton, 424, 256 + kMore, 64},
        Place{form->fileButton, 63, 288 + kMore, 354},
        Place{form->checkEdit, 63, 320 + kMore, 426}}) {
    const RECT at = ClientRect(Handle(place.control));
    EXPECT_EQ(at.left, place.left);
    EXPECT_EQ(at.top, place.top);
    EXPECT_EQ(at.right - at.left, place.width);
    EXPECT_EQ(at.bottom - at.top, 22);
  }
  // Labels sized to their text, inside the window, left of their boxes.
  for (gui::Label* label : {&form->ripemd128Label, &form->ripemd160Label, &form->checkLabel}) {
    const RECT at = ClientRect(Handle(*label));
    EXPECT_GT(at.right - at.left, 10);
    EXPECT_LE(at.right, 63);
  }
}

TEST_F(Win32DigestpadTest, ComputeShowsTheTenDigestsOfTheLineAndEnterDoesToo) {
  form->ComputeClick();
  const auto shown = Shown();
  for (std::size_t i = 0; i < kLineDigests.size(); ++i) EXPECT_EQ(shown[i], kLineDigests[i]) << i;

  for (const auto& row : form->DisplayRows()) row.box->SetText("");
  ::ShowWindow(Handle(*form->form), SW_SHOWNORMAL);
  form->textEdit.SetFocus();
  testing_win32::PressKey(Handle(form->textEdit), VK_RETURN);
  EXPECT_EQ(Shown()[6], kLineDigests[6]);
}

TEST_F(Win32DigestpadTest, APastedDigestMarksItsBoxAndTheCheckRow) {
  form->ComputeClick();
  form->checkEdit.SetText("5bd7f664ebfd6669f006b849ac3e5428b5c1652b03b7f79cc081341d8725853e");
  EXPECT_EQ(form->sha256Edit.Peer()->highlight, gui::Highlight::kMatch);
  EXPECT_EQ(form->checkEdit.Peer()->highlight, gui::Highlight::kMatch);
  EXPECT_EQ(form->md5Edit.Peer()->highlight, gui::Highlight::kNone);
  // The box is drawn in the mark's colour.
  HDC dc = ::GetDC(Handle(form->checkEdit));
  ::SendMessageW(Handle(*form->form), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(Handle(form->checkEdit)));
  EXPECT_EQ(::GetBkColor(dc), RGB(0xC6, 0xEF, 0xCE));
  ::ReleaseDC(Handle(form->checkEdit), dc);

  form->checkEdit.SetText("5bd7f664ebfd6669f006b849ac3e5428b5c1652b03b7f79cc081341d8725853f");
  EXPECT_EQ(form->checkEdit.Peer()->highlight, gui::Highlight::kMismatch);
  EXPECT_EQ(form->sha256Edit.Peer()->highlight, gui::Highlight::kNone);
}

TEST_F(Win32DigestpadTest, AFileRunShowsItsDigestsAndNameInTheCaption) {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::filesystem::path path = std::filesystem::path(temp) / L"Ёлка digestpad.txt";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string line =
        "\xD2\xE5\xF1\xF2\xEE\xE2\xE0\xFF \xF1\xF2\xF0\xEE\xEA\xE0 \xE4\xEB\xFF "
        "\xF0\xE0\xF1\xF7\xE5\xF2\xE0 \xF0\xE0\xE7\xEB\xE8\xF7\xED\xFB\xF5 "
        "\xF5\xE5\xF8\xE5\xE9";
    out << line;
  }
  bool ended = false;
  form->fileRunEnded = [&] { ended = true; };
  const std::u8string name = path.u8string();
  form->ComputeFile(std::string(reinterpret_cast<const char*>(name.data()), name.size()));
  testing_win32::RunUntil([&] { return ended; });
  EXPECT_EQ(Shown()[6], kLineDigests[6]);
  // "(43 байт)" or "(43 bytes)", as the user's language has it.
  const std::wstring caption = Text(Handle(*form->form));
  EXPECT_EQ(caption.rfind(L"Ёлка digestpad.txt (43 ", 0), 0u) << testing::PrintToString(caption);
  EXPECT_TRUE(caption.ends_with(L") — Digestpad"));
  std::filesystem::remove(path);
}

TEST_F(Win32DigestpadTest, CopyAllPutsTheTenTaggedLinesOnTheClipboard) {
  form->ComputeClick();
  form->CopyAllClick();
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const std::wstring text(static_cast<const wchar_t*>(::GlobalLock(data)));
  ::GlobalUnlock(data);
  ::CloseClipboard();
  std::size_t lines = 0;
  for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos;
       at = text.find(L"\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, hashes::kFamilySize);
  EXPECT_EQ(text.rfind(L"HAVAL (\"Тестовая строка для расчета различных хешей\") = F38B", 0), 0u);
}

TEST_F(Win32DigestpadTest, TabRunsTopToBottom) {
  HWND top = Handle(*form->form);
  std::vector<gui::Control> order;
  for (const auto& row : form->DisplayRows()) order.push_back(*row.box);
  for (const gui::Control control :
       {gui::Control(form->textEdit), gui::Control(form->computeButton),
        gui::Control(form->fileButton), gui::Control(form->checkEdit),
        gui::Control(form->havalEdit)}) {
    order.push_back(control);
  }
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_EQ(::GetNextDlgTabItem(top, Handle(order[i]), FALSE), Handle(order[i + 1])) << i;
  }
}

// The SHA-256 of `data` in lowercase hex, as sha256sum writes it.
std::string Sha256Hex(const std::string& data) {
  const hashes::DigestAlgorithm* sha256 = hashes::FindAlgorithm("sha256");
  auto hash = sha256->create();
  hash.ref.Init();
  hash.ref.Update(reinterpret_cast<const std::uint8_t*>(data.data()),
                  static_cast<std::uint32_t>(data.size()));
  hashes::Digest digest(sha256->digestSize);
  hash.ref.Final(digest.data());
  std::string hex = hashes::DigestToHex(digest);
  for (auto& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hex;
}

TEST_F(Win32DigestpadTest, AListOverCyrillicAndEmojiNamesInACyrillicFolderIsCheckedByItsNames) {
  namespace fs = std::filesystem;
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const fs::path folder = fs::path(temp) / L"папка списка \U0001F600";
  fs::remove_all(folder);
  fs::create_directories(folder / L"подпапка");
  const auto write = [&](const fs::path& name, const std::string& content) {
    std::ofstream(folder / name, std::ios::binary) << content;
  };
  write(L"файл1.dat", "one");
  write(L"a.txt", "a");
  write(L"подпапка/вложенный.txt", "nested");
  write(L"\U0001F600.txt", "changed");
  // The names in UTF-8, as sha256sum writes them on any system.
  std::string list =
      Sha256Hex("one") +
      "  \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB"
      "1.dat\n" +
      Sha256Hex("a") + "  a.txt\n" + Sha256Hex("nested") +
      "  \xD0\xBF\xD0\xBE\xD0\xB4\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/"
      "\xD0\xB2\xD0\xBB\xD0\xBE\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB9.txt\n" +
      Sha256Hex("before") + "  \xF0\x9F\x98\x80.txt\n" + Sha256Hex("gone") +
      "  \xD0\xBD\xD0\xB5\xD1\x82.txt\n";
  write(L"Привет мир.sha256", list);
  const std::u8string path = (folder / L"Привет мир.sha256").u8string();
  form->CheckList(std::string(path.begin(), path.end()));
  ASSERT_NE(form->listCheck, nullptr);
  auto& window = **form->listCheck;
  bool ended = !window.Running();
  window.checkRunEnded = [&] { ended = true; };
  testing_win32::RunUntil([&] { return ended; });
  window.checkRunEnded = nullptr;
  EXPECT_EQ(window.Summary(), "3 верно, 1 не совпадает, 1 отсутствует") << window.Report();
  const std::wstring caption = Text(Handle(*window.form));
  EXPECT_EQ(caption.rfind(L"Привет мир.sha256 — ", 0), 0u) << testing::PrintToString(caption);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

TEST_F(Win32DigestpadTest, ASettingThatCannotBeWrittenIsReported) {
  namespace fs = std::filesystem;
  const std::string name = gui::SettingsFileName();
  const fs::path settings(std::u8string(name.begin(), name.end()));
  fs::remove(settings);
  fs::create_directories(settings);  // a folder where the file should be
  std::string told;
  gui::ModalSeam seam;
  seam.error = [&](std::string_view text) { told = text; };
  gui::SetModalSeam(std::move(seam));
  form->SetLineEncoding(true);
  gui::SetModalSeam({});
  fs::remove(settings);
  EXPECT_NE(told.find("Не удалось сохранить"), std::string::npos) << told;
  EXPECT_NE(told.find(name), std::string::npos) << told;
  // Written where it can be, with Windows' line ends.
  form->SetLineEncoding(false);
  std::ifstream in(settings, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "[General]\r\nlineEncoding=windows-1251\r\n");
  in.close();
  fs::remove(settings);
}

}  // namespace
