// cloakcrypt's argument and pass-file parsing. The input is a command line (its
// words parted by NUL bytes) and, after a byte 0xFF, a pass file read in pieces
// of the sizes the first byte chooses.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "apps/cloakcrypt/Arguments.h"
#include "platform/PassPrompt.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Bytes from memory, at most `step` at a time, failing at `failAt` if set.
class MemorySource final : public platform::ByteSource {
 public:
  MemorySource(std::string_view bytes, std::size_t step, std::size_t failAt)
      : bytes_(bytes), step_(step), failAt_(failAt) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    if (at_ >= failAt_) {
      error = std::make_error_code(std::errc::io_error);
      return 0;
    }
    error.clear();
    const std::size_t n = std::min({size, step_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  void Close(std::error_code& error) override { error.clear(); }
  std::size_t at() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t step_, failAt_, at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t split = all.find('\xFF');
  const std::string_view line = all.substr(0, split);
  const std::string_view pass = split == std::string_view::npos ? "" : all.substr(split + 1);

  std::vector<std::string> words;
  for (std::size_t start = 0; start <= line.size();) {
    const std::size_t end = std::min(line.find('\0', start), line.size());
    words.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string_view> args(words.begin(), words.end());
  cloakcrypt::Options options;
  const cloakcrypt::Parsed parsed = cloakcrypt::ParseArguments(args, options);
  Check(parsed.action == cloakcrypt::Parsed::kUsage || parsed.message.empty());
  if (parsed.action == cloakcrypt::Parsed::kRun) Check(!(options.text && options.file));

  // The pass file: the first line, never a byte past its end.
  const std::size_t step = pass.empty() ? 1 : 1 + static_cast<unsigned char>(pass[0]) % 7;
  const std::size_t failAt = !pass.empty() && pass[0] == 'E' ? pass.size() / 2 : SIZE_MAX;
  MemorySource source(pass, step, failAt);
  platform::SecretBytes phrase;
  std::error_code error;
  const cloakcrypt::PassLine result = cloakcrypt::ReadPassLine(source, phrase, error);
  // A byte-order mark first is skipped.
  const std::size_t skipped = pass.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::string_view body = pass.substr(skipped);
  const std::size_t end = body.find_first_of("\r\n");
  const std::string_view first = body.substr(0, end);
  switch (result) {
    case cloakcrypt::PassLine::kDone:
      Check(phrase.view() == first && first.find('\0') == std::string_view::npos);
      Check(source.at() ==
            skipped + (end == std::string_view::npos ? body.size() : end + 1));  // byte by byte
      break;
    case cloakcrypt::PassLine::kNulByte:
      Check(first.find('\0') != std::string_view::npos && phrase.empty());
      break;
    case cloakcrypt::PassLine::kEmptyFile:
      Check(pass.empty() && phrase.empty());
      break;
    case cloakcrypt::PassLine::kTooLong:
      Check(first.size() > platform::kMaxPassPhrase && phrase.empty());
      break;
    case cloakcrypt::PassLine::kReadError:
      Check(error && phrase.empty());
      break;
  }
  return 0;
}
