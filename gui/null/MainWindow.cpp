// The top-level window on the null backend: a record of its caption, size and
// controls, in the order they were made; see gui/MainWindow.h.
#include <algorithm>

#include "gui/MainWindow.h"
#include "gui/null/Peers.h"

namespace gui {

ControlPeer& WindowPeer::Add(ControlKind kind) {
  ControlPeer& control = controls.emplace_back();
  control.kind = kind;
  control.window = this;
  if (control.TakesFocus()) tabOrder.push_back(&control);
  return control;
}

ActionPeer& WindowPeer::AddAction(std::string_view text, std::function<void()> handler) {
  ActionPeer& action = actions.emplace_back();
  action.text = text;
  action.handler = std::move(handler);
  return action;
}

std::vector<ControlPeer*> WindowPeer::TabOrder() const {
  std::vector<ControlPeer*> order;
  for (ControlPeer* control : tabOrder) {
    if (control->enabled) order.push_back(control);
  }
  return order;
}

MainWindow::MainWindow(std::string_view caption, int width, int height)
    : peer_(std::make_unique<WindowPeer>()) {
  peer_->caption = caption;
  peer_->width = width;
  peer_->height = height;
}

MainWindow::~MainWindow() {
  if (peer_->owner != nullptr) std::erase(peer_->owner->owned, peer_.get());
  for (WindowPeer* owned : peer_->owned) owned->owner = nullptr;
  // Controls first: no click can reach a record that is being released.
  peer_->focus = nullptr;
  peer_->tabOrder.clear();
  peer_->onDrop = nullptr;
  peer_->controls.clear();
  peer_->actions.clear();
  peer_->windowActions.clear();
  while (!objects_.empty()) objects_.pop_back();
}

Label MainWindow::AddLabel(std::string_view text) {
  ControlPeer& control = peer_->Add(ControlKind::kLabel);
  control.text = text;
  control.FitToText();
  return Label(&control);
}

EditBox MainWindow::AddEditBox(Echo echo) {
  ControlPeer& control = peer_->Add(ControlKind::kEdit);
  control.echo = echo;
  control.width = 100;
  control.height = 22;
  return EditBox(&control);
}

Button MainWindow::AddButton(std::string_view caption) {
  ControlPeer& control = peer_->Add(ControlKind::kButton);
  control.text = caption;
  control.width = 64;
  control.height = 22;
  return Button(&control);
}

ListView MainWindow::AddListView() {
  ControlPeer& control = peer_->Add(ControlKind::kList);
  control.width = 200;
  control.height = 100;
  return ListView(&control);
}

void MainWindow::OnFilesDropped(
    std::function<void(const std::vector<std::string>& paths)> handler) {
  OnFileDrop([handler = std::move(handler)](const FileDrop& drop) { handler(drop.paths); });
}

void MainWindow::OnFileDrop(std::function<void(const FileDrop& drop)> handler) {
  peer_->onDrop = std::move(handler);
}

Action MainWindow::AddContextAction(std::string_view text, std::function<void()> handler) {
  ActionPeer& action = peer_->AddAction(text, std::move(handler));
  peer_->windowActions.push_back(&action);
  return Action(&action);
}

void MainWindow::Show() {
  peer_->visible = true;
  peer_->closed = false;
}

void MainWindow::SetOwner(MainWindow& owner) {
  peer_->owner = owner.peer_.get();
  owner.peer_->owned.push_back(peer_.get());
}

void MainWindow::SetCaption(std::string_view caption) {
  peer_->caption = caption;
}

void MainWindow::SetIcon(std::string_view name) {
  peer_->icon = name;
}

void MainWindow::RemoveMaximiseButton() {
  peer_->maximiseButton = false;
}

void MainWindow::CentreOnScreen() {
  peer_->centred = true;
}

void MainWindow::LockSize() {
  peer_->sizeLocked = true;
  peer_->maximiseButton = false;
}

}  // namespace gui
