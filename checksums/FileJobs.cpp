// The job slots of a run; see FileJobs.h.
#include "checksums/FileJobs.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/DescriptorTable.h"

namespace checksums {

namespace {

// A source that fails at once with `error`: what a file that could not be
// passed between threads reads as.
class FailedSource final : public platform::ByteSource {
 public:
  explicit FailedSource(std::error_code error) : error_(error) {}
  std::size_t Read(std::uint8_t*, std::size_t, std::error_code& error) override {
    error = error_;
    return 0;
  }
  void Close(std::error_code& error) override { error.clear(); }

 private:
  std::error_code error_;
};

}  // namespace

bool ShortOfResources(std::error_code error) {
  return error == std::errc::too_many_files_open ||
         error == std::errc::too_many_files_open_in_system || error == std::errc::not_enough_memory;
}

// 8192: -c of 100 000 entries of 64 B took 0.63 s with 512 held, 0.44 s with
// 2048 and 0.40 s with 8192 (10 000 files of 1 to 2048 B, ten digests: 0.126,
// 0.114, 0.106 s), for 5, 7 and 10 MiB resident; the slots then seldom run dry
// while the results before them are shown.
std::size_t FileJobs::LookAhead(unsigned slots) {
  return std::max<std::size_t>(8192, 4 * std::size_t{slots});
}

FileJobs::FileJobs(const RunSettings& settings, std::size_t lookAhead)
    : settings_(settings),
      jobs_(
          std::max(1u, settings.jobs), lookAhead ? lookAhead : LookAhead(settings.jobs),
          [this, display = settings.display](const Show& show) {
            if (!show) cut_ = true;  // cut short by a stop
            if (cut_) return;
            if (display) {
              display->Show(show);
              // After a stop each result goes out at once: what holds the run
              // may end it by the signal before anything else is written.
              if (settings_.stop.stop_requested()) display->Flush();
            } else {
              show();
            }
          },
          nullptr,
          settings.eachAtOnce ? 1 : (lookAhead ? lookAhead : LookAhead(settings.jobs)) / 4),
      // A stop wakes the thread that shows the results, to write those it has
      // shown: a file that holds the run for longer must not keep them back.
      onStop_(settings.stop, std::function<void()>([this] { jobs_.Wake(); })) {
  jobs_.OnWake([display = settings.display] {
    if (display) display->Flush();
  });
}

FileJobs::~FileJobs() {
  jobs_.Drain();
}

void FileJobs::Flush() {
  jobs_.Flush();
  if (settings_.display) settings_.display->Flush();
}

FileJobs::Pass FileJobs::WithRoad(const std::string& path, platform::ByteSource& source,
                                  road::RoadSlot* slot, std::optional<platform::FileStamp> stamp,
                                  const SourcePass& pass) const {
  road::RoadOptions road;
  road.maxWorkers = settings_.threads;
  road.slot = slot;
  road.stamp = stamp;
  RunDisplay* const display = settings_.display;
  const std::optional<std::uint64_t> shown = display ? display->Begin(path) : std::nullopt;
  if (shown) {
    road.progress = [display, id = *shown](const road::RoadProgress& p) {
      display->Update(id, p.done, p.total);
    };
  }
  Pass result = pass(path, source, road);
  if (shown) display->End(*shown);
  return result;
}

FileJobs::Outcome FileJobs::FileOutcome(const std::string& path, const SourcePass& pass,
                                        const OpenFailed& failed, road::RoadSlot& slot, bool last,
                                        bool regularOnly) const {
  const auto inTurn = [&](std::shared_ptr<platform::InputFile> stream) -> Outcome {
    return {{},
            [this, path, pass, stream] { return WithRoad(path, *stream, nullptr, {}, pass).show; },
            false};
  };
  if (settings_.stop.stop_requested()) return {};  // cut short before it began
  if (path == "-") return inTurn(platform::InputFile::StandardInput());
  std::error_code error;
  // A name that a walk listed, or a list gave, may have become a FIFO since:
  // its open must not wait for a writer that never comes.
  std::unique_ptr<platform::InputFile> file = regularOnly
                                                  ? platform::InputFile::OpenRegular(path, error)
                                                  : platform::InputFile::Open(path, error);
  if (!file) {
    // A name for standard input ("/dev/stdin") is that stream, in its turn.
    if (regularOnly && error == platform::NotRegularFileError() &&
        platform::InputFile::IsStandardInput(path)) {
      return inTurn(platform::InputFile::StandardInput());
    }
    if (!last && ShortOfResources(error)) return {{}, {}, true};
    return {failed(path, error), {}, false};
  }
  // A regular file has a stamp, unless it is read to its end (size 0, /proc),
  // which the road then looks at again.
  const std::optional<platform::FileStamp> stamp = file->Stamp(error);
  if (!stamp && file->IsStream()) {
    if (!platform::HasOwnDescriptorTable()) return inTurn(std::move(file));
    // Opened in this slot's own descriptor table: the running thread gets it
    // through the hand-over, held open all the while (a FIFO's writer never
    // finds itself without a reader).
    const std::optional<std::uint64_t> ticket =
        platform::InputFile::HandToProcess(std::move(file), error);
    if (!ticket) return {failed(path, error), {}, false};
    return {{},
            [this, path, pass, ticket = *ticket] {
              std::error_code lost;
              std::shared_ptr<platform::ByteSource> stream =
                  platform::InputFile::TakeHanded(ticket, lost);
              if (!stream) stream = std::make_shared<FailedSource>(lost);
              return WithRoad(path, *stream, nullptr, {}, pass).show;
            },
            false};
  }
  Pass result = WithRoad(path, *file, &slot, stamp, pass);
  if (!last && ShortOfResources(result.error)) return {{}, {}, true};
  return {std::move(result.show), {}, false};
}

}  // namespace checksums
