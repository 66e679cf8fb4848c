// The check-list parser on any line: no crash, no hang, no read past the line
// (the line is copied into a buffer of exactly its size), and what it accepts
// is well formed and written back by FormatLine into a line that reads the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "checksums/SumFile.h"
#include "hashes/DigestSet.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the algorithms asked for: all, or one of them.
  const auto family = hashes::DisplayOrder();
  const std::size_t choice = size > 0 ? data[0] % (family.size() + 1) : 0;
  if (size > 0) {
    ++data;
    --size;
  }
  const hashes::DigestAlgorithm* one[] = {choice > 0 ? &family[choice - 1] : nullptr};
  std::span<const hashes::DigestAlgorithm* const> allowed;
  if (choice > 0) allowed = one;

  auto copy = std::make_unique<char[]>(size);  // exactly the line: ASan sees any read past it
  std::memcpy(copy.get(), data, size);
  const std::string_view line(copy.get(), size);

  checksums::IsCommentOrBlank(line);
  checksums::AlgorithmForListName(line);
  checksums::Unescape(line);
  // One algorithm given as the list name's, for untagged lines only.
  if (const auto named = checksums::ParseCheckLine(line, {}, one[0]); named && one[0]) {
    Check(named->alternatives.empty());
    Check(named->algorithm->digestSize == one[0]->digestSize || named->algorithm != one[0]);
  }
  const auto parsed = checksums::ParseCheckLine(line, allowed);
  // In a list of either form the line reads as it does alone, or is improper;
  // a line that reads alone decides an undecided list.
  using Form = checksums::UntaggedForm;
  for (Form form : {Form::kUndecided, Form::kGnu, Form::kReversed}) {
    const Form before = form;
    const auto inList = checksums::ParseCheckLine(line, allowed, nullptr, &form);
    if (inList) Check(parsed.has_value());
    if (before != Form::kUndecided) Check(form == before);
    if (before == Form::kUndecided) Check(inList.has_value() == parsed.has_value());
    if (before == Form::kUndecided && inList) {
      Check(inList->name == parsed->name);
      Form told = Form::kUndecided;
      checksums::TellForm(line, allowed, nullptr, told);
      Check(told == form || line.find('\n') != std::string_view::npos);
    }
  }
  if (!parsed) return 0;

  Check(parsed->algorithm != nullptr);
  Check(!parsed->name.empty());
  Check(parsed->name.find('\0') == std::string::npos);
  for (const auto* algorithm : parsed->alternatives) {
    Check(algorithm->digestSize == parsed->algorithm->digestSize);
  }
  Check(parsed->digestHex.size() == 2 * parsed->algorithm->digestSize);
  for (char c : parsed->digestHex) Check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
  if (choice > 0) Check(parsed->algorithm == one[0] && parsed->alternatives.empty());

  // With -z, the line ends in NUL and holds the name as it is.
  const std::string zero = checksums::OutputLine(*parsed->algorithm, parsed->digestHex,
                                                 parsed->name, {false, true, true});
  Check(zero.back() == '\0' && zero.find(parsed->name) != std::string::npos);
  // Written back in both forms, the entry reads the same.
  const hashes::DigestAlgorithm* const self[] = {parsed->algorithm};
  for (bool tagged : {false, true}) {
    const std::string again =
        checksums::FormatLine(*parsed->algorithm, parsed->digestHex, parsed->name, tagged);
    const auto reparsed = checksums::ParseCheckLine(again, self);
    Check(reparsed.has_value());
    Check(reparsed->algorithm == parsed->algorithm);
    Check(reparsed->digestHex == parsed->digestHex);
    Check(reparsed->name == parsed->name);
  }
  return 0;
}
