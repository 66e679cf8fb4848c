// What digestsum's runs hand on, on the standard streams; see Output.h.
#include "apps/digestsum/Output.h"

#include <cctype>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "checksums/DigestFiles.h"
#include "checksums/ListCheck.h"
#include "checksums/SumFile.h"
#include "hashes/DigestSet.h"
#include "platform/ByteSource.h"
#include "platform/QuoteName.h"

namespace digestsum {

// A name is quoted as coreutils quotes it, so that it cannot rewrite the
// terminal or pass for another message or several words.
void Error(const std::string& name, const std::string& reason) {
  // One write: a console shows the line whole.
  std::cerr << std::string(kProgram) + ": " + platform::QuoteName(name) + ": " + reason + '\n';
}

std::optional<std::uint64_t> Display::Begin(const std::string& name) {
  if (!progress_.Enabled()) return std::nullopt;
  return progress_.Begin(name);
}

void Display::Show(const std::function<void()>& show) {
  progress_.Around(show);
  if (terminal_) std::cout.flush();
}

void Display::Flush() {
  std::cout.flush();
}

namespace {

// Words for the closing warnings: "1 line is", "2 lines are".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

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
      std::cout << checksums::OutputLine(*algorithms_[i], hex, name,
                                         {tagged_, options_.binary, options_.zero});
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
      Handed();
      Error(shownList_, std::to_string(number) + ": " + checksums::ImproperLine(told_));
    }
  }
  // The line for standard output, on the thread that checked the entry.
  void Make(std::size_t, const std::string& name, const checksums::EntryResult& result,
            std::string& made) const override {
    using checksums::EntryState;
    if (options_.status) return;
    switch (result.state) {
      case EntryState::kOk:
        if (options_.quiet) return;
        made += checksums::ShownName(name);
        // The OK names an algorithm other than the one md5sum, sha1sum or sha256sum uses.
        if (result.matchIndex > 0) {
          made.append(": OK (").append(result.matched->label).append(")\n");
        } else {
          made.append(": OK\n");
        }
        return;
      case EntryState::kFailed:
        made.append(checksums::ShownName(name)).append(": FAILED\n");
        return;
      case EntryState::kMissing:
        if (options_.ignoreMissing) return;
        [[fallthrough]];
      case EntryState::kUnreadable:
      case EntryState::kStopped:
        made.append(checksums::ShownName(name)).append(": FAILED open or read\n");
        return;
    }
  }
  // The lines of a block go out in one write, a message on standard error
  // after those before it.
  void Checked(std::size_t, const std::string& name, const checksums::EntryResult& result,
               std::string_view made) override {
    using checksums::EntryState;
    if (result.state == EntryState::kMissing && options_.ignoreMissing) return;
    if (result.state != EntryState::kOk && result.state != EntryState::kFailed) {
      Handed();
      Error(name, result.error.message());
    }
    if (!pending_.empty() && pending_.data() + pending_.size() == made.data()) {
      pending_ = std::string_view(pending_.data(), pending_.size() + made.size());
    } else {
      Handed();
      pending_ = made;
    }
  }
  void Handed() override {
    std::cout.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_ = {};
  }

 private:
  const Options& options_;
  const std::string& shownList_;
  const std::vector<const hashes::DigestAlgorithm*> told_;
  std::string_view pending_;  // lines of the block being handed, not written yet
};

}  // namespace

int CheckList(const Options& options, const std::string& sumFile,
              const checksums::RunSettings& settings) {
  const std::string shownFile = sumFile == "-" ? "standard input" : sumFile;
  std::error_code error;
  // A list that is a FIFO waits for its writer where a signal is seen.
  std::unique_ptr<platform::InputFile> file =
      sumFile == "-" ? platform::InputFile::StandardInput()
                     : platform::InputFile::OpenUnblocked(sumFile, error);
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
    Error(shownFile, "read error: " + error.message());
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
    for (const auto& algorithm : hashes::DefaultSet()) request.algorithms.push_back(&algorithm);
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

}  // namespace digestsum
