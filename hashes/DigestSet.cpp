#include "hashes/DigestSet.h"

#include "hashes/Family.h"
#include "platform/SecureWipe.h"

namespace hashes {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const DigestAlgorithm> DisplayOrder() {
  return kAlgorithms;
}

std::span<const DigestAlgorithm> DefaultSet() {
  return std::span(kAlgorithms).first(kDefaultSetSize);
}

const DigestAlgorithm* FindAlgorithm(std::string_view name) {
  for (const auto& algorithm : kAlgorithms) {
    if (EqualsIgnoringCase(algorithm.name, name)) return &algorithm;
  }
  return nullptr;
}

std::string ChosenPathsText() {
  std::string text;
  for (const auto& algorithm : kAlgorithms) {
    if (!text.empty()) text += ' ';
    text.append(algorithm.name).append("=").append(algorithm.choice->ChosenName());
  }
  return text;
}

std::error_code DigestSource(platform::ByteSource& source, std::span<const HashRef> hashes,
                             std::vector<Digest>& digests, std::size_t blockSize) {
  digests.clear();
  for (const auto& hash : hashes) hash.Init();
  std::vector<std::uint8_t> buffer(blockSize);
  std::error_code error;
  for (;;) {
    const std::size_t n = source.Read(buffer.data(), buffer.size(), error);
    if (error) break;
    for (const auto& hash : hashes) hash.Update(buffer.data(), static_cast<std::uint32_t>(n));
    if (n == 0) break;
  }
  platform::SecureWipe(buffer.data(), buffer.size());
  return EndOfRoad(source, hashes, digests, error);
}

std::error_code EndOfRoad(platform::ByteSource& source, std::span<const HashRef> hashes,
                          std::vector<Digest>& digests, std::error_code error) {
  std::error_code closeError;
  source.Close(closeError);
  if (!error) error = closeError;
  if (error) {
    for (const auto& hash : hashes) hash.Burn();
    return error;
  }
  for (const auto& hash : hashes) {
    digests.emplace_back(hash.DigestSize());
    hash.Final(digests.back().data());
  }
  return {};
}

}  // namespace hashes
