// digestsum: the digests of Digestpad for files, standard input and texts, in
// the GNU and BSD checksum formats, and the checking of such lists. The runs
// are the library's (checksums/DigestFiles.h, checksums/ListCheck.h); this is
// the command line and what the runs hand on, written to the standard streams.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "apps/digestsum/Arguments.h"
#include "apps/digestsum/ProgressLine.h"
#include "apps/digestsum/StdoutBuffer.h"
#include "checksums/DigestFiles.h"
#include "checksums/ListCheck.h"
#include "checksums/SumFile.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"
#include "platform/ByteSource.h"
#include "platform/InterruptWatcher.h"
#include "platform/ProcessGuard.h"
#include "platform/QuoteName.h"
#include "platform/StandardStreams.h"
#include "platform/UsableCpus.h"
#include "road/WorkerPool.h"

namespace {

using digestsum::Options;

constexpr const char* kProgram = "digestsum";
// More inputs than this are many files (see main).
constexpr std::size_t kManyInputs = 16;

int UsageError(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\nTry 'digestsum --help' for more information.\n";
  return 2;
}

// A name is quoted as coreutils quotes it, so that it cannot rewrite the
// terminal or pass for another message or several words.
void Error(const std::string& name, const std::string& reason) {
  std::cerr << kProgram << ": " << platform::QuoteName(name) << ": " << reason << '\n';
}

// The exit status once everything is written: 1 with the cause when standard
// output could not take it all.
int Finish(const digestsum::StdoutBuffer& out, int status) {
  std::cout.flush();
  if (out.error()) {
    std::cerr << kProgram << ": write error: " << out.error().message() << '\n';
    return 1;
  }
  if (!std::cout) {
    std::cerr << kProgram << ": write error: standard output failed\n";
    return 1;
  }
  return status;
}

// Words for the closing warnings: "1 line is", "2 lines are".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The runs' results around the progress line; on a terminal each line as soon
// as it is shown.
class Display final : public checksums::RunDisplay {
 public:
  Display(digestsum::ProgressLine& progress, bool terminal)
      : progress_(progress), terminal_(terminal) {}
  std::optional<std::uint64_t> Begin(const std::string& name) override {
    if (!progress_.Enabled()) return std::nullopt;
    return progress_.Begin(name);
  }
  void Update(std::uint64_t id, std::uint64_t done, std::optional<std::uint64_t> total) override {
    progress_.Update(id, done, total);
  }
  void End(std::uint64_t id) override { progress_.End(id); }
  void Show(const std::function<void()>& show) override {
    progress_.Around(show);
    if (terminal_) std::cout.flush();
  }
  void Flush() override { std::cout.flush(); }

 private:
  digestsum::ProgressLine& progress_;
  const bool terminal_;
};

// Checksum lines: "HEX  NAME" or, tagged, "LABEL (NAME) = HEX".
class DigestLines final : public checksums::DigestPresenter {
 public:
  explicit DigestLines(const Options& options, const checksums::DigestRequest& request)
      : options_(options),
        algorithms_(request.algorithms),
        tagged_(options.tag || algorithms_.size() > 1) {}
  void Digests(const std::string& name, const std::vector<hashes::Digest>& digests) override {
    for (std::size_t i = 0; i < algorithms_.size(); ++i) {
      std::string hex = hashes::DigestToHex(digests[i]);
      if (options_.lower) {
        for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      std::cout << checksums::FormatLine(*algorithms_[i], hex, name, tagged_) << '\n';
    }
  }
  void Message(const std::string& name, const std::string& reason, bool) override {
    Error(name, reason);
  }

 private:
  const Options& options_;
  const std::vector<const hashes::DigestAlgorithm*>& algorithms_;
  const bool tagged_;
};

// -c: "NAME: OK", "NAME: FAILED", "NAME: FAILED open or read" as sha256sum
// prints them, with --quiet, --status, --warn and --ignore-missing.
class CheckLines final : public checksums::ListPresenter {
 public:
  CheckLines(const Options& options, const std::string& shownList,
             std::vector<const hashes::DigestAlgorithm*> told)
      : options_(options), shownList_(shownList), told_(std::move(told)) {}
  void Improper(std::size_t number) override {
    if (options_.warn) {
      Error(shownList_, std::to_string(number) + ": " + checksums::ImproperLine(told_));
    }
  }
  void Checked(std::size_t, const std::string& name,
               const checksums::EntryResult& result) override {
    using checksums::EntryState;
    if (result.state == EntryState::kMissing && options_.ignoreMissing) return;
    if (options_.status) {
      if (result.state != EntryState::kOk && result.state != EntryState::kFailed) {
        Error(name, result.error.message());
      }
      return;
    }
    switch (result.state) {
      case EntryState::kOk:
        if (options_.quiet) return;
        // The OK names an algorithm other than the one md5sum, sha1sum or sha256sum uses.
        std::cout << checksums::ShownName(name)
                  << (result.matchIndex > 0 ? ": OK (" + std::string(result.matched->label) + ")\n"
                                            : std::string(": OK\n"));
        return;
      case EntryState::kFailed:
        std::cout << checksums::ShownName(name) << ": FAILED\n";
        return;
      case EntryState::kMissing:
      case EntryState::kUnreadable:
      case EntryState::kStopped:
        Error(name, result.error.message());
        std::cout << checksums::ShownName(name) << ": FAILED open or read\n";
        return;
    }
  }

 private:
  const Options& options_;
  const std::string& shownList_;
  const std::vector<const hashes::DigestAlgorithm*> told_;
};

int CheckList(const Options& options, const std::string& sumFile,
              const checksums::RunSettings& settings) {
  const std::string shownFile = sumFile == "-" ? "standard input" : sumFile;
  std::error_code error;
  std::unique_ptr<platform::InputFile> file = sumFile == "-"
                                                  ? platform::InputFile::StandardInput()
                                                  : platform::InputFile::Open(sumFile, error);
  if (!file) {
    Error(sumFile, error.message());
    return 1;
  }
  const auto list = checksums::ListCheckOptions::ForList(sumFile, options.algorithms, false);
  std::vector<const hashes::DigestAlgorithm*> told = options.algorithms;
  if (list.named) told.push_back(list.named);
  CheckLines presenter(options, shownFile, told);
  const checksums::ListCounts counts =
      checksums::CheckList(*file, list, settings, presenter, error);
  if (settings.stop.stop_requested()) return 1;  // the signal's status follows
  if (error) {
    Error(shownFile, "read error");
    return 1;
  }
  if (counts.Entries() == 0) {
    Error(shownFile, "no properly formatted checksum lines found");
    return 1;
  }
  const std::size_t unreadable = counts.unreadable + (options.ignoreMissing ? 0 : counts.missing);
  const std::size_t verified = counts.ok + counts.mismatched;
  if (!options.status) {
    std::cout.flush();
    if (counts.improper) {
      std::cerr << kProgram << ": WARNING: " << Count(counts.improper, "line is", "lines are")
                << " improperly formatted\n";
    }
    if (unreadable) {
      std::cerr << kProgram << ": WARNING: " << Count(unreadable, "listed file", "listed files")
                << " could not be read\n";
    }
    if (counts.mismatched) {
      std::cerr << kProgram << ": WARNING: "
                << Count(counts.mismatched, "computed checksum", "computed checksums")
                << " did NOT match\n";
    }
  }
  if (options.ignoreMissing && verified == 0 && unreadable == 0) {
    if (!options.status) Error(shownFile, "no file was verified");  // as sha256sum
    return 1;
  }
  return (unreadable || counts.mismatched || (options.strict && counts.improper)) ? 1 : 0;
}

int Digest(const Options& options, const checksums::RunSettings& settings) {
  checksums::DigestRequest request;
  request.algorithms = options.algorithms;
  if (request.algorithms.empty()) {
    for (const auto& algorithm : hashes::DisplayOrder()) request.algorithms.push_back(&algorithm);
  }
  for (const auto& input : options.inputs) {
    request.inputs.push_back({input.kind == digestsum::Input::kText ? checksums::DigestInput::kText
                                                                    : checksums::DigestInput::kFile,
                              input.value});
  }
  request.utf8Texts = options.utf8Messages;
  request.recursive = options.recursive;
  request.followLinks = options.followLinks;
  request.verbose = options.verbose;
  DigestLines presenter(options, request);
  return checksums::DigestInputs(request, settings, presenter) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::HoldClosedStandardStreams();
  platform::PrepareStandardStreams();
  std::ios::sync_with_stdio(false);
  digestsum::StdoutBuffer out;
  const std::vector<std::string> utf8 = platform::Arguments(argc, argv);
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
  Options options;
  const digestsum::Parsed parsed = digestsum::ParseArguments(args, options);
  switch (parsed.action) {
    case digestsum::Parsed::kHelp:
      std::cout << digestsum::HelpText();
      return Finish(out, 0);
    case digestsum::Parsed::kVersion:
      std::cout << "digestsum (Digestpad) " DIGESTPAD_VERSION "\n"
                << "compressions: " << hashes::ChosenPathsText() << "\n";
      return Finish(out, 0);
    case digestsum::Parsed::kUsage:
      return UsageError(parsed.message);
    case digestsum::Parsed::kRun:
      break;
  }

  platform::InterruptWatcher interrupt;  // before any other thread starts
  // Many files side by side (a list, a tree, many names), each slot opening
  // and closing them in a descriptor table of its own; the threads then all
  // start at once (about 1.5 ms), which a few files do not pay.
  if (options.check || options.recursive || options.inputs.size() > kManyInputs) {
    road::WorkerPool::Shared().GiveThreadsOwnDescriptorTables();
  }
  digestsum::ProgressLine progress(options.progress);
  Display display(progress, out.IsTerminal());
  checksums::RunSettings settings;
  settings.slots = options.jobs    ? options.jobs
                   : options.check ? platform::UsableCpus()
                                   : std::min(digestsum::kMostDefaultJobs, platform::UsableCpus());
  settings.threads = options.threads;
  settings.eachAtOnce = out.IsTerminal();
  settings.stop = interrupt.Token();
  settings.display = &display;
  int status = 0;
  if (options.check) {
    for (const auto& input : options.inputs) {
      if (!interrupt.Interrupted()) status |= CheckList(options, input.value, settings);
    }
  } else {
    status = Digest(options, settings);
  }
  progress.Clear();
  if (interrupt.Interrupted()) {
    // The lines of every file that was finished, and 130 for Ctrl-C, 143 for
    // SIGTERM, 129 for SIGHUP, as a shell reports a process the signal ended.
    std::cout.flush();
    return 128 + interrupt.Signal();
  }
  return Finish(out, status);
}
