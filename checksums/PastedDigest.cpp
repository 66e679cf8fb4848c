// The reading of a pasted digest; see PastedDigest.h.
#include "checksums/PastedDigest.h"

#include <cctype>

#include "checksums/SumFile.h"

namespace checksums {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Hex digits alone (blanks and colons between them do not count), uppercase;
// empty when anything else is there.
std::string BareHex(std::string_view text) {
  std::string hex;
  for (char c : text) {
    if (IsBlank(c) || c == ':') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    hex.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return hex;
}

bool SomeAlgorithmHasLength(std::size_t hexDigits) {
  for (const auto& algorithm : hashes::DisplayOrder()) {
    if (2 * algorithm.digestSize == hexDigits) return true;
  }
  return false;
}

// The tag of a line of the tagged form "TAG (NAME) = DIGEST", whatever the
// tag and the digest's digits; empty when the line has another form.
std::string_view TagOf(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  const auto open = line.find(" (");
  const auto close = line.rfind(") = ");
  if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
      close + 4 == line.size()) {
    return {};
  }
  const std::string_view tag = line.substr(0, open);
  for (char c : tag) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '/' &&
        c != ',') {
      return {};
    }
  }
  for (char c : line.substr(close + 4)) {
    if (IsBlank(c)) return {};
  }
  return tag;
}

}  // namespace

PastedDigest ReadPastedDigest(std::string_view text) {
  PastedDigest pasted;
  if (std::string hex = BareHex(text); !hex.empty()) {
    if (SomeAlgorithmHasLength(hex.size())) {
      pasted.kind = PastedDigest::Kind::kDigest;
      pasted.hex = std::move(hex);
    }
    return pasted;
  }
  if (auto line = ParseCheckLine(text, {})) {
    pasted.kind = PastedDigest::Kind::kLine;
    pasted.hex = line->digestHex;
    pasted.algorithms = Candidates(*line);
    return pasted;
  }
  pasted.tag = UnsupportedTag(text);
  if (!pasted.tag.empty()) pasted.kind = PastedDigest::Kind::kUnknownTag;
  return pasted;
}

std::string UnsupportedTag(std::string_view line) {
  const std::string_view tag = TagOf(line);
  if (tag.empty() || AlgorithmForTag(tag) != nullptr) return {};
  return std::string(tag);
}

}  // namespace checksums
