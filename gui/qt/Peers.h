// The Qt backend's records behind the toolkit's handles, and the conversions
// that its files share.
#pragma once

#include <QAction>
#include <QApplication>
#include <QString>
#include <QWidget>
#include <deque>
#include <memory>
#include <string_view>

namespace gui {

class WindowPeer;

// A control: its widget, a child of its window's widget.
class ControlPeer {
 public:
  QWidget* widget = nullptr;
  WindowPeer* window = nullptr;
};

class ActionPeer {
 public:
  QAction* action = nullptr;
};

// A window: its widget, which owns the controls' widgets, and the records of
// its controls and menu items, which live as long as the window.
class WindowPeer {
 public:
  // A control added to a window on the screen shows at once, as one added
  // before the window shows does with it.
  ControlPeer* Add(QWidget* control) {
    if (widget->isVisible()) control->show();
    return &controls.emplace_back(ControlPeer{control, this});
  }
  ActionPeer* Add(QAction* item) { return &actions.emplace_back(ActionPeer{item}); }

  std::unique_ptr<QWidget> widget;
  std::deque<ControlPeer> controls;
  std::deque<ActionPeer> actions;
};

class ApplicationPeer {
 public:
  ApplicationPeer(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

// Makes Enter on a focused button click it (Button::SetClickOnEnter).
class EnterClicks final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace qt {

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace qt
}  // namespace gui
