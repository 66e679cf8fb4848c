// The controls on Qt Widgets; see gui/Controls.h.
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <string>

#include "gui/Controls.h"
#include "gui/MainWindow.h"
#include "gui/qt/Peers.h"
#include "gui/qt/Widgets.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace qt {

QWidget* Widget(const Control& control) {
  return control.Peer()->widget;
}

QLabel* Widget(const Label& label) {
  return static_cast<QLabel*>(label.Peer()->widget);
}

QLineEdit* Widget(const EditBox& box) {
  return static_cast<QLineEdit*>(box.Peer()->widget);
}

QPushButton* Widget(const Button& button) {
  return static_cast<QPushButton*>(button.Peer()->widget);
}

QTreeWidget* Widget(const ListView& list) {
  return static_cast<QTreeWidget*>(list.Peer()->widget);
}

QAction* Widget(const Action& action) {
  return action.Peer()->action;
}

QWidget* Widget(const MainWindow& window) {
  return window.Peer()->widget.get();
}

}  // namespace qt

namespace {

using qt::ToQString;

// The marks' colours: light green or light red behind black text.
QColor MarkColour(Highlight highlight) {
  return highlight == Highlight::kMatch ? QColor(0xC6, 0xEF, 0xCE) : QColor(0xFF, 0xC7, 0xCE);
}

// Gives the box the context menu of its usual items followed by its own.
void UseOwnMenu(QLineEdit* edit) {
  if (edit->contextMenuPolicy() == Qt::CustomContextMenu) return;
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [edit](QPoint at) {
    QMenu* menu = edit->createStandardContextMenu();
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    menu->addActions(edit->actions());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(edit->mapToGlobal(at));
  });
}

}  // namespace

void Control::SetPosition(int left, int top) {
  qt::Widget(*this)->move(left, top);
}

void Control::SetWidth(int width) {
  auto* widget = qt::Widget(*this);
  widget->resize(width, widget->height());
}

void Control::SetSize(int width, int height) {
  qt::Widget(*this)->resize(width, height);
}

void Control::SetFont(std::string_view face, int pixelHeight) {
  QFont font(ToQString(face));
  font.setPixelSize(pixelHeight);
  qt::Widget(*this)->setFont(font);
}

void SetTabOrder(std::initializer_list<Control> controls) {
  const Control* previous = nullptr;
  for (const Control& control : controls) {
    if (previous != nullptr) QWidget::setTabOrder(qt::Widget(*previous), qt::Widget(control));
    previous = &control;
  }
}

void Control::SetEnabled(bool enabled) {
  qt::Widget(*this)->setEnabled(enabled);
}

void Control::SetFocus() {
  qt::Widget(*this)->setFocus(Qt::OtherFocusReason);
}

void Action::SetChecked(bool checked) {
  auto* action = qt::Widget(*this);
  action->setCheckable(true);
  action->setChecked(checked);
}

bool Action::IsChecked() const {
  return qt::Widget(*this)->isChecked();
}

void Action::Trigger() {
  qt::Widget(*this)->trigger();
}

void Action::SetEnabled(bool enabled) {
  qt::Widget(*this)->setEnabled(enabled);
}

bool Action::IsEnabled() const {
  return qt::Widget(*this)->isEnabled();
}

void Action::SetToolTip(std::string_view text) {
  qt::Widget(*this)->setToolTip(ToQString(text));
}

void Action::SetShortcut(std::string_view keys) {
  auto* action = qt::Widget(*this);
  action->setShortcut(QKeySequence::fromString(ToQString(keys), QKeySequence::PortableText));
  action->setShortcutVisibleInContextMenu(true);
}

void Label::SetText(std::string_view text) {
  auto* label = qt::Widget(*this);
  label->setText(ToQString(text));
  label->adjustSize();
}

void EditBox::SetText(std::string_view text) {
  auto* edit = qt::Widget(*this);
  edit->setText(ToQString(text));
  edit->setCursorPosition(0);
}

std::string EditBox::Utf8Text() const {
  QByteArray utf8 = qt::Widget(*this)->text().toUtf8();
  std::string text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  platform::SecureWipe(utf8.data(), static_cast<std::size_t>(utf8.size()));
  return text;
}

void EditBox::SetToolTip(std::string_view text) {
  qt::Widget(*this)->setToolTip(ToQString(text));
}

void EditBox::SetBackground(SystemColour colour) {
  auto* edit = qt::Widget(*this);
  switch (colour) {
    case SystemColour::kWindowBackground: {
      QPalette palette = edit->palette();
      palette.setBrush(QPalette::Base, QGuiApplication::palette().brush(QPalette::Base));
      edit->setPalette(palette);
      break;
    }
  }
}

void EditBox::SetHighlight(Highlight highlight) {
  auto* edit = qt::Widget(*this);
  QPalette palette = edit->palette();
  const QPalette& system = QGuiApplication::palette();
  switch (highlight) {
    case Highlight::kNone:
      palette.setBrush(QPalette::Base, system.brush(QPalette::Base));
      palette.setBrush(QPalette::Text, system.brush(QPalette::Text));
      break;
    case Highlight::kMatch:
    case Highlight::kMismatch:
      palette.setColor(QPalette::Base, MarkColour(highlight));
      palette.setColor(QPalette::Text, Qt::black);
      break;
  }
  edit->setPalette(palette);
}

void EditBox::SetReadOnly(bool readOnly) {
  qt::Widget(*this)->setReadOnly(readOnly);
}

void EditBox::OnTextChanged(std::function<void()> handler) {
  QLineEdit* edit = qt::Widget(*this);
  QObject::connect(edit, &QLineEdit::textChanged, edit,
                   [handler = std::move(handler)] { handler(); });
}

void EditBox::OnEnter(std::function<void()> handler) {
  QLineEdit* edit = qt::Widget(*this);
  QObject::connect(edit, &QLineEdit::returnPressed, edit,
                   [handler = std::move(handler)] { handler(); });
}

Action EditBox::AddContextAction(std::string_view text, std::function<void()> handler) {
  QLineEdit* edit = qt::Widget(*this);
  auto* action = new QAction(ToQString(text), edit);
  QObject::connect(action, &QAction::triggered, action,
                   [handler = std::move(handler)] { handler(); });
  UseOwnMenu(edit);
  edit->addAction(action);
  return Action(Peer()->window->Add(action));
}

void EditBox::AddContextAction(const Action& item) {
  QLineEdit* edit = qt::Widget(*this);
  UseOwnMenu(edit);
  edit->addAction(qt::Widget(item));
}

void Button::SetText(std::string_view text) {
  qt::Widget(*this)->setText(ToQString(text));
}

void Button::SetClickOnEnter(bool enabled) {
  QPushButton* button = qt::Widget(*this);
  auto* filter = button->findChild<EnterClicks*>(QString(), Qt::FindDirectChildrenOnly);
  if (enabled && filter == nullptr) button->installEventFilter(new EnterClicks(button));
  if (!enabled) delete filter;
}

void Button::OnClick(std::function<void()> handler) {
  QPushButton* button = qt::Widget(*this);
  QObject::connect(button, &QPushButton::clicked, button,
                   [handler = std::move(handler)] { handler(); });
}

}  // namespace gui

namespace gui {

void ListView::SetColumns(std::initializer_list<std::string_view> titles,
                          std::initializer_list<int> widths) {
  QTreeWidget* list = qt::Widget(*this);
  QStringList header;
  for (std::string_view title : titles) header.append(ToQString(title));
  list->setColumnCount(static_cast<int>(header.size()));
  list->setHeaderLabels(header);
  int column = 0;
  for (int width : widths) list->setColumnWidth(column++, width);
  list->header()->setStretchLastSection(true);
}

void ListView::Clear() {
  qt::Widget(*this)->clear();
}

int ListView::AddRow(std::initializer_list<std::string_view> cells) {
  QTreeWidget* list = qt::Widget(*this);
  QStringList texts;
  for (std::string_view cell : cells) texts.append(ToQString(cell));
  list->addTopLevelItem(new QTreeWidgetItem(texts));
  return list->topLevelItemCount() - 1;
}

void ListView::SetCell(int row, int column, std::string_view text) {
  qt::Widget(*this)->topLevelItem(row)->setText(column, ToQString(text));
}

std::string ListView::Cell(int row, int column) const {
  return qt::Widget(*this)->topLevelItem(row)->text(column).toStdString();
}

void ListView::SetRowHighlight(int row, Highlight highlight) {
  QTreeWidget* list = qt::Widget(*this);
  QTreeWidgetItem* item = list->topLevelItem(row);
  for (int column = 0; column < list->columnCount(); ++column) {
    if (highlight == Highlight::kNone) {
      item->setData(column, Qt::BackgroundRole, QVariant());
      item->setData(column, Qt::ForegroundRole, QVariant());
    } else {
      item->setBackground(column, MarkColour(highlight));
      item->setForeground(column, QColor(Qt::black));
    }
  }
}

int ListView::RowCount() const {
  return qt::Widget(*this)->topLevelItemCount();
}

}  // namespace gui
