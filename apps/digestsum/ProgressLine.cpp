// digestsum's progress line; see ProgressLine.h.
#include "apps/digestsum/ProgressLine.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/QuoteName.h"
#include "platform/StandardStreams.h"
#include "platform/TerminalWidth.h"
#include "platform/WriteAll.h"

namespace digestsum {
namespace {

// The columns of the name: at most these, and no fewer while a field may go.
constexpr std::size_t kMostNameColumns = 40;
constexpr std::size_t kLeastNameColumns = 12;

std::string Size(double bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  int unit = 0;
  for (; bytes >= 1024 && unit < 4; ++unit) bytes /= 1024;
  char text[32];
  std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
  return text;
}

}  // namespace

ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled && platform::IsTerminal(platform::StandardStream::kError)) {}

std::uint64_t ProgressLine::Begin(const std::string& name) {
  std::lock_guard lock(mutex_);
  files_.push_back({next_, {name, {}, 0, std::chrono::steady_clock::now(), 0, std::nullopt}});
  return next_++;
}

void ProgressLine::Update(std::uint64_t id, std::uint64_t done,
                          std::optional<std::uint64_t> total) {
  std::lock_guard lock(mutex_);
  for (auto& [fileId, file] : files_) {
    if (fileId == id) {
      file.done = done;
      file.total = total;
    }
  }
  const auto now = std::chrono::steady_clock::now();
  if (files_.empty() || now < nextDraw_) return;
  nextDraw_ = now + std::chrono::milliseconds(100);
  Draw(files_.front().second, now);
}

void ProgressLine::End(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(files_, [&](const auto& entry) { return entry.first == id; });
}

void ProgressLine::Around(const std::function<void()>& write) {
  std::lock_guard lock(mutex_);
  ClearLocked();
  write();
  if (enabled_) std::cout.flush();
}

void ProgressLine::Clear() {
  std::lock_guard lock(mutex_);
  ClearLocked();
}

void ProgressLine::ClearLocked() {
  if (!shown_) return;
  platform::WriteAll(platform::kStandardError, "\r\x1b[K", 4);
  shown_ = false;
}

void ProgressLine::Draw(File& file, std::chrono::steady_clock::time_point now) {
  if (platform::TerminalResized())
    columns_ = platform::TerminalColumns(platform::StandardStream::kError);
  const double seconds = std::chrono::duration<double>(now - file.start).count();
  const double done = static_cast<double>(file.done);
  const double speed = seconds > 0 ? done / seconds : 0;
  // The fields after the name, in the order that they go when room is short.
  std::vector<std::string> fields;
  if (file.total) {
    const double total = static_cast<double>(*file.total);
    fields.push_back("  " + std::to_string(total > 0 ? static_cast<int>(100 * done / total) : 100) +
                     "%");
  }
  fields.push_back("  " + Size(done));
  fields.push_back("  " + Size(speed) + "/s");
  if (file.total && speed > 0) {
    const auto left = static_cast<long>((static_cast<double>(*file.total) - done) / speed);
    char eta[32];
    std::snprintf(eta, sizeof eta, "  %ld:%02ld left", left / 60, left % 60);
    fields.push_back(eta);
  }
  // One column short of the width: a line that reaches the last column wraps
  // on some terminals.
  std::size_t nameColumns = kMostNameColumns;
  if (columns_ > 0) {
    const std::size_t room = columns_ - 1;
    std::size_t tail = 0;
    for (const auto& field : fields) tail += field.size();
    while (!fields.empty() && tail + kLeastNameColumns > room) {
      tail -= fields.back().size();
      fields.pop_back();
    }
    nameColumns = std::min(kMostNameColumns, room > tail ? room - tail : 0);
  }
  if (nameColumns < 4) return;  // no room for anything worth showing
  if (file.shownIn != nameColumns) {
    file.shown =
        file.name == "-" ? "standard input" : platform::QuoteNameToWidth(file.name, nameColumns);
    if (file.shown.size() > nameColumns && file.name == "-") file.shown.resize(nameColumns);
    file.shownIn = nameColumns;
  }
  std::string line = "\r" + file.shown;
  for (const auto& field : fields) line += field;
  line += "\x1b[K";
  // Past stdio: on Windows a console shows the name in any script.
  platform::WriteAll(platform::kStandardError, line.data(), line.size());
  shown_ = true;
}

}  // namespace digestsum
