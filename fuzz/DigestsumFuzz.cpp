// digestsum's argument parsing. The input is a command line, its words parted
// by NUL bytes: no crash, and a run's options are ones the program can use.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "apps/digestsum/Arguments.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words;
  for (std::size_t start = 0; start < line.size();) {
    const std::size_t end = std::min(line.find('\0', start), line.size());
    words.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  const std::vector<std::string_view> args(words.begin(), words.end());
  digestsum::Options options;
  const digestsum::Parsed parsed = digestsum::ParseArguments(args, options);
  Check((parsed.action == digestsum::Parsed::kUsage) != parsed.message.empty());
  if (parsed.action != digestsum::Parsed::kRun) return 0;

  Check(!options.inputs.empty());
  Check(options.jobs <= digestsum::kMaxCount);  // 0: one per usable CPU
  Check(options.threads <= digestsum::kMaxCount);
  for (std::size_t i = 0; i < options.algorithms.size(); ++i) {
    Check(options.algorithms[i] != nullptr);
    Check(std::count(options.algorithms.begin(), options.algorithms.end(), options.algorithms[i]) ==
          1);
  }
  // Of --quiet, --status and --warn the last holds; --tag is binary mode.
  Check(int{options.quiet} + int{options.status} + int{options.warn} <= 1);
  Check(!options.tag || options.binary);
  if (options.check) {
    Check(!options.tag && !options.lower && !options.zero);
    for (const auto& input : options.inputs) Check(input.kind == digestsum::Input::kFile);
  } else {
    Check(!options.ignoreMissing && !options.quiet && !options.status && !options.strict &&
          !options.warn);
  }
  // Every word is an option, an option's value or an input: no more inputs than words.
  Check(options.inputs.size() <= std::max<std::size_t>(args.size(), 1));
  return 0;
}
