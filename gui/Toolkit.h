// The windows toolkit of Digestpad and Cloakpad: what their windows use and
// nothing more, with no type of the toolkit underneath (gui/qt/ puts it on Qt
// Widgets). The parts by job: Controls.h, MainWindow.h, Dialogs.h, Settings.h
// and BackgroundTask.h; here, besides, the desktop's clipboard and the texts of
// file names and sizes for messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gui/Controls.h"
#include "gui/Dialogs.h"
#include "gui/MainWindow.h"
#include "gui/Settings.h"

namespace gui {

// A path in the file system's own encoding (as OpenFileDialog::Run gives it), as
// UTF-8 for a message: every character as the file system gives it.
std::string FileNameText(const std::string& path);

// The UTF-8 `text` on the system clipboard, as the text that paste gives.
void SetClipboardText(std::string_view text);

// A count of bytes in the units and number format of the user's locale, with
// one decimal: "2,0 ГБ", "512 байт", "1.2 GB".
std::string DataSizeText(std::uint64_t bytes);

}  // namespace gui
