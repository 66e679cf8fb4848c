// The windows toolkit of Digestpad and Cloakpad: a thin layer over Qt Widgets
// with what their windows use and nothing more. The windows' own texts
// (captions, labels, messages) cross it as UTF-8; Windows-1251 bytes
// (platform/Cp1251.h) cross it only where they are hashed, encrypted or shown as
// bytes: an edit box's Text(), SetCodePageText() and ShowBytes().
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Object.h"
#include "platform/SecretBytes.h"

class QAction;
class QApplication;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace gui {

class MainWindow;

// Platform start-up and the message loop: exactly one per process, made before
// any window and released after the last one.
class Application {
 public:
  // `name` names the program; its user settings live in
  // $XDG_CONFIG_HOME/<name>/<name>.conf (~/.config when the variable is unset).
  Application(int& argc, char** argv, std::string_view name);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Shows `window` and runs the message loop until it closes; returns the loop's
  // exit code. `first`, when set, runs once the loop has started, with the window
  // on the screen.
  int Run(MainWindow& window, std::function<void()> first = {});

 private:
  std::unique_ptr<QApplication> app_;
};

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

  QWidget* Widget() const { return widget_; }

 protected:
  Control() = default;
  explicit Control(QWidget* widget) : widget_(widget) {}

 private:
  QWidget* widget_ = nullptr;
};

// A label that sizes itself to its text and font.
class Label : public Control {
 public:
  Label() = default;
  QLabel* Widget() const;

 private:
  friend class MainWindow;
  explicit Label(QLabel* label);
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

// How a setting was found in the user's settings file of the program
// (SettingsFileName()).
enum class SettingStatus {
  kFound,       // there, as one text
  kNoFile,      // there is no settings file
  kAbsent,      // the file is there and was read, but holds no such setting
  kUnreadable,  // the file is there but cannot be read (no permission, a folder, a broken link)
  kUnparsable,  // the file is not in the settings format
  // Not one text as written: a list (a comma outside quotes), a text cut short by
  // a comment (a semicolon outside quotes) or a value of another type.
  kNotOneText,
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

  QAction* Widget() const { return action_; }

 private:
  friend class EditBox;
  friend class MainWindow;
  explicit Action(QAction* action) : action_(action) {}
  QAction* action_ = nullptr;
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
  // VisibleCharacter gives for it, from the start.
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

  QLineEdit* Widget() const;

 private:
  friend class MainWindow;
  explicit EditBox(QLineEdit* edit);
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

  QPushButton* Widget() const;

 private:
  friend class MainWindow;
  explicit Button(QPushButton* button);
};

// A program's top-level window. It owns its controls and the objects registered
// with it; releasing it releases the controls first, then the objects, newest first.
class MainWindow {
 public:
  // A window with `caption` and a client area of `width` x `height` pixels.
  MainWindow(std::string_view caption, int width, int height);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Controls on the client area, at (0, 0) until moved; each with the default
  // size told here.
  Label AddLabel(std::string_view text);         // its text's size
  EditBox AddEditBox(Echo echo = Echo::kPlain);  // 100 x 22
  Button AddButton(std::string_view caption);    // 64 x 22

  // Hands `object` to the window, to be released with it.
  template <class T>
  T* Register(std::unique_ptr<T> object) {
    T* raw = object.get();
    objects_.push_back(std::move(object));
    return raw;
  }

  // Runs `handler` with the paths of the local files dropped anywhere on the
  // window (each in the file system's own encoding, as OpenFileDialog::Run gives
  // it). Call it once the controls exist: they pass such drops on to it.
  void OnFilesDropped(std::function<void(const std::vector<std::string>& paths)> handler);
  // While disabled, the window refuses drags of files.
  void SetFileDropsEnabled(bool enabled);
  // Adds an item to the context menu of the window's background, its labels and
  // its buttons.
  Action AddContextAction(std::string_view text, std::function<void()> handler);
  void SetCaption(std::string_view caption);
  // The window's icon: `name` from the desktop's icon theme (where the installed
  // programs put theirs), else the SVG built into the toolkit as
  // ":/icons/<name>.svg". Drawing it needs Qt's SVG plugin at run time.
  void SetIcon(std::string_view name);
  void RemoveMaximiseButton();
  // Puts the window in the middle of the screen's work area, by the size of its
  // client area: the frame belongs to the window manager, which tells its size
  // only once the window is shown.
  void CentreOnScreen();
  // Fixes the client area at its present size: the borders do not resize the
  // window, and there is nothing to maximise, so the maximise button goes too.
  void LockSize();

  QWidget* Widget() const { return widget_.get(); }

 private:
  std::unique_ptr<QWidget> widget_;
  std::vector<std::unique_ptr<platform::Object>> objects_;
  bool dropsEnabled_ = true;
};

// A window record together with the main window that owns it (the record is one
// of the window's registered objects). Releasing the form releases the window
// with everything registered with it.
template <class Record>
class OwnedForm {
 public:
  OwnedForm(std::unique_ptr<MainWindow> window, Record* record)
      : window_(std::move(window)), record_(record) {}

  Record& operator*() const { return *record_; }
  Record* operator->() const { return record_; }

 private:
  std::unique_ptr<MainWindow> window_;
  Record* record_;
};

// A window laid out as a table: one row per control, in creation order.
inline constexpr int kOwnWidth = 0;  // a label's width: its text's

template <class Record>
struct LayoutRow {
  // The record's member that refers to the control; its type gives the kind.
  std::variant<Label Record::*, EditBox Record::*, Button Record::*> member;
  const char* text;  // UTF-8
  int left;
  int top;
  int width;
  Echo echo = Echo::kPlain;
};

// Creates the controls of `rows` on `window`, in table order, each with its
// text, place and width and the font `face` of `pixelHeight`; edit boxes get
// the window-background colour. Each control is stored in its member of `record`.
template <class Record>
void CreateControls(MainWindow& window, Record& record, std::span<const LayoutRow<Record>> rows,
                    std::string_view face, int pixelHeight) {
  for (const auto& row : rows) {
    Control* control = nullptr;
    if (auto label = std::get_if<Label Record::*>(&row.member)) {
      control = &(record.** label = window.AddLabel(row.text));
    } else if (auto edit = std::get_if<EditBox Record::*>(&row.member)) {
      EditBox& box = record.** edit = window.AddEditBox(row.echo);
      box.SetBackground(SystemColour::kWindowBackground);
      box.SetText(row.text);
      control = &box;
    } else if (auto button = std::get_if<Button Record::*>(&row.member)) {
      control = &(record.** button = window.AddButton(row.text));
    }
    control->SetPosition(row.left, row.top);
    control->SetFont(face, pixelHeight);
    if (row.width != kOwnWidth) control->SetWidth(row.width);
  }
}

// Tab moves through `controls` in this order, Shift+Tab back.
void SetTabOrder(std::initializer_list<Control> controls);

// An open-file dialog: one existing file, in an existing folder.
class OpenFileDialog final : public platform::Object {
 public:
  // Windows form: pairs of description and patterns, all separated by "|", the
  // patterns of one pair by ";" ("Any file|*.*", "Text|*.txt;*.log").
  void SetFilter(std::string_view filter);
  const std::string& Filter() const { return filter_; }
  void SetOwner(MainWindow& owner) { owner_ = &owner; }

  // Runs the dialog modally over its owner. Returns the chosen file's path in the
  // file system's own encoding (ready for InputFile::Open, whatever characters
  // the name has), or nothing when the user cancels.
  std::optional<std::string> Run();

 private:
  std::string filter_;
  MainWindow* owner_ = nullptr;
};

std::unique_ptr<OpenFileDialog> NewOpenFileDialog();

// A save-file dialog: a name in an existing folder; choosing an existing file
// asks first whether to replace it.
class SaveFileDialog final : public platform::Object {
 public:
  void SetOwner(MainWindow& owner) { owner_ = &owner; }

  // Runs the dialog modally over its owner, starting at `proposed` (a path in the
  // file system's encoding). Returns the chosen path in that encoding, or nothing
  // when the user cancels.
  std::optional<std::string> Run(const std::string& proposed);

 private:
  MainWindow* owner_ = nullptr;
};

std::unique_ptr<SaveFileDialog> NewSaveFileDialog();

// Shows the UTF-8 `text` in a modal error box over `owner`, with the owner's caption.
void ShowError(MainWindow& owner, std::string_view text);

// The path of the program's user settings file, as UTF-8 for a message:
// $XDG_CONFIG_HOME/<name>/<name>.conf (see Application).
std::string SettingsFileName();

// A path in the file system's own encoding (as OpenFileDialog::Run gives it), as
// UTF-8 for a message: every character as the file system gives it.
std::string FileNameText(const std::string& path);

// Modal dialogs wait for a person. Tests answer them through this seam: a
// function that is set runs in place of its dialog; an empty one (the default)
// lets the real dialog run.
struct ModalSeam {
  std::function<std::optional<std::string>(const OpenFileDialog&)> openFile;
  std::function<void(std::string_view text)> error;
  std::function<std::optional<std::string>(const std::string& proposed)> saveFile;
};
void SetModalSeam(ModalSeam seam);

// The UTF-8 `text` on the system clipboard, as the text that paste gives.
void SetClipboardText(std::string_view text);

// The program's user setting `key` (see Application), as UTF-8; nothing when unset.
std::optional<std::string> ReadSetting(std::string_view key);
void WriteSetting(std::string_view key, std::string_view value);

// A count of bytes in the units and number format of the user's locale, with
// one decimal: "2,0 ГБ", "512 байт", "1.2 GB".
std::string DataSizeText(std::uint64_t bytes);

// The character that ShowBytes draws for one Windows-1251 byte: the code page's
// own, except for bytes that would draw nothing, act on the text or have no
// character, which get a visible stand-in that no other byte has:
//   0x00-0x1F  U+2400-U+241F  control pictures ("SOH", "HT", "ESC", ...)
//   0x7F       U+2421         the picture of DEL
//   0x98       U+FFFD         the replacement character: unassigned in the code page
//   0xAD       U+2010         a hyphen for the soft hyphen, which draws nothing
char32_t VisibleCharacter(unsigned char byte);

}  // namespace gui
