// The program's start-up and its loop on the null backend: the loop runs the
// calls posted to the window's thread until the window closes; see
// gui/MainWindow.h.
#include "gui/MainWindow.h"
#include "gui/null/Peers.h"

namespace gui {
namespace {

std::string& Name() {
  static std::string name;
  return name;
}

}  // namespace

const std::string& null::ProgramName() {
  return Name();
}

Application::Application(int& /*argc*/, char** /*argv*/, std::string_view name)
    : peer_(std::make_unique<ApplicationPeer>()) {
  peer_->name = name;
  Name() = name;
}

Application::~Application() = default;

int Application::Run(MainWindow& window, std::function<void()> first) {
  WindowPeer& peer = *window.Peer();
  peer.visible = true;
  peer.closed = false;
  if (first) null::Post(&peer, std::move(first));
  while (!peer.closed) null::RunQueued(true);
  return 0;
}

}  // namespace gui
