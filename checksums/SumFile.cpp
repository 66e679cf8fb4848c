#include "checksums/SumFile.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "hashes/HMAC.h"

namespace checksums {
namespace {

bool IsHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool Allowed(const hashes::DigestAlgorithm* algorithm,
             std::span<const hashes::DigestAlgorithm* const> allowed) {
  return allowed.empty() || std::find(allowed.begin(), allowed.end(), algorithm) != allowed.end();
}

// The algorithms an untagged line may be, by the length of its hex: the only one
// allowed, or each allowed one of that length, the one read by default first.
std::vector<const hashes::DigestAlgorithm*> ByLength(
    std::size_t hexDigits, std::span<const hashes::DigestAlgorithm* const> allowed) {
  std::vector<const hashes::DigestAlgorithm*> found;
  if (allowed.size() == 1) {
    if (2 * allowed[0]->digestSize == hexDigits) found.push_back(allowed[0]);
    return found;
  }
  for (const auto& algorithm : hashes::DisplayOrder()) {
    if (2 * algorithm.digestSize != hexDigits || !Allowed(&algorithm, allowed)) continue;
    if (algorithm.defaultForLength)
      found.insert(found.begin(), &algorithm);
    else
      found.push_back(&algorithm);
  }
  return found;
}

// A tag as tags are compared: uppercase, without '-', '_', '/' and ','; empty
// when it holds any other character that is not a letter or a digit.
std::string TagKey(std::string_view tag) {
  std::string key;
  for (char c : tag) {
    if (c == '-' || c == '_' || c == '/' || c == ',') continue;
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return key;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::optional<CheckLine> ParseTagged(std::string_view s,
                                     std::span<const hashes::DigestAlgorithm* const> allowed) {
  const auto open = s.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view tag = s.substr(0, open);
  while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  const auto* algorithm = AlgorithmForTag(tag);
  if (!algorithm || !Allowed(algorithm, allowed)) return std::nullopt;

  // From the end: the digest, optional blanks, "=", optional blanks, ")".
  std::string_view rest = s.substr(open + 1);
  std::size_t end = rest.size();
  while (end > 0 && IsHex(rest[end - 1])) --end;
  const std::string_view hex = rest.substr(end);
  while (end > 0 && rest[end - 1] == ' ') --end;
  if (end == 0 || rest[end - 1] != '=') return std::nullopt;
  --end;
  while (end > 0 && rest[end - 1] == ' ') --end;
  if (end == 0 || rest[end - 1] != ')') return std::nullopt;
  if (hex.size() != 2 * algorithm->digestSize) return std::nullopt;
  return CheckLine{algorithm, Upper(hex), std::string(rest.substr(0, end - 1)), {}};
}

// "HEX  NAME" (text), "HEX *NAME" (binary), or "HEX NAME" with one blank, a
// space or a tab (BSD's reversed form, `md5 -r`), as coreutils reads them: a
// line whose name would be one character, or whose character after the blank
// is neither a space nor '*', is in the reversed form. The first such line of
// a list tells its form (`form`), and every later line is read in it: in a
// reversed list "HEX *c" names "*c", and a GNU line is no line of it; in a
// GNU list a reversed line is improper.
std::optional<CheckLine> ParseGnu(std::string_view s,
                                  std::span<const hashes::DigestAlgorithm* const> allowed,
                                  UntaggedForm& form) {
  std::size_t i = 0;
  while (i < s.size() && IsHex(s[i])) ++i;
  if (i == 0 || i + 1 >= s.size() || !IsBlank(s[i])) return std::nullopt;
  auto algorithms = ByLength(i, allowed);
  if (algorithms.empty()) return std::nullopt;
  const std::string_view rest = s.substr(i + 1);
  std::string_view name = rest;
  if (rest.size() == 1 || (rest[0] != ' ' && rest[0] != '*')) {
    if (form == UntaggedForm::kGnu) return std::nullopt;
    form = UntaggedForm::kReversed;
  } else if (form != UntaggedForm::kReversed) {
    form = UntaggedForm::kGnu;
    name.remove_prefix(1);
  }
  CheckLine line{algorithms.front(), Upper(s.substr(0, i)), std::string(name), {}};
  line.alternatives.assign(algorithms.begin() + 1, algorithms.end());
  return line;
}

}  // namespace

const hashes::DigestAlgorithm* AlgorithmForTag(std::string_view tag) {
  // In a keyed run OpenSSL's HMAC lines ("HMAC-SHA2-256(f)= ") name their digest
  // behind "HMAC-".
  if (hashes::RunKey() && tag.size() > 5 && TagKey(tag.substr(0, 5)) == "HMAC")
    tag.remove_prefix(5);
  const std::string key = TagKey(tag);
  if (key.empty()) return nullptr;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    for (std::string_view known : algorithm.tags) {
      if (TagKey(known) == key) return &algorithm;
    }
  }
  return nullptr;
}

bool NeedsEscape(std::string_view name) {
  return name.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string Escape(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out.push_back(c);
  }
  return out;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\':
        out.push_back('\\');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

std::string ShownName(std::string_view name) {
  // As coreutils 9.1 shows a result: a backslash alone, or a carriage return,
  // leaves the name as it is.
  if (name.find('\n') == std::string_view::npos) return std::string(name);
  std::string shown = "\\";
  shown.append(Escape(name));
  return shown;
}

std::string FormatLine(const hashes::DigestAlgorithm& algorithm, std::string_view hex,
                       std::string_view name, bool tagged) {
  std::string line = OutputLine(algorithm, hex, name, {tagged, false, false});
  line.pop_back();
  return line;
}

std::string OutputLine(const hashes::DigestAlgorithm& algorithm, std::string_view hex,
                       std::string_view name, const LineStyle& style) {
  const bool escape = !style.zero && NeedsEscape(name);
  const std::string shown = escape ? Escape(name) : std::string(name);
  std::string line = escape ? "\\" : "";
  if (style.tagged) {
    line.append(algorithm.label).append(" (").append(shown).append(") = ").append(hex);
  } else {
    line.append(hex).append(style.binary ? " *" : "  ").append(shown);
  }
  line.push_back(style.zero ? '\0' : '\n');
  return line;
}

std::vector<const hashes::DigestAlgorithm*> Candidates(const CheckLine& line) {
  std::vector<const hashes::DigestAlgorithm*> all = {line.algorithm};
  all.insert(all.end(), line.alternatives.begin(), line.alternatives.end());
  return all;
}

std::string ImproperLine(std::span<const hashes::DigestAlgorithm* const> allowed) {
  if (allowed.size() != 1) return "improperly formatted checksum line";
  return "improperly formatted " + std::string(allowed[0]->label) + " checksum line";
}

bool IsCommentOrBlank(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  return line.empty() || line.front() == '#';
}

const hashes::DigestAlgorithm* AlgorithmForListName(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string name = Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (const auto& algorithm : hashes::DisplayOrder()) {
    for (std::string_view listName : algorithm.listNames) {
      const std::string pattern = Upper(listName);
      if (pattern.rfind('*', 0) == 0) {
        const std::string_view suffix = std::string_view(pattern).substr(1);
        if (name.size() > suffix.size() && name.ends_with(suffix)) return &algorithm;
      } else if (name == pattern) {
        return &algorithm;
      }
    }
  }
  return nullptr;
}

std::optional<CheckLine> ParseCheckLine(std::string_view line,
                                        std::span<const hashes::DigestAlgorithm* const> allowed,
                                        const hashes::DigestAlgorithm* untagged,
                                        UntaggedForm* form) {
  UntaggedForm own = UntaggedForm::kUndecided;  // a line on its own tells its form
  // A name ends at a NUL byte, as in coreutils, which reads it as a C string.
  line = line.substr(0, line.find('\0'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  const bool escaped = !line.empty() && line.front() == '\\';
  if (escaped) line.remove_prefix(1);
  const hashes::DigestAlgorithm* const named[] = {untagged};
  auto parsed = ParseTagged(line, allowed);
  if (!parsed)
    parsed = ParseGnu(line, untagged && allowed.empty() ? named : allowed, form ? *form : own);
  if (!parsed || parsed->name.empty()) return std::nullopt;
  if (escaped) {
    auto name = Unescape(parsed->name);
    if (!name) return std::nullopt;
    parsed->name = std::move(*name);
  }
  return parsed;
}

void TellForm(std::string_view text, std::span<const hashes::DigestAlgorithm* const> allowed,
              const hashes::DigestAlgorithm* untagged, UntaggedForm& form) {
  for (std::size_t at = 0; form == UntaggedForm::kUndecided && at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Only a run of hex digits and a blank may start an untagged line: a
    // tagged list is not parsed twice.
    std::size_t i = 0;
    while (i < line.size() && (IsBlank(line[i]) || line[i] == '\\')) ++i;
    const std::size_t digits = i;
    while (i < line.size() && IsHex(line[i])) ++i;
    if (i > digits && i < line.size() && IsBlank(line[i])) {
      ParseCheckLine(line, allowed, untagged, &form);
    }
  }
}

}  // namespace checksums
