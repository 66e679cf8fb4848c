// The tests' view of the Qt backend: the widgets read as they stand, and the
// user's clicks, keys and drops as Qt's test events; see gui/Probe.h.
#include "gui/Probe.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest/QTest>
#include <cstdlib>

#include "gui/MainWindow.h"
#include "gui/qt/Peers.h"
#include "gui/qt/Widgets.h"

namespace gui::probe {
namespace {

QWidget* Of(const Control& control) {
  return control.Peer()->widget;
}

QWidget* Of(const MainWindow& window) {
  return window.Peer()->widget.get();
}

Highlight MarkOfColour(const QColor& colour) {
  if (colour == QColor(0xC6, 0xEF, 0xCE)) return Highlight::kMatch;
  if (colour == QColor(0xFF, 0xC7, 0xCE)) return Highlight::kMismatch;
  return Highlight::kNone;
}

bool TakesTab(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && !w->isHidden();
}

}  // namespace

std::string Text(const Control& control) {
  QWidget* w = Of(control);
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* button = qobject_cast<QPushButton*>(w)) return button->text().toStdString();
  return {};
}

Rect Geometry(const Control& control) {
  const QRect r = Of(control)->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

bool IsEnabled(const Control& control) {
  return Of(control)->isEnabled();
}

bool HasFocus(const Control& control) {
  QWidget* w = Of(control);
  return w->window()->focusWidget() == w;
}

ControlPeer* NextInTabOrder(const Control& control, bool back) {
  QWidget* w = Of(control);
  do {
    w = back ? w->previousInFocusChain() : w->nextInFocusChain();
  } while (w != Of(control) && !TakesTab(w));
  for (ControlPeer& peer : control.Peer()->window->controls) {
    if (peer.widget == w) return &peer;
  }
  return nullptr;
}

bool IsReadOnly(const EditBox& box) {
  return qt::Widget(box)->isReadOnly();
}

bool IsMasked(const EditBox& box) {
  return qt::Widget(box)->echoMode() == QLineEdit::Password;
}

Highlight MarkOf(const EditBox& box) {
  return MarkOfColour(qt::Widget(box)->palette().color(QPalette::Base));
}

Highlight RowMark(const ListView& list, int row) {
  const QTreeWidgetItem* item = qt::Widget(list)->topLevelItem(row);
  if (item->data(0, Qt::BackgroundRole).isNull()) return Highlight::kNone;
  return MarkOfColour(item->background(0).color());
}

std::string ToolTip(const EditBox& box) {
  return qt::Widget(box)->toolTip().toStdString();
}

std::string FontFace(const Control& control) {
  return Of(control)->font().family().toStdString();
}

int FontPixelHeight(const Control& control) {
  return Of(control)->font().pixelSize();
}

std::vector<std::string> MenuItems(const Control& control) {
  std::vector<std::string> texts;
  for (const QAction* action : Of(control)->actions())
    texts.push_back(action->text().toStdString());
  return texts;
}

std::vector<std::string> MenuItems(const MainWindow& window) {
  std::vector<std::string> texts;
  for (const QAction* action : Of(window)->actions()) texts.push_back(action->text().toStdString());
  return texts;
}

bool ChooseMenuItem(const Control& control, std::string_view text) {
  for (QAction* action : Of(control)->actions()) {
    if (action->text() == qt::ToQString(text)) {
      action->trigger();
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
  return qt::Widget(item)->toolTip().toStdString();
}

std::string Shortcut(const Action& item) {
  return qt::Widget(item)->shortcut().toString(QKeySequence::PortableText).toStdString();
}

bool ShowsFromStart(const EditBox& box) {
  return qt::Widget(box)->cursorPosition() == 0;
}

std::vector<std::string> ColumnTitles(const ListView& list) {
  const QTreeWidget* tree = qt::Widget(list);
  std::vector<std::string> titles;
  for (int c = 0; c < tree->columnCount(); ++c) {
    titles.push_back(tree->headerItem()->text(c).toStdString());
  }
  return titles;
}

std::string Caption(const MainWindow& window) {
  return Of(window)->windowTitle().toStdString();
}

Rect ClientArea(const MainWindow& window) {
  const QSize size = Of(window)->size();
  return {0, 0, size.width(), size.height()};
}

bool IsSizeLocked(const MainWindow& window) {
  const QWidget* w = Of(window);
  return w->minimumSize() == w->size() && w->maximumSize() == w->size() &&
         !(w->windowFlags() & Qt::WindowMaximizeButtonHint);
}

bool IsVisible(const MainWindow& window) {
  return Of(window)->isVisible();
}

bool IsCentred(const MainWindow& window) {
  const QWidget* w = Of(window);
  const QScreen* screen = w->screen();
  if (screen == nullptr) return false;
  // To within the frame, whose size the window manager tells only later.
  const QPoint offset = w->geometry().center() - screen->availableGeometry().center();
  return std::abs(offset.x()) <= 4 && std::abs(offset.y()) <= 4;
}

void Click(const Button& button) {
  QTest::mouseClick(qt::Widget(button), Qt::LeftButton);
}

void Type(const EditBox& box, std::string_view utf8) {
  QLineEdit* edit = qt::Widget(box);
  if (!edit->isEnabled() || edit->isReadOnly()) return;
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  edit->insert(qt::ToQString(utf8));
}

void PressKey(MainWindow& window, std::string_view keys) {
  QWidget* top = Of(window);
  if (!top->isVisible()) top->show();
  QApplication::setActiveWindow(top);
  QWidget* target = top->focusWidget() != nullptr ? top->focusWidget() : top;
  if (keys == "Enter") {
    QTest::keyClick(target, Qt::Key_Return);
    return;
  }
  const QKeySequence sequence =
      QKeySequence::fromString(qt::ToQString(keys), QKeySequence::PortableText);
  const QKeyCombination key = sequence[0];
  QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

void Drop(MainWindow& window, const std::vector<std::string>& paths, bool control) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
  data.setUrls(urls);
  QWidget* target = Of(window);
  const Qt::KeyboardModifiers keys = control ? Qt::ControlModifier : Qt::NoModifier;
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, keys);
  QApplication::sendEvent(target, &drop);
}

void Close(MainWindow& window) {
  Of(window)->close();
}

std::string ClipboardText() {
  return QGuiApplication::clipboard()->text().toStdString();
}

void ProcessEvents() {
  QCoreApplication::processEvents();
}

void RunUntil(const std::function<bool()>& done) {
  QCoreApplication::processEvents();
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace gui::probe
