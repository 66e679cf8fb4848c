// The modal dialogs on Win32: the common open and save dialogs and the message
// box; see gui/Dialogs.h.
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>

#include <vector>

#include "gui/Backend.h"
#include "gui/MainWindow.h"
#include "gui/win32/Peers.h"

namespace gui {
namespace {

using win32::Narrow;
using win32::Widen;

HWND OwnerWindow(const MainWindow* owner) {
  return owner != nullptr ? owner->Peer()->hwnd : nullptr;
}

// The dialogs' filter form: each description and pattern list ends in a zero,
// and the whole in a second one ("Any file\0*.*\0\0").
std::wstring FilterList(const std::string& filter) {
  std::wstring list = Widen(filter);
  for (wchar_t& c : list) {
    if (c == L'|') c = L'\0';
  }
  list.push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

// Room for a long path (the system's limit for the extended form).
constexpr DWORD kPathRoom = 32768;

std::optional<std::string> Chosen(const std::vector<wchar_t>& buffer) {
  return Narrow(std::wstring_view(buffer.data()));
}

}  // namespace

std::optional<std::string> backend::RunOpenFileDialog(const MainWindow* owner,
                                                      const std::string& filterText) {
  std::vector<wchar_t> file(kPathRoom, L'\0');
  const std::wstring filter = FilterList(filterText);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = OwnerWindow(owner);
  dialog.lpstrFilter = filterText.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathRoom;
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  return Chosen(file);
}

std::optional<std::string> backend::RunSaveFileDialog(const MainWindow* owner,
                                                      const std::string& proposed) {
  std::vector<wchar_t> file(kPathRoom, L'\0');
  std::wstring name = Widen(proposed);
  for (wchar_t& c : name) {
    if (c == L'/') c = L'\\';
  }
  // The proposed name in the name field, its folder as the one shown.
  std::wstring folder;
  if (const auto slash = name.find_last_of(L'\\'); slash != std::wstring::npos) {
    folder = name.substr(0, slash);
    name = name.substr(slash + 1);
  }
  name.copy(file.data(), std::min<std::size_t>(name.size(), kPathRoom - 1));
  // "Files of type": the proposed name's own type, and any file.
  std::wstring extension;
  if (const auto dot = name.find_last_of(L'.'); dot != std::wstring::npos && dot > 0) {
    extension = name.substr(dot + 1);
  }
  const std::wstring filter = extension.empty() ? FilterList("*.*|*.*")
                                                : L"*." + extension + L'\0' + L"*." + extension +
                                                      L'\0' + FilterList("*.*|*.*");
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = OwnerWindow(owner);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathRoom;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
  if (!::GetSaveFileNameW(&dialog)) return std::nullopt;
  return Chosen(file);
}

void backend::ShowErrorBox(MainWindow& owner, std::string_view text) {
  HWND hwnd = owner.Peer()->hwnd;
  const std::wstring caption = win32::WindowText(hwnd);
  ::MessageBoxW(hwnd, Widen(text).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

bool backend::AskYesNoBox(MainWindow& owner, std::string_view question) {
  HWND hwnd = owner.Peer()->hwnd;
  const std::wstring caption = win32::WindowText(hwnd);
  return ::MessageBoxW(hwnd, Widen(question).c_str(), caption.c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace gui
