// The null backend's desktop: a clipboard of its own, dialogs that nobody
// answers (a test answers them through the seam), the settings file in the
// place the real backends keep it, and the window thread's queue of calls.
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

#include "gui/Backend.h"
#include "gui/Desktop.h"
#include "gui/SettingsFile.h"
#include "gui/WindowQueue.h"
#include "gui/null/Peers.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace {

namespace fs = std::filesystem;

std::string& Clipboard() {
  static std::string text;
  return text;
}

// The calls posted to the window's thread, with the queue that posted each.
struct Loop {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::pair<const void*, std::function<void()>>> calls;
  bool woken = false;
};

Loop& TheLoop() {
  static Loop loop;
  return loop;
}

class NullWindowQueue final : public WindowQueue {
 public:
  ~NullWindowQueue() override { null::Drop(this); }
  void Post(std::function<void()> call) override { null::Post(this, std::move(call)); }
};

// Where the real backends keep the settings: %APPDATA%\<name>\<name>.ini on
// Windows, $XDG_CONFIG_HOME/<name>/<name>.conf (~/.config) elsewhere.
fs::path SettingsPath() {
  const std::string& name = null::ProgramName();
#ifdef _WIN32
  const auto Utf8Path = [](const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
  };
  const char* appData = std::getenv("APPDATA");
  return Utf8Path(appData != nullptr ? appData : ".") / Utf8Path(name) / Utf8Path(name + ".ini");
#else
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const fs::path folder = config != nullptr && *config != '\0' ? fs::path(config)
                          : home != nullptr                    ? fs::path(home) / ".config"
                                                               : fs::path(".config");
  return folder / name / (name + ".conf");
#endif
}

void Wipe(std::string& text) {
  platform::SecureWipe(text.data(), text.size());
}

}  // namespace

void null::Post(const void* owner, std::function<void()> call) {
  Loop& loop = TheLoop();
  {
    const std::lock_guard lock(loop.mutex);
    loop.calls.emplace_back(owner, std::move(call));
  }
  loop.posted.notify_all();
}

void null::Drop(const void* owner) {
  Loop& loop = TheLoop();
  const std::lock_guard lock(loop.mutex);
  std::erase_if(loop.calls, [owner](const auto& call) { return call.first == owner; });
}

void null::Wake() {
  Loop& loop = TheLoop();
  {
    const std::lock_guard lock(loop.mutex);
    loop.woken = true;
  }
  loop.posted.notify_all();
}

bool null::RunQueued(bool wait) {
  Loop& loop = TheLoop();
  bool ran = false;
  for (;;) {
    std::function<void()> call;
    {
      std::unique_lock lock(loop.mutex);
      if (wait && !ran) {
        loop.posted.wait(lock, [&] { return !loop.calls.empty() || loop.woken; });
        loop.woken = false;
      }
      if (loop.calls.empty()) return ran;
      call = std::move(loop.calls.front().second);
      loop.calls.pop_front();
    }
    // Outside the lock: a call may post again, or release a queue.
    call();
    ran = true;
  }
}

std::unique_ptr<WindowQueue> NewWindowQueue() {
  return std::make_unique<NullWindowQueue>();
}

std::string FileNameText(const std::string& path) {
  return path;
}

void SetClipboardText(std::string_view text) {
  Clipboard() = text;
}

namespace null {
const std::string& ClipboardText() {
  return Clipboard();
}
}  // namespace null

// Nobody answers a dialog here: cancelled, or No.
std::optional<std::string> backend::RunOpenFileDialog(const MainWindow* /*owner*/,
                                                      const std::string& /*filter*/,
                                                      const std::string& /*title*/) {
  return std::nullopt;
}

std::optional<std::string> backend::RunSaveFileDialog(const MainWindow* /*owner*/,
                                                      const std::string& /*proposed*/,
                                                      const std::string& /*filter*/) {
  return std::nullopt;
}

void backend::ShowErrorBox(MainWindow& /*owner*/, std::string_view /*text*/) {}

bool backend::AskYesNoBox(MainWindow& /*owner*/, std::string_view /*question*/) {
  return false;
}

SettingStatus backend::ReadSettingsFile(std::string& content) {
  const fs::path path = SettingsPath();
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return SettingStatus::kNoFile;
  if (!fs::is_regular_file(path, error)) return SettingStatus::kUnreadable;
  const auto size = fs::file_size(path, error);
  std::ifstream file(path, std::ios::binary);
  if (error || !file) return SettingStatus::kUnreadable;
  // Read at its size in one piece: no reallocation leaves a copy unwiped.
  content.assign(static_cast<std::size_t>(size), '\0');
  file.read(content.data(), static_cast<std::streamsize>(size));
  return file.gcount() == static_cast<std::streamsize>(size) ? SettingStatus::kFound
                                                             : SettingStatus::kUnreadable;
}

std::string SettingsFileName() {
  const std::u8string name = SettingsPath().u8string();
  return std::string(name.begin(), name.end());
}

void WriteSetting(std::string_view key, std::string_view value) {
  std::string content;
  const SettingStatus read = backend::ReadSettingsFile(content);
  // A file that is there but cannot be read is not replaced by one key.
  if (read == SettingStatus::kUnreadable) return;
  std::string updated = WithSetting(content, key, value);
  Wipe(content);
  const fs::path path = SettingsPath();
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  fs::path temporary = path;
  temporary += ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(updated.data(), static_cast<std::streamsize>(updated.size()));
  }
  fs::rename(temporary, path, error);
  Wipe(updated);
}

}  // namespace gui
