// The controls of a window, as handles on what the backend made: labels, edit
// boxes, buttons and context-menu items. The windows' own texts (captions,
// labels, messages) cross as UTF-8; Windows-1251 bytes (platform/Cp1251.h) cross
// only where they are hashed, encrypted or shown as bytes: an edit box's Text(),
// SetCodePageText() and ShowBytes().
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "gui/Settings.h"
#include "platform/SecretBytes.h"

namespace gui {

// The backend's records of a control and of a menu item, which belong to their
// window; the interface only refers to them.
class ControlPeer;
class ActionPeer;

// A handle on a control. The control belongs to its window, which releases it;
// a handle is copied freely and must not outlive the window.
class Control {
 public:
  // Relative to the window's client area, in pixels.
  void SetPosition(int left, int top);
  void SetWidth(int width);
  // `face` is a font family; `pixelHeight` the height of its characters (the em
  // size, what Windows calls a negative font height).
  void SetFont(std::string_view face, int pixelHeight);
  // A disabled control takes no clicks, keys or drops and is drawn greyed.
  void SetEnabled(bool enabled);
  // Gives the control the keyboard focus, or, while its window is hidden, the
  // focus that the window gives on showing.
  void SetFocus();

  // The backend's record of the control; null for a handle on nothing.
  ControlPeer* Peer() const { return peer_; }

 protected:
  Control() = default;
  explicit Control(ControlPeer* peer) : peer_(peer) {}

 private:
  ControlPeer* peer_ = nullptr;
};

// A label that sizes itself to its text and font.
class Label : public Control {
 public:
  Label() = default;

 private:
  friend class MainWindow;
  explicit Label(ControlPeer* peer) : Control(peer) {}
};

// How an edit box shows its text.
enum class Echo {
  kPlain,
  kMasked,  // one mask character for each character: a password box
};

// The system colours that a control's background may take.
enum class SystemColour {
  kWindowBackground,  // the background of text fields (Windows' COLOR_WINDOW)
};

// A mark on an edit box: light green or light red behind black text, readable
// in any theme (contrast far above 4.5:1).
enum class Highlight {
  kNone,  // the box's own colours
  kMatch,
  kMismatch,
};

// A handle on a menu item made by AddContextAction; it belongs to its window.
class Action {
 public:
  Action() = default;
  // Makes the item one that shows a check mark, and sets or clears the mark.
  void SetChecked(bool checked);
  bool IsChecked() const;
  // Runs the item's handler, as a choice in the menu does.
  void Trigger();

  ActionPeer* Peer() const { return peer_; }

 private:
  friend class EditBox;
  friend class MainWindow;
  explicit Action(ActionPeer* peer) : peer_(peer) {}
  ActionPeer* peer_ = nullptr;
};

// A single-line edit box with a border, 22 pixels high.
class EditBox : public Control {
 public:
  EditBox() = default;

  // The text as Windows-1251 bytes, or nothing if it holds a character that the
  // code page lacks (the caller reports that; it never gets a substitute).
  std::optional<std::string> Text() const;
  // The same into a secret buffer (a pass phrase): false, with `out` empty, when
  // a character lacks a byte in the code page.
  bool Text(platform::SecretBytes& out) const;
  // Shows the UTF-8 `text`, from its start.
  void SetText(std::string_view text);
  // Shows the Windows-1251 `text` up to its first zero byte, from its start.
  void SetCodePageText(std::string_view text);
  // Shows every one of `bytes`, zero bytes included, each as the character that
  // platform::VisibleCharacter gives for it, from the start.
  void ShowBytes(std::string_view bytes);
  // The text as UTF-8, whatever its characters.
  std::string Utf8Text() const;
  void SetToolTip(std::string_view text);
  void SetBackground(SystemColour colour);
  void SetHighlight(Highlight highlight);
  // A read-only box keeps its text from the user's keys; selecting and copying
  // it stay.
  void SetReadOnly(bool readOnly);
  // Runs `handler` after every change of the text, by the user or the program.
  void OnTextChanged(std::function<void()> handler);
  // Runs `handler` when Enter is pressed in the box.
  void OnEnter(std::function<void()> handler);
  // Adds an item with the UTF-8 `text` to the box's context menu, after the
  // usual items (copy, select all, ...); `handler` runs when it is chosen.
  Action AddContextAction(std::string_view text, std::function<void()> handler);
  // Fills the box with the user's setting `key` of this program, if it is there
  // as one text (SettingStatus::kFound); otherwise leaves the box as it was. The
  // setting goes in as the user wrote it, so that Text() treats a character
  // outside Windows-1251 as it treats typed text.
  SettingStatus SetTextFromSetting(std::string_view key);

 private:
  friend class MainWindow;
  explicit EditBox(ControlPeer* peer) : Control(peer) {}
};

// A push button.
class Button : public Control {
 public:
  Button() = default;

  void SetText(std::string_view text);
  // Runs `handler` on every click, on the window's thread.
  void OnClick(std::function<void()> handler);
  // Runs `(record.*handler)()` on every click: the click event of a window
  // record, which the window releases after its controls.
  template <class Record>
  void OnClick(Record& record, void (Record::*handler)()) {
    OnClick([&record, handler] { (record.*handler)(); });
  }

 private:
  friend class MainWindow;
  explicit Button(ControlPeer* peer) : Control(peer) {}
};

// Tab moves through `controls` in this order, Shift+Tab back.
void SetTabOrder(std::initializer_list<Control> controls);

}  // namespace gui
