// digestsum -P: one line on standard error, rewritten in place, for the earliest
// of the files being hashed: "NAME  42%  1.2 GiB  850.0 MiB/s  0:03 left",
// fitted to the terminal's width (and to its new one after a resize): the name
// is cut first, then the fields from the end go, so that the line never wraps.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace digestsum {

// Safe to call from any thread.
class ProgressLine {
 public:
  // Shown only when `enabled` and standard error is a terminal.
  explicit ProgressLine(bool enabled);
  bool Enabled() const { return enabled_; }

  // A file begins to be hashed: the id of its entry. `name` as it was given,
  // "-" for standard input; it is shown quoted as in messages and cut to 40
  // columns between characters, so that no name can act on the terminal.
  std::uint64_t Begin(const std::string& name);
  // How far it is: `done` bytes of `total`, when its size is known. The line is
  // drawn again at most every 100 ms.
  void Update(std::uint64_t id, std::uint64_t done, std::optional<std::uint64_t> total);
  void End(std::uint64_t id);
  // Runs `write` (to standard output) with the line out of the way: no line is
  // drawn meanwhile.
  void Around(const std::function<void()>& write);
  // Takes the line off the terminal.
  void Clear();

 private:
  struct File {
    std::string name;   // as given
    std::string shown;  // the name as the line shows it, cut to `shownIn` columns
    std::size_t shownIn = 0;
    std::chrono::steady_clock::time_point start;
    std::uint64_t done = 0;
    std::optional<std::uint64_t> total;
  };

  void ClearLocked();
  void Draw(File& file, std::chrono::steady_clock::time_point now);

  const bool enabled_;
  std::mutex mutex_;
  std::uint64_t next_ = 0;
  std::deque<std::pair<std::uint64_t, File>> files_;  // in the order they began
  std::chrono::steady_clock::time_point nextDraw_;
  bool shown_ = false;
  unsigned columns_ = 0;  // the terminal's, as last looked at; 0: not known
};

}  // namespace digestsum
