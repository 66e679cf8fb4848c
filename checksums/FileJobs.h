// Files read side by side in job slots on the process's worker pool, their
// results shown in the order the files came: what digestsum's runs and
// Digestpad's list window share (the slots, the retry for descriptors and
// memory, streams read in their turn, the progress, the stop).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>

#include "platform/ByteSource.h"
#include "road/DigestRoad.h"
#include "road/OrderedJobs.h"

namespace checksums {

// Whether a failure is for want of something that other jobs hold (descriptors,
// memory), so that the file may go on once one of them has ended.
bool ShortOfResources(std::error_code error);

// What a run shows as it goes, on the thread that runs it (Begin, Update and
// End on the threads that read the files).
class RunDisplay {
 public:
  virtual ~RunDisplay() = default;
  // A file begins to be read: the id of its progress, or none when no
  // progress is shown. Then how far it is, and its end.
  virtual std::optional<std::uint64_t> Begin(const std::string& /*name*/) { return {}; }
  virtual void Update(std::uint64_t /*id*/, std::uint64_t /*done*/,
                      std::optional<std::uint64_t> /*total*/) {}
  virtual void End(std::uint64_t /*id*/) {}
  // Runs `show`, which hands results on in their turn.
  virtual void Show(const std::function<void()>& show) { show(); }
  // What was shown so far is to be written out now: a stop came, or the run
  // is about to wait for more input.
  virtual void Flush() {}
};

struct RunSettings {
  unsigned jobs = 1;              // files read at once (a Qt header takes "slots")
  unsigned threads = 0;           // the most workers on one file (0: no cap)
  bool eachAtOnce = false;        // each result shown as soon as it and those before it are done
  std::stop_token stop;           // ends every file being read, and starts none
  RunDisplay* display = nullptr;  // null: results shown, no progress
};

// The job slots of a run. After a stop no file is begun, the display is
// flushed at once, and nothing is shown from the first job that the stop cut
// short on.
class FileJobs {
 public:
  using Show = road::OrderedJobs::Show;
  using Outcome = road::OrderedJobs::Outcome;
  using Job = road::OrderedJobs::Job;

  // What one pass over a file came to: the road's error (which tells whether
  // to try again), and what the file shows in its turn (nothing when a stop
  // cut it short).
  struct Pass {
    std::error_code error;
    Show show;
  };
  // A pass over the opened file `path`, with the road's options (the slot, the
  // stamp, the workers, the progress); and what a file that could not be
  // opened shows.
  using SourcePass = std::function<Pass(const std::string& path, platform::ByteSource& source,
                                        const road::RoadOptions& road)>;
  using OpenFailed = std::function<Show(const std::string& path, std::error_code error)>;

  // `lookAhead`: the most jobs held, done or not (0: LookAhead(slots)).
  FileJobs(const RunSettings& settings, std::size_t lookAhead = 0);
  FileJobs(const FileJobs&) = delete;
  FileJobs& operator=(const FileJobs&) = delete;
  ~FileJobs();

  // Starts `job` once a slot is free, showing the oldest results meanwhile.
  void Add(Job job) { jobs_.Add(std::move(job)); }
  // A result known at once, shown after those before it.
  void AddDone(Show show) { jobs_.AddDone(std::move(show)); }
  // Waits for every job and shows what is left.
  void Drain() { jobs_.Drain(); }
  // The same, each result as soon as it is done, then the display flushed:
  // before the run waits for more input.
  void Flush();
  // From a show: nothing after it is shown. What a run hands on after a stop
  // is then exactly a prefix of what it would have handed on without one. A
  // job that a stop cut short (its show empty) does the same.
  void Cut() { cut_ = true; }

  // The job's outcome for the file at `path` ("-": standard input), in `slot`.
  // A file is read in the slot; standard input and any other stream wait for
  // their turn and are read on the running thread, one after another in order,
  // so that a stream named twice gives its whole content to the first name and
  // nothing to the next, as coreutils does. A file that cannot be opened for
  // want of descriptors, or read for want of memory, while other jobs run,
  // goes again once one of them has ended. `regularOnly`: a name that a walk
  // or a list gave, which is opened without waiting and refused
  // (NotRegularFileError) unless it is a regular file or names standard input.
  Outcome FileOutcome(const std::string& path, const SourcePass& pass, const OpenFailed& failed,
                      road::RoadSlot& slot, bool last, bool regularOnly = false) const;
  // Drain(), and the slots' buffers go too: for when memory is short.
  void DrainAndGiveBack() { jobs_.DrainAndGiveBack(); }

  // Jobs held at once, done or not: enough for every slot to have the next
  // few waiting, and a bound on memory.
  static std::size_t LookAhead(unsigned slots);

 private:
  // The road's options for `path` (the workers, the slot, a stamp just taken,
  // the progress), and `pass` with them.
  Pass WithRoad(const std::string& path, platform::ByteSource& source, road::RoadSlot* slot,
                std::optional<platform::FileStamp> stamp, const SourcePass& pass) const;

  RunSettings settings_;
  bool cut_ = false;  // on the thread that shows the results
  road::OrderedJobs jobs_;
  std::stop_callback<std::function<void()>> onStop_;
};

}  // namespace checksums
