// The digests of files, trees and texts; see DigestFiles.h.
#include "checksums/DigestFiles.h"

#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include "platform/Cp1251.h"
#include "platform/DirectoryWalk.h"
#include "platform/StandardStreams.h"

namespace checksums {

namespace {

class DigestRun {
 public:
  DigestRun(const DigestRequest& request, const RunSettings& settings, DigestPresenter& presenter)
      : request_(request),
        settings_(settings),
        presenter_(presenter),
        costs_(road::RelativeCosts(request.algorithms)),
        jobs_(settings) {}

  bool Run();

 private:
  bool Stopped() const { return settings_.stop.stop_requested(); }
  // `walked`: a walk found it, and a file that is no longer a regular one (a
  // FIFO swapped in) is left out as the walk leaves FIFOs out, as rhash does.
  void AddFile(std::string path, bool walked = false);
  void AddText(const std::string& text);
  void Walk(const std::string& root);
  // A message in its turn; a failure fails the run.
  void AddMessage(std::string name, std::string reason, bool note) {
    jobs_.AddDone([this, name = std::move(name), reason = std::move(reason), note] {
      if (!note) failed_ = true;
      presenter_.Message(name, reason, note);
    });
  }
  FileJobs::Pass Pass(const std::string& path, platform::ByteSource& source,
                      const road::RoadOptions& road);

  const DigestRequest& request_;
  const RunSettings& settings_;
  DigestPresenter& presenter_;
  const std::vector<double> costs_;
  bool failed_ = false;  // on the running thread alone
  FileJobs jobs_;        // last: its jobs end before the rest goes
};

// Every chosen algorithm over one source, in a single pass.
FileJobs::Pass DigestRun::Pass(const std::string& path, platform::ByteSource& source,
                               const road::RoadOptions& road) {
  std::vector<hashes::Digest> digests;
  std::error_code error;
  try {
    std::vector<hashes::OwnedHash> owned;
    std::vector<hashes::HashRef> refs;
    for (const auto* algorithm : request_.algorithms) {
      owned.push_back(algorithm->create());
      refs.push_back(owned.back().ref);
    }
    road::RoadOptions options = road;
    options.costs = costs_;
    error = road::DigestOnRoad(source, refs, digests, options, settings_.stop);
  } catch (const std::bad_alloc&) {
    std::error_code closing;
    source.Close(closing);
    error = std::make_error_code(std::errc::not_enough_memory);
  }
  if (error == road::RoadError::kStopped) return {error, {}};  // cut short: nothing
  if (error) {
    return {error, [this, path, error] {
              failed_ = true;
              presenter_.Message(path, error.message(), false);
            }};
  }
  return {{}, [this, path, digests = std::move(digests)] { presenter_.Digests(path, digests); }};
}

void DigestRun::AddFile(std::string path, bool walked) {
  jobs_.Add([this, walked, path = std::move(path)](road::RoadSlot& slot, bool last) {
    const FileJobs::SourcePass pass = [this](const std::string& name, platform::ByteSource& source,
                                             const road::RoadOptions& road) {
      return Pass(name, source, road);
    };
    const FileJobs::OpenFailed failed = [this, walked](const std::string& name,
                                                       std::error_code error) -> FileJobs::Show {
      if (walked && error == platform::NotRegularFileError()) {
        if (!request_.verbose) return [] {};
        return [this, name] { presenter_.Message(name, "not a regular file, skipped", true); };
      }
      return [this, name, error] {
        failed_ = true;
        presenter_.Message(name, error.message(), false);
      };
    };
    return jobs_.FileOutcome(path, pass, failed, slot, last, walked);
  });
}

void DigestRun::AddText(const std::string& text) {
  platform::Cp1251Error why;
  const auto bytes =
      request_.utf8Texts ? std::optional<std::string>(text) : platform::Utf8ToCp1251(text, &why);
  if (!bytes) {
    AddMessage("--message", why.Message(), false);
    return;
  }
  std::vector<hashes::Digest> digests;
  for (const auto* algorithm : request_.algorithms) {
    auto hash = algorithm->create();
    hash.ref.Init();
    hash.ref.Update(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                    static_cast<std::uint32_t>(bytes->size()));
    digests.emplace_back(algorithm->digestSize);
    hash.ref.Final(digests.back().data());
  }
  jobs_.AddDone([this, digests = std::move(digests), name = '"' + text + '"'] {
    presenter_.Digests(name, digests);
  });
}

void DigestRun::Walk(const std::string& root) {
  const auto note = [&](const std::string& path, const char* why) {
    if (request_.verbose) AddMessage(path, why, true);
  };
  bool madeRoom = false;
  platform::WalkTree(root, {request_.followLinks}, [&](const platform::WalkEntry& entry) {
    if (Stopped()) return platform::WalkStep::kStop;
    switch (entry.kind) {
      case platform::WalkEntry::kFile:
        madeRoom = false;
        AddFile(entry.path, true);
        break;
      case platform::WalkEntry::kSpecial:
        note(entry.path, "not a regular file, skipped");
        break;
      case platform::WalkEntry::kLinkedFolder:
        note(entry.path, "symbolic link to a directory, not followed (-L follows)");
        break;
      case platform::WalkEntry::kLoop:
        note(entry.path, "directory loop, not entered again");
        break;
      case platform::WalkEntry::kError:
        if (ShortOfResources(entry.error) && !madeRoom) {
          // The jobs hold the descriptors or the memory: let them end, then
          // open it again.
          jobs_.DrainAndGiveBack();
          madeRoom = true;
          return platform::WalkStep::kRetry;
        }
        AddMessage(entry.path, entry.error.message(), false);
        break;
    }
    return platform::WalkStep::kGoOn;
  });
}

bool DigestRun::Run() {
  for (const auto& input : request_.inputs) {
    if (Stopped()) break;
    if (input.kind == DigestInput::kText) {
      AddText(input.value);
      continue;
    }
    std::error_code notFolder;
    if (request_.recursive && input.value != "-" &&
        std::filesystem::is_directory(platform::PathFromUtf8(input.value), notFolder)) {
      Walk(input.value);
      continue;
    }
    AddFile(input.value);
  }
  jobs_.Drain();
  return !failed_;
}

}  // namespace

bool DigestInputs(const DigestRequest& request, const RunSettings& settings,
                  DigestPresenter& presenter) {
  DigestRun run(request, settings, presenter);
  return run.Run();
}

}  // namespace checksums
