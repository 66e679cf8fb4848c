// The tests' view of the null backend: its records read as they stand, and the
// user's clicks, keys and drops as calls of the handlers that a toolkit's
// events would run; see gui/Probe.h.
#include "gui/Probe.h"

#include <algorithm>

#include "gui/MainWindow.h"
#include "gui/null/Peers.h"

namespace gui::probe {
namespace {

// Runs a copy of `handler`: the handler may replace itself.
void Run(const std::function<void()>& handler) {
  if (!handler) return;
  auto copy = handler;
  copy();
}

void MoveFocus(WindowPeer& window, bool back) {
  const auto order = window.TabOrder();
  if (order.empty()) return;
  auto at = std::find(order.begin(), order.end(), window.focus);
  if (at == order.end()) {
    window.focus = back ? order.back() : order.front();
  } else if (back) {
    window.focus = at == order.begin() ? order.back() : *(at - 1);
  } else {
    window.focus = at + 1 == order.end() ? order.front() : *(at + 1);
  }
}

}  // namespace

std::string Text(const Control& control) {
  return control.Peer()->text;
}

Rect Geometry(const Control& control) {
  const ControlPeer& c = *control.Peer();
  return {c.left, c.top, c.width, c.height};
}

bool IsEnabled(const Control& control) {
  return control.Peer()->enabled;
}

bool HasFocus(const Control& control) {
  return control.Peer()->window->focus == control.Peer();
}

ControlPeer* NextInTabOrder(const Control& control, bool back) {
  WindowPeer& window = *control.Peer()->window;
  ControlPeer* const saved = window.focus;
  window.focus = control.Peer();
  MoveFocus(window, back);
  ControlPeer* next = window.focus;
  window.focus = saved;
  return next;
}

bool IsReadOnly(const EditBox& box) {
  return box.Peer()->readOnly;
}

bool IsMasked(const EditBox& box) {
  return box.Peer()->echo == Echo::kMasked;
}

Highlight MarkOf(const EditBox& box) {
  return box.Peer()->highlight;
}

Highlight RowMark(const ListView& list, int row) {
  return list.Peer()->rowMarks.at(static_cast<std::size_t>(row));
}

std::string ToolTip(const EditBox& box) {
  return box.Peer()->toolTip;
}

std::string FontFace(const Control& control) {
  return control.Peer()->face;
}

int FontPixelHeight(const Control& control) {
  return control.Peer()->fontHeight;
}

std::vector<std::string> MenuItems(const Control& control) {
  std::vector<std::string> texts;
  for (const ActionPeer* action : control.Peer()->actions) texts.push_back(action->text);
  return texts;
}

std::vector<std::string> MenuItems(const MainWindow& window) {
  std::vector<std::string> texts;
  for (const ActionPeer* action : window.Peer()->windowActions) texts.push_back(action->text);
  return texts;
}

bool ChooseMenuItem(const Control& control, std::string_view text) {
  for (ActionPeer* action : control.Peer()->actions) {
    if (action->text == text) {
      if (action->enabled) Run(action->handler);
      return true;
    }
  }
  return false;
}

std::vector<ControlPeer*> Controls(const MainWindow& window) {
  std::vector<ControlPeer*> controls;
  for (ControlPeer& control : window.Peer()->controls) controls.push_back(&control);
  return controls;
}

std::string ToolTip(const Action& item) {
  return item.Peer()->toolTip;
}

std::string Shortcut(const Action& item) {
  return item.Peer()->shortcut;
}

bool ShowsFromStart(const EditBox& /*box*/) {
  return true;  // no scrolling here: every text shows from its start
}

std::vector<std::string> ColumnTitles(const ListView& list) {
  return list.Peer()->columns;
}

std::string Caption(const MainWindow& window) {
  return window.Peer()->caption;
}

Rect ClientArea(const MainWindow& window) {
  return {0, 0, window.Peer()->width, window.Peer()->height};
}

bool IsSizeLocked(const MainWindow& window) {
  return window.Peer()->sizeLocked && !window.Peer()->maximiseButton;
}

bool IsVisible(const MainWindow& window) {
  return window.Peer()->visible && !window.Peer()->closed;
}

bool IsCentred(const MainWindow& window) {
  return window.Peer()->centred;
}

void Click(const Button& button) {
  if (button.Peer()->enabled) Run(button.Peer()->onClick);
}

void Type(const EditBox& box, std::string_view utf8) {
  ControlPeer& control = *box.Peer();
  if (!control.enabled || control.readOnly) return;
  control.window->focus = &control;
  EditBox(box).SetText(utf8);
}

void PressKey(MainWindow& window, std::string_view keys) {
  WindowPeer& peer = *window.Peer();
  // The window's shortcuts first, its own items and its boxes' alike.
  for (ActionPeer& action : peer.actions) {
    if (action.shortcut == keys && action.enabled) {
      Run(action.handler);
      return;
    }
  }
  if (keys == "Tab" || keys == "Shift+Tab") {
    MoveFocus(peer, keys != "Tab");
    return;
  }
  ControlPeer* focus = peer.focus;
  if (focus == nullptr || !focus->enabled) return;
  const bool enter = keys == "Enter";
  if (focus->kind == ControlKind::kButton && (keys == "Space" || (enter && focus->clickOnEnter))) {
    Run(focus->onClick);
  } else if (focus->kind == ControlKind::kEdit && enter) {
    Run(focus->onEnter);
  }
}

void Drop(MainWindow& window, const std::vector<std::string>& paths, bool control) {
  if (window.Peer()->onDrop && !paths.empty()) {
    auto handler = window.Peer()->onDrop;
    handler({paths, control});
  }
}

void Close(MainWindow& window) {
  WindowPeer& peer = *window.Peer();
  for (WindowPeer* owned : std::vector<WindowPeer*>(peer.owned)) {
    owned->closed = true;
    owned->visible = false;
  }
  peer.closed = true;
  peer.visible = false;
  null::Wake();
}

std::string ClipboardText() {
  return null::ClipboardText();
}

void ProcessEvents() {
  null::RunQueued(false);
}

void RunUntil(const std::function<bool()>& done) {
  null::RunQueued(false);
  while (!done()) null::RunQueued(true);
}

}  // namespace gui::probe
