// The top-level window on Qt Widgets; see gui/MainWindow.h.
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTreeWidget>
#include <QUrl>
#include <limits>
#include <optional>

#include "gui/MainWindow.h"
#include "gui/qt/Peers.h"

namespace gui {
namespace {

using qt::ToQString;

class SelfSizingLabel final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) adjustSize();
  }
};

// The local files that a drag carries, in the file system's encoding; nothing
// when it carries anything else.
std::optional<std::vector<std::string>> DroppedFiles(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  std::vector<std::string> paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return std::nullopt;
    paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return paths;
}

// Takes the drags of local files from the window and its controls (an edit box
// would otherwise insert the files' addresses as text) to a handler.
class FileDropFilter final : public QObject {
 public:
  using Handler = std::function<void(const MainWindow::FileDrop&)>;
  FileDropFilter(QObject* parent, Handler handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!DroppedFiles(drag->mimeData())) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const auto paths = DroppedFiles(drop->mimeData());
        if (!paths) return false;
        drop->acceptProposedAction();
        handler_({*paths, (drop->modifiers() & Qt::ControlModifier) != 0});
        return true;
      }
      default:
        return false;
    }
  }

 private:
  Handler handler_;
};

}  // namespace

// Enter (the main keyboard's or the keypad's) on a focused button clicks it, as
// Space does.
bool EnterClicks::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  auto* button = static_cast<QPushButton*>(watched);
  if (!button->isEnabled()) return false;
  button->click();
  return true;
}

namespace {

// Closes a window when its owner closes.
class ClosesWithOwner final : public QObject {
 public:
  explicit ClosesWithOwner(QWidget* owned) : QObject(owned), owned_(owned) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Close) owned_->close();
    return false;
  }

 private:
  QWidget* owned_;
};

// The context menu of the focused control, or of the window, as the menu key opens it.
void OpenContextMenu(QWidget* window) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr || target->window() != window) target = window;
  QPoint at = target->rect().center();
  // In a text field, at the text cursor.
  const QRect cursor = target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  if (cursor.isValid()) at = cursor.center();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
  QApplication::sendEvent(target, &event);
}

}  // namespace

void MainWindow::OnFilesDropped(
    std::function<void(const std::vector<std::string>& paths)> handler) {
  OnFileDrop([handler = std::move(handler)](const FileDrop& drop) { handler(drop.paths); });
}

void MainWindow::OnFileDrop(std::function<void(const FileDrop& drop)> handler) {
  auto* filter = new FileDropFilter(peer_->widget.get(), std::move(handler));
  peer_->widget->setAcceptDrops(true);
  peer_->widget->installEventFilter(filter);
  for (QWidget* child : peer_->widget->findChildren<QWidget*>()) child->installEventFilter(filter);
}

MainWindow::MainWindow(std::string_view caption, int width, int height)
    : peer_(std::make_unique<WindowPeer>()) {
  peer_->widget = std::make_unique<QWidget>(nullptr, Qt::Window);
  peer_->widget->setWindowTitle(ToQString(caption));
  peer_->widget->resize(width, height);
  QWidget* widget = peer_->widget.get();
  // The window's context menu shows its items' tooltips, which Qt's menu of
  // actions (Qt::ActionsContextMenu) would not.
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(widget, &QWidget::customContextMenuRequested, widget, [widget](QPoint at) {
    if (widget->actions().isEmpty()) return;
    auto* menu = new QMenu(widget);
    menu->setToolTipsVisible(true);
    menu->addActions(widget->actions());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(widget->mapToGlobal(at));
  });
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), widget);
  QObject::connect(menuKey, &QShortcut::activated, widget, [widget] { OpenContextMenu(widget); });
}

MainWindow::~MainWindow() {
  // Controls first: no click can reach a record that is being released.
  peer_->widget.reset();
  while (!objects_.empty()) objects_.pop_back();
}

Label MainWindow::AddLabel(std::string_view text) {
  auto* label = new SelfSizingLabel(ToQString(text), peer_->widget.get());
  label->setTextFormat(Qt::PlainText);
  label->adjustSize();
  return Label(peer_->Add(label));
}

EditBox MainWindow::AddEditBox(Echo echo) {
  auto* edit = new QLineEdit(peer_->widget.get());
  edit->resize(100, 22);
  // Qt cuts a line edit's text at 32767 characters unless told otherwise; the
  // boxes take texts of any length.
  edit->setMaxLength(std::numeric_limits<int>::max());
  if (echo == Echo::kMasked) edit->setEchoMode(QLineEdit::Password);
  return EditBox(peer_->Add(edit));
}

Button MainWindow::AddButton(std::string_view caption) {
  auto* button = new QPushButton(ToQString(caption), peer_->widget.get());
  button->resize(64, 22);
  return Button(peer_->Add(button));
}

ListView MainWindow::AddListView() {
  auto* list = new QTreeWidget(peer_->widget.get());
  list->resize(200, 100);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setAllColumnsShowFocus(true);
  return ListView(peer_->Add(list));
}

Action MainWindow::AddContextAction(std::string_view text, std::function<void()> handler) {
  auto* action = new QAction(ToQString(text), peer_->widget.get());
  QObject::connect(action, &QAction::triggered, action,
                   [handler = std::move(handler)] { handler(); });
  peer_->widget->addAction(action);
  return Action(peer_->Add(action));
}

void MainWindow::Show() {
  QWidget* widget = peer_->widget.get();
  if (widget->isVisible()) {
    widget->raise();
  } else {
    widget->show();
  }
  widget->activateWindow();
}

void MainWindow::SetOwner(MainWindow& owner) {
  QWidget* widget = peer_->widget.get();
  widget->setAttribute(Qt::WA_QuitOnClose, false);
  owner.peer_->widget->installEventFilter(new ClosesWithOwner(widget));
}

void MainWindow::SetCaption(std::string_view caption) {
  peer_->widget->setWindowTitle(ToQString(caption));
}

void MainWindow::SetIcon(std::string_view name) {
  const QString icon = ToQString(name);
  peer_->widget->setWindowIcon(QIcon::fromTheme(icon, QIcon(":/icons/" + icon + ".svg")));
}

void MainWindow::RemoveMaximiseButton() {
  peer_->widget->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint);
}

void MainWindow::CentreOnScreen() {
  const QScreen* screen = peer_->widget->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect area = peer_->widget->rect();
  area.moveCenter(screen->availableGeometry().center());
  peer_->widget->move(area.topLeft());
}

void MainWindow::LockSize() {
  peer_->widget->setFixedSize(peer_->widget->size());
  RemoveMaximiseButton();
}

}  // namespace gui
