// digestsum: the digests of Digestpad for files, standard input and texts, in
// the GNU and BSD checksum formats, and the checking of such lists. The runs
// are the library's (checksums/DigestFiles.h, checksums/ListCheck.h); this is
// the command line and the run, and Output.h what the runs hand on.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "apps/digestsum/Arguments.h"
#include "apps/digestsum/HmacKey.h"
#include "apps/digestsum/Output.h"
#include "apps/digestsum/ProgressLine.h"
#include "apps/digestsum/StdoutBuffer.h"
#include "checksums/FileJobs.h"
#include "hashes/Compression.h"
#include "hashes/Fused.h"
#include "platform/AddressSpace.h"
#include "platform/InterruptWatcher.h"
#include "platform/ProcessGuard.h"
#include "platform/StandardStreams.h"
#include "platform/UsableCpus.h"
#include "road/WorkerPool.h"

namespace {

using digestsum::kProgram;
using digestsum::Options;

// More inputs than this are many files (see main).
constexpr std::size_t kManyInputs = 16;

int UsageError(const std::string& message) {
  std::cerr << kProgram << ": " << message << "\nTry 'digestsum --help' for more information.\n";
  return 2;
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

}  // namespace

int main(int argc, char** argv) {
  platform::HoldClosedStandardStreams();
  // Before the streams are prepared: leaving stdio's company gives the
  // standard streams buffers of their own, in place of the prepared ones.
  std::ios::sync_with_stdio(false);
  platform::PrepareStandardStreams();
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
                << "compressions: " << hashes::ChosenPathsText() << "\n"
                << "fused: " << hashes::FusedPathsText() << "\n";
      return Finish(out, 0);
    case digestsum::Parsed::kUsage:
      return UsageError(parsed.message);
    case digestsum::Parsed::kRun:
      break;
  }

  if (options.hmacKeyFile) {
    if (const auto why = digestsum::UseHmacKeyFile(*options.hmacKeyFile, options.algorithms)) {
      std::cerr << kProgram << ": " << *why << '\n';
      return Finish(out, 1);
    }
  }
  platform::FitAddressSpaceLimit();      // before any thread starts
  platform::InterruptWatcher interrupt;  // before any other thread starts
  // Many files side by side (a list, a tree, many names), each slot opening
  // and closing them in a descriptor table of its own; the threads then all
  // start at once (about 1.5 ms), which a few files do not pay.
  if (options.check || options.recursive || options.inputs.size() > kManyInputs) {
    road::WorkerPool::Shared().GiveThreadsOwnDescriptorTables();
  }
  digestsum::ProgressLine progress(options.progress);
  digestsum::Display display(progress, out.IsTerminal());
  checksums::RunSettings settings;
  settings.jobs = options.jobs    ? options.jobs
                  : options.check ? platform::UsableCpus()
                                  : std::min(digestsum::kMostDefaultJobs, platform::UsableCpus());
  settings.threads = options.threads;
  settings.eachAtOnce = out.IsTerminal();
  settings.stop = interrupt.Token();
  settings.display = &display;
  int status = 0;
  try {
    if (options.check) {
      for (const auto& input : options.inputs) {
        if (!interrupt.Interrupted())
          status |= digestsum::CheckList(options, input.value, settings);
      }
    } else {
      status = digestsum::Digest(options, settings);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory with nothing else running: what was done stays written.
    progress.Clear();
    std::cout.flush();
    std::cerr << kProgram << ": " << std::strerror(ENOMEM) << '\n';
    return 1;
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
