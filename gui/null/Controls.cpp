// The controls on the null backend: each call records what a toolkit would
// show, and a change of an edit box's text runs its handler; see
// gui/Controls.h.
#include <algorithm>

#include "gui/Controls.h"
#include "gui/null/Peers.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace {

// The characters of a UTF-8 text (its bytes that begin one).
int Characters(std::string_view utf8) {
  return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

void Wipe(std::string& text) {
  platform::SecureWipe(text.data(), text.size());
}

// Replaces the text, wiping the old one (it may be a pass phrase), and runs
// the change handler.
void Replace(ControlPeer& control, std::string_view text) {
  if (control.text == text) return;
  Wipe(control.text);
  control.text.assign(text);
  if (control.onTextChanged) {
    auto handler = control.onTextChanged;
    handler();
  }
}

}  // namespace

void ControlPeer::FitToText() {
  const int em = fontHeight > 0 ? fontHeight : 11;
  width = Characters(text) * (em / 2);
  height = em + 3;
}

void Control::SetPosition(int left, int top) {
  peer_->left = left;
  peer_->top = top;
}

void Control::SetWidth(int width) {
  if (peer_->kind != ControlKind::kLabel) peer_->width = width;
}

void Control::SetSize(int width, int height) {
  if (peer_->kind == ControlKind::kLabel) return;
  peer_->width = width;
  peer_->height = height;
}

void Control::SetFont(std::string_view face, int pixelHeight) {
  peer_->face = face;
  peer_->fontHeight = pixelHeight;
  if (peer_->kind == ControlKind::kLabel) peer_->FitToText();
}

void Control::SetEnabled(bool enabled) {
  peer_->enabled = enabled;
}

void Control::SetFocus() {
  peer_->window->focus = peer_;
}

void SetTabOrder(std::initializer_list<Control> controls) {
  // As Qt's setTabOrder: each control moves to right after the one before it.
  const ControlPeer* previous = nullptr;
  for (const Control& control : controls) {
    ControlPeer* peer = control.Peer();
    if (previous != nullptr) {
      auto& order = peer->window->tabOrder;
      std::erase(order, peer);
      order.insert(std::find(order.begin(), order.end(), previous) + 1, peer);
    }
    previous = peer;
  }
}

void Label::SetText(std::string_view text) {
  Peer()->text = text;
  Peer()->FitToText();
}

void Action::SetChecked(bool checked) {
  peer_->checkable = true;
  peer_->checked = checked;
}

bool Action::IsChecked() const {
  return peer_->checked;
}

void Action::Trigger() {
  auto handler = peer_->handler;
  if (handler && peer_->enabled) handler();
}

void Action::SetEnabled(bool enabled) {
  peer_->enabled = enabled;
}

bool Action::IsEnabled() const {
  return peer_->enabled;
}

void Action::SetToolTip(std::string_view text) {
  peer_->toolTip = text;
}

void Action::SetShortcut(std::string_view keys) {
  peer_->shortcut = keys;
}

void EditBox::SetText(std::string_view text) {
  Replace(*Peer(), text);
}

std::string EditBox::Utf8Text() const {
  return Peer()->text;
}

void EditBox::SetToolTip(std::string_view text) {
  Peer()->toolTip = text;
}

void EditBox::SetBackground(SystemColour colour) {
  switch (colour) {
    case SystemColour::kWindowBackground:
      Peer()->windowBackground = true;
      break;
  }
}

void EditBox::SetHighlight(Highlight highlight) {
  Peer()->highlight = highlight;
}

void EditBox::SetReadOnly(bool readOnly) {
  Peer()->readOnly = readOnly;
}

void EditBox::OnTextChanged(std::function<void()> handler) {
  Peer()->onTextChanged = std::move(handler);
}

void EditBox::OnEnter(std::function<void()> handler) {
  Peer()->onEnter = std::move(handler);
}

Action EditBox::AddContextAction(std::string_view text, std::function<void()> handler) {
  ActionPeer& action = Peer()->window->AddAction(text, std::move(handler));
  Peer()->actions.push_back(&action);
  return Action(&action);
}

void EditBox::AddContextAction(const Action& item) {
  Peer()->actions.push_back(item.Peer());
}

void Button::SetClickOnEnter(bool enabled) {
  Peer()->clickOnEnter = enabled;
}

void Button::SetText(std::string_view text) {
  Peer()->text = text;
}

void Button::OnClick(std::function<void()> handler) {
  Peer()->onClick = std::move(handler);
}

void ListView::SetColumns(std::initializer_list<std::string_view> titles,
                          std::initializer_list<int> widths) {
  ControlPeer& list = *Peer();
  list.columns.assign(titles.begin(), titles.end());
  list.columnWidths.assign(widths.begin(), widths.end());
}

void ListView::Clear() {
  Peer()->rows.clear();
  Peer()->rowMarks.clear();
}

int ListView::AddRow(std::initializer_list<std::string_view> cells) {
  ControlPeer& list = *Peer();
  auto& row = list.rows.emplace_back(cells.begin(), cells.end());
  row.resize(std::max(row.size(), list.columns.size()));
  list.rowMarks.push_back(Highlight::kNone);
  return static_cast<int>(list.rows.size()) - 1;
}

void ListView::SetCell(int row, int column, std::string_view text) {
  auto& cells = Peer()->rows.at(static_cast<std::size_t>(row));
  if (static_cast<std::size_t>(column) >= cells.size()) cells.resize(column + 1u);
  cells[static_cast<std::size_t>(column)] = text;
}

std::string ListView::Cell(int row, int column) const {
  const auto& cells = Peer()->rows.at(static_cast<std::size_t>(row));
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                         : std::string();
}

void ListView::SetRowHighlight(int row, Highlight highlight) {
  if (row < 0 || static_cast<std::size_t>(row) >= Peer()->rowMarks.size()) return;
  Peer()->rowMarks[static_cast<std::size_t>(row)] = highlight;
}

int ListView::RowCount() const {
  return static_cast<int>(Peer()->rows.size());
}

}  // namespace gui
