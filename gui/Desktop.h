// The desktop's clipboard, and file names as texts for messages.
#pragma once

#include <string>
#include <string_view>

namespace gui {
// A path in the file system's own encoding (as OpenFileDialog::Run gives it), as
// UTF-8 for a message: every character as the file system gives it.
std::string FileNameText(const std::string& path);

// The UTF-8 `text` on the system clipboard, as the text that paste gives.
void SetClipboardText(std::string_view text);

}  // namespace gui
