// What a test reads of the controls and does to them as a user would: the
// same calls on every backend (gui/qt/Probe.cpp, gui/win32/Probe.cpp,
// gui/null/Probe.cpp), so that one test source checks a window on each. Only
// the tests link it (digestpad::toolkit_probe, digestpad::toolkit_null_probe);
// the windows never use it. Every call runs on the window's thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/Controls.h"

namespace gui {

class MainWindow;

namespace probe {

// A rectangle of a window's client area, in the pixels of 96 DPI.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool Contains(const Rect& r) const {
    return r.left >= left && r.top >= top && r.Right() <= Right() && r.Bottom() <= Bottom();
  }
  bool Intersects(const Rect& r) const {
    return r.left < Right() && left < r.Right() && r.top < Bottom() && top < r.Bottom();
  }
  bool operator==(const Rect&) const = default;
};

// The UTF-8 text that a label, a button or an edit box shows.
std::string Text(const Control& control);
Rect Geometry(const Control& control);
bool IsEnabled(const Control& control);
// The control that has its window's focus, or gets it when the window is
// activated.
bool HasFocus(const Control& control);
// The control that Tab moves to from `control` (Shift+Tab with `back`).
ControlPeer* NextInTabOrder(const Control& control, bool back = false);
bool IsReadOnly(const EditBox& box);
bool IsMasked(const EditBox& box);
Highlight MarkOf(const EditBox& box);
Highlight RowMark(const ListView& list, int row);
std::string ToolTip(const EditBox& box);
// The font that a control's text is drawn in, as SetFont gave it.
std::string FontFace(const Control& control);
int FontPixelHeight(const Control& control);

// The texts of the items that the control's context menu offers after the
// toolkit's own (an edit box's copy, paste, ...), and of the window's menu.
std::vector<std::string> MenuItems(const Control& control);
std::vector<std::string> MenuItems(const MainWindow& window);
// Runs the item of that text in the control's context menu, as a choice in
// the menu does; false when the menu has no such item.
bool ChooseMenuItem(const Control& control, std::string_view text);
// The window's controls, in the order they were made.
std::vector<ControlPeer*> Controls(const MainWindow& window);
std::string ToolTip(const Action& item);
std::string Shortcut(const Action& item);  // as SetShortcut wrote it: "Ctrl+Shift+C"
// Whether the box shows its text from the start (not scrolled to its end).
bool ShowsFromStart(const EditBox& box);
std::vector<std::string> ColumnTitles(const ListView& list);

std::string Caption(const MainWindow& window);
Rect ClientArea(const MainWindow& window);  // at (0, 0)
// The window keeps its size: no border resizes it, and it has no maximise button.
bool IsSizeLocked(const MainWindow& window);
bool IsVisible(const MainWindow& window);
// The window stands in the middle of the screen's work area (to within its frame).
bool IsCentred(const MainWindow& window);

// A click with the pointer: runs the button's handler if it is enabled.
void Click(const Button& button);
// Types `utf8` into the box in place of its text, as the user would after
// selecting all of it: nothing happens in a disabled or read-only box.
void Type(const EditBox& box, std::string_view utf8);
// Gives the window the focus and presses `keys` ("Tab", "Shift+Tab", "Enter",
// "Space", "Esc", "Ctrl+O", ...) in its focused control, as the keyboard does:
// the window's shortcuts first, then the control's own keys.
void PressKey(MainWindow& window, std::string_view keys);
// Drops the local files `paths` (in the file system's encoding) on the window,
// with Ctrl held when `control`.
void Drop(MainWindow& window, const std::vector<std::string>& paths, bool control = false);
// Closes the window as its close button does.
void Close(MainWindow& window);

// The text that paste would give now.
std::string ClipboardText();

// Runs the window thread's waiting calls (the background tasks' deliveries)
// and returns; RunUntil runs them, waiting for more, until `done` holds.
void ProcessEvents();
void RunUntil(const std::function<bool()>& done);

}  // namespace probe
}  // namespace gui
