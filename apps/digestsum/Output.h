// What digestsum's runs (checksums/DigestFiles.h, checksums/ListCheck.h) hand
// on, written as coreutils' tools write it: checksum lines and check results
// on standard output, messages and warnings on standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "apps/digestsum/Arguments.h"
#include "apps/digestsum/ProgressLine.h"
#include "checksums/FileJobs.h"

namespace digestsum {

inline constexpr const char* kProgram = "digestsum";

// "digestsum: 'NAME': REASON": a name is quoted as coreutils quotes it, so that
// it cannot rewrite the terminal or pass for another message or several words.
void Error(const std::string& name, const std::string& reason);

// The runs' results around the progress line; on a terminal each line as soon
// as it is shown.
class Display final : public checksums::RunDisplay {
 public:
  Display(ProgressLine& progress, bool terminal) : progress_(progress), terminal_(terminal) {}
  std::optional<std::uint64_t> Begin(const std::string& name) override;
  void Update(std::uint64_t id, std::uint64_t done, std::optional<std::uint64_t> total) override {
    progress_.Update(id, done, total);
  }
  void End(std::uint64_t id) override { progress_.End(id); }
  void Show(const std::function<void()>& show) override;
  void Flush() override;

 private:
  ProgressLine& progress_;
  const bool terminal_;
};

// The digests of the inputs: the exit status (1 when one failed).
int Digest(const Options& options, const checksums::RunSettings& settings);
// -c of the list at `path` ("-": standard input), with its closing warnings:
// the exit status.
int CheckList(const Options& options, const std::string& path,
              const checksums::RunSettings& settings);

}  // namespace digestsum
