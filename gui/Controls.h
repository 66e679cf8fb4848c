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
  void SetSize(int width, int height);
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
  // Replaces the UTF-8 text; the label sizes itself to it again.
  void SetText(std::string_view text);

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
  // Runs the item's handler, as a choice in the menu does; a disabled item's
  // handler does not run.
  void Trigger();
  // A disabled item is drawn greyed in every menu that shows it, and neither a
  // choice nor its shortcut runs it.
  void SetEnabled(bool enabled);
  bool IsEnabled() const;
  // The UTF-8 text that the menu shows when the pointer rests on the item.
  void SetToolTip(std::string_view text);
  // A key combination that runs the item while its window is active, written
  // as "Ctrl+O", "Ctrl+Shift+C", "Esc", "F5" (modifiers Ctrl, Shift, Alt, then
  // one key); every menu that shows the item shows it at the item's right.
  void SetShortcut(std::string_view keys);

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
  // Shows `item`, one of the window's own items (MainWindow::AddContextAction),
  // in the box's context menu too, after the usual items.
  void AddContextAction(const Action& item);
  // Fills the box with the user's setting `key` of this program, if it is there
  // as one text (SettingStatus::kFound); otherwise leaves the box as it was. The
  // setting goes in as the user wrote it, so that Text() treats a character
  // outside Windows-1251 as it treats typed text.
  SettingStatus SetTextFromSetting(std::string_view key);

 private:
  friend class MainWindow;
  explicit EditBox(ControlPeer* peer) : Control(peer) {}
};

// A push button. Space on a focused button clicks it.
class Button : public Control {
 public:
  Button() = default;

  // Makes Enter on the focused button click it too (by default Enter does
  // nothing on a button).
  void SetClickOnEnter(bool enabled);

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

// A list of rows in columns with a header, one row selectable at a time,
// scrolled when the rows do not fit; the user cannot edit it. Rows are numbered
// from 0 in the order they were added.
class ListView : public Control {
 public:
  ListView() = default;

  // The header: one UTF-8 title per column, with the width of each but the last,
  // which takes the rest.
  void SetColumns(std::initializer_list<std::string_view> titles,
                  std::initializer_list<int> widths);
  // Removes every row.
  void Clear();
  // Adds a row of UTF-8 cells, one per column; returns its number.
  int AddRow(std::initializer_list<std::string_view> cells);
  void SetCell(int row, int column, std::string_view text);
  std::string Cell(int row, int column) const;
  // Marks the whole row as Highlight marks an edit box.
  void SetRowHighlight(int row, Highlight highlight);
  int RowCount() const;

 private:
  friend class MainWindow;
  explicit ListView(ControlPeer* peer) : Control(peer) {}
};

// Tab moves through `controls` in this order, Shift+Tab back.
void SetTabOrder(std::initializer_list<Control> controls);

}  // namespace gui
