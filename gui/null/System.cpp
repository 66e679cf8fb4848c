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
#include "platform/Cp1251.h"
#include "platform/SecureWipe.h"
#include "platform/StandardStreams.h"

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

// Where the real backends keep the settings, as UTF-8: %APPDATA%\<name>\<name>.ini
// on Windows, $XDG_CONFIG_HOME/<name>/<name>.conf (~/.config) elsewhere.
std::string SettingsPath() {
  const std::string& name = null::ProgramName();
#ifdef _WIN32
  // The variable's UTF-16, surrogate pairs and all, as UTF-8.
  const wchar_t* appData = _wgetenv(L"APPDATA");
  std::string folder = appData != nullptr ? "" : ".";
  for (const wchar_t* c = appData; c != nullptr && *c != L'\0'; ++c) {
    char32_t unit = static_cast<char16_t>(*c);
    const auto next = static_cast<char16_t>(c[1]);
    if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
      ++c;
    }
    platform::AppendUtf8(folder, unit);
  }
  return folder + "\\" + name + "\\" + name + ".ini";
#else
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string folder = config != nullptr && *config != '\0' ? std::string(config)
                             : home != nullptr                    ? std::string(home) + "/.config"
                                                                  : std::string(".config");
  return folder + "/" + name + "/" + name + ".conf";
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
                                                      const std::string& /*filter*/) {
  return std::nullopt;
}

std::optional<std::string> backend::RunSaveFileDialog(const MainWindow* /*owner*/,
                                                      const std::string& /*proposed*/) {
  return std::nullopt;
}

void backend::ShowErrorBox(MainWindow& /*owner*/, std::string_view /*text*/) {}

bool backend::AskYesNoBox(MainWindow& /*owner*/, std::string_view /*question*/) {
  return false;
}

SettingStatus backend::ReadSettingsFile(std::string& content) {
  const std::string name = SettingsPath();
  std::error_code error;
  const fs::file_status status = fs::symlink_status(platform::PathFromUtf8(name), error);
  if (status.type() == fs::file_type::not_found) return SettingStatus::kNoFile;
  if (!fs::is_regular_file(platform::PathFromUtf8(name), error)) return SettingStatus::kUnreadable;
  const auto size = fs::file_size(platform::PathFromUtf8(name), error);
  std::ifstream file(platform::PathFromUtf8(name), std::ios::binary);
  if (error || !file) return SettingStatus::kUnreadable;
  // Read at its size in one piece: no reallocation leaves a copy unwiped.
  content.assign(static_cast<std::size_t>(size), '\0');
  file.read(content.data(), static_cast<std::streamsize>(size));
  return file.gcount() == static_cast<std::streamsize>(size) ? SettingStatus::kFound
                                                             : SettingStatus::kUnreadable;
}

std::string SettingsFileName() {
  return SettingsPath();
}

bool WriteSetting(std::string_view key, std::string_view value) {
  std::string content;
  const SettingStatus read = backend::ReadSettingsFile(content);
  // A file that is there but cannot be read is not replaced by one key.
  if (read == SettingStatus::kUnreadable) return false;
#ifdef _WIN32
  constexpr std::string_view kLineEnd = "\r\n";  // as the Win32 backend writes a new file
#else
  constexpr std::string_view kLineEnd = "\n";
#endif
  std::string updated = WithSetting(content, key, value, kLineEnd);
  Wipe(content);
  const std::string name = SettingsPath();
  const std::string temporary = name + ".new";
  std::error_code error;
  fs::create_directories(platform::PathFromUtf8(name).parent_path(), error);
  bool ok = false;
  {
    std::ofstream file(platform::PathFromUtf8(temporary), std::ios::binary | std::ios::trunc);
    file.write(updated.data(), static_cast<std::streamsize>(updated.size()));
    file.close();
    ok = !file.fail();
  }
  Wipe(updated);
  if (ok) {
    fs::rename(platform::PathFromUtf8(temporary), platform::PathFromUtf8(name), error);
    ok = !error;
  }
  if (!ok) fs::remove(platform::PathFromUtf8(temporary), error);
  return ok;
}

}  // namespace gui
