// The program's start-up and its top-level window, which owns the controls and
// the objects registered with it; and windows laid out from a table.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "gui/Controls.h"
#include "platform/Object.h"

namespace gui {

class MainWindow;
// The backend's records of the program's start-up and of a window.
class ApplicationPeer;
class WindowPeer;

// Platform start-up and the message loop: exactly one per process, made before
// any window and released after the last one.
class Application {
 public:
  // `name` names the program; its user settings live in the backend's place for
  // them, $XDG_CONFIG_HOME/<name>/<name>.conf (~/.config when the variable is
  // unset) with Qt on Linux, %APPDATA%\<name>\<name>.ini on Windows. On
  // Windows, argv's texts are replaced by their UTF-8 form from the UTF-16
  // command line, so that a name in any script comes through.
  Application(int& argc, char** argv, std::string_view name);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Shows `window` and runs the message loop until it closes; returns the loop's
  // exit code. `first`, when set, runs once the loop has started, with the window
  // on the screen.
  int Run(MainWindow& window, std::function<void()> first = {});

 private:
  std::unique_ptr<ApplicationPeer> peer_;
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
  ListView AddListView();                        // 200 x 100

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
  // The same, with the keys held at the drop.
  struct FileDrop {
    std::vector<std::string> paths;
    bool control = false;  // Ctrl was held
  };
  void OnFileDrop(std::function<void(const FileDrop& drop)> handler);
  // Adds an item to the context menu of the window's background, its labels and
  // its buttons. The menu shows the items' tooltips. Shift+F10 (or the menu key)
  // opens the context menu of the focused control, or of the window.
  Action AddContextAction(std::string_view text, std::function<void()> handler);
  // Shows the window, or raises and activates it when it is shown already. The
  // main window is shown by Application::Run.
  void Show();
  // Makes this a window that belongs to `owner`: it closes when its owner
  // closes, and it does not keep the program running on its own.
  void SetOwner(MainWindow& owner);
  void SetCaption(std::string_view caption);
  // The window's icon: `name` from the desktop's icon theme (where the installed
  // programs put theirs), else the program's own data/icons/<name>.svg, built
  // into the toolkit (the Qt backend draws it with Qt's SVG plugin, at run time).
  void SetIcon(std::string_view name);
  void RemoveMaximiseButton();
  // Puts the window in the middle of the screen's work area, by the size of its
  // client area: the frame belongs to the window manager, which tells its size
  // only once the window is shown.
  void CentreOnScreen();
  // Fixes the client area at its present size: the borders do not resize the
  // window, and there is nothing to maximise, so the maximise button goes too.
  void LockSize();

  // The backend's record of the window.
  WindowPeer* Peer() const { return peer_.get(); }

 private:
  std::unique_ptr<WindowPeer> peer_;
  std::vector<std::unique_ptr<platform::Object>> objects_;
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

}  // namespace gui
