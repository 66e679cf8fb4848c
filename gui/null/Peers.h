// The null backend's records behind the toolkit's handles: each control and
// window is the data that a real toolkit would draw (texts, places, states,
// the tab order) and the handlers that its events would run.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "gui/Controls.h"
#include "gui/MainWindow.h"

namespace gui {

class WindowPeer;

enum class ControlKind { kLabel, kEdit, kButton, kList };

class ActionPeer {
 public:
  std::string text;
  std::function<void()> handler;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;
  std::string toolTip;
  std::string shortcut;  // as SetShortcut wrote it
};

class ControlPeer {
 public:
  ControlKind kind = ControlKind::kLabel;
  WindowPeer* window = nullptr;
  std::string text;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string face;
  int fontHeight = 0;
  bool enabled = true;
  bool readOnly = false;
  Echo echo = Echo::kPlain;
  bool windowBackground = false;
  Highlight highlight = Highlight::kNone;
  std::string toolTip;
  bool clickOnEnter = false;
  std::function<void()> onClick;
  std::function<void()> onTextChanged;
  std::function<void()> onEnter;
  std::vector<ActionPeer*> actions;  // the edit box's menu, after its usual items
  std::vector<std::string> columns;
  std::vector<int> columnWidths;
  std::vector<std::vector<std::string>> rows;
  std::vector<Highlight> rowMarks;

  bool TakesFocus() const { return kind != ControlKind::kLabel; }
  // A label's size: every character half as wide as the font is high, the
  // line three pixels higher than the font.
  void FitToText();
};

class WindowPeer {
 public:
  ControlPeer& Add(ControlKind kind);
  ActionPeer& AddAction(std::string_view text, std::function<void()> handler);
  // The controls that Tab visits, in its order.
  std::vector<ControlPeer*> TabOrder() const;

  std::string caption;
  int width = 0;
  int height = 0;
  bool visible = false;
  bool sizeLocked = false;
  bool maximiseButton = true;
  bool centred = false;
  bool closed = false;
  std::string icon;
  std::deque<ControlPeer> controls;
  std::deque<ActionPeer> actions;
  std::vector<ActionPeer*> windowActions;
  std::vector<ControlPeer*> tabOrder;  // every control that takes the focus
  ControlPeer* focus = nullptr;
  std::function<void(const MainWindow::FileDrop&)> onDrop;
  WindowPeer* owner = nullptr;
  std::vector<WindowPeer*> owned;
};

class ApplicationPeer {
 public:
  std::string name;
};

namespace null {

// The program's name (Application), for its settings.
const std::string& ProgramName();
// Posts `call` to the window's thread from any thread, for `owner`: Drop(owner)
// removes the calls still waiting for it.
void Post(const void* owner, std::function<void()> call);
void Drop(const void* owner);
// Runs the calls waiting for the window's thread; with `wait`, first waits
// until there is one. Returns whether any ran.
bool RunQueued(bool wait);
// Wakes a wait in RunQueued (a window closed).
void Wake();
// What SetClipboardText put on the backend's clipboard.
const std::string& ClipboardText();

}  // namespace null
}  // namespace gui
