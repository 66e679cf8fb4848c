// What the backend-neutral half of the toolkit (gui/*.cpp) asks of the backend
// beyond the public entry points: the toolkit's own dialogs and the bytes of
// the settings file. Each backend (gui/qt/, gui/win32/, gui/null/) defines
// these; the windows never call them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gui/Settings.h"

namespace gui {

class MainWindow;

namespace backend {

// The system's dialogs, run modally over `owner` (null: over no window);
// gui/Dialogs.cpp answers them from the tests' seam first.
std::optional<std::string> RunOpenFileDialog(const MainWindow* owner, const std::string& filter);
std::optional<std::string> RunSaveFileDialog(const MainWindow* owner, const std::string& proposed);
void ShowErrorBox(MainWindow& owner, std::string_view text);
bool AskYesNoBox(MainWindow& owner, std::string_view question);

// The user's settings file (SettingsFileName()): its bytes into `content` and
// kFound, or why there are none to read (kNoFile, kUnreadable). The caller
// wipes `content` (it may hold a pass phrase), whatever the result.
SettingStatus ReadSettingsFile(std::string& content);

}  // namespace backend
}  // namespace gui
