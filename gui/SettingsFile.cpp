// The settings file's format; see SettingsFile.h. The reading follows what
// QSettings does with an INI file: the file is cut into logical lines (a
// newline inside quotes or after a backslash does not end one; a semicolon
// outside quotes does, and starts a comment), the lines are gathered by
// section, and the general section's lines are split at their first "="
// outside quotes into key and value.
#include "gui/SettingsFile.h"

#include <cstdint>
#include <vector>

#include "platform/Cp1251.h"

namespace gui {
namespace {

bool IsLineSpace(char c) {  // what a logical line skips at its start
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsTrimmedSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsTrimmedSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmedSpace(text.back())) text.remove_suffix(1);
  return text;
}

struct Line {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t equals = std::string_view::npos;  // the first "=" outside quotes, in the data
  bool cutByComment = false;                    // ended at a ";" outside quotes
};

// The next logical line of `data` from `pos`; false at the end.
bool ReadLine(std::string_view data, std::size_t& pos, Line& line) {
  const std::size_t size = data.size();
  bool inQuotes = false;
  line = Line{};
  std::size_t start = pos;
  while (start < size && IsLineSpace(data[start])) ++start;
  std::size_t i = start;
  while (i < size) {
    const char c = data[i++];
    if (c == '=') {
      if (!inQuotes && line.equals == std::string_view::npos) line.equals = i - 1;
    } else if (c == '\n' || c == '\r') {
      if (i == start + 1) {
        ++start;
      } else if (!inQuotes) {
        --i;
        break;
      }
    } else if (c == '\\') {
      if (i < size) {
        const char escaped = data[i++];
        if (i < size) {
          const char next = data[i];
          if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) ++i;
        }
      }
    } else if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == ';') {
      if (i == start + 1) {  // a comment line: skipped with the spaces after it
        while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
        while (i < size && IsLineSpace(data[i])) ++i;
        start = i;
      } else if (!inQuotes) {
        --i;
        line.cutByComment = true;
        break;
      }
    }
  }
  pos = i;
  line.start = start;
  line.length = i - start;
  return line.length > 0;
}

// Where the general section's lines are: the lines before the first section
// and those of every "[General]" section, joined in file order. Sets
// `headerError` for a section header without "]".
std::string GeneralSection(std::string_view data, bool& headerError) {
  std::string general;
  bool inGeneral = true;
  std::size_t sectionStart = 0;
  std::size_t pos = 0;
  Line line;
  const auto flush = [&](std::size_t end) {
    if (!inGeneral) return;
    if (!general.empty()) general.push_back('\n');
    general.append(data.substr(sectionStart, end - sectionStart));
  };
  while (ReadLine(data, pos, line)) {
    const std::string_view text = data.substr(line.start, line.length);
    if (text.front() != '[') continue;
    flush(line.start);
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
      headerError = true;
      close = text.size();
    }
    std::string_view name = Trimmed(text.substr(1, close - 1));
    inGeneral = name.size() == 7;
    for (std::size_t k = 0; inGeneral && k < 7; ++k) {
      inGeneral = (name[k] | 0x20) == "general"[k];
    }
    sectionStart = pos;
  }
  flush(data.size());
  return general;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A UTF-16 unit, as an escape gives it, in UTF-8 (a lone surrogate as U+FFFD).
void AppendUnit(std::string& out, std::uint32_t unit) {
  platform::AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : char32_t(unit));
}

// The key as QSettings reads it: "%XX" and "%UXXXX" stand for a character,
// a backslash for "/".
std::string UnescapedKey(std::string_view key) {
  std::string out;
  std::size_t i = 0;
  while (i < key.size()) {
    const char c = key[i];
    if (c == '\\') {
      out.push_back('/');
      ++i;
      continue;
    }
    if (c != '%' || i + 1 == key.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    std::size_t first = i + 1;
    std::size_t digits = 2;
    if (key[first] == 'U') {
      ++first;
      digits = 4;
    }
    std::uint32_t unit = 0;
    bool ok = first + digits <= key.size();
    for (std::size_t k = 0; ok && k < digits; ++k) {
      const int d = HexDigit(key[first + k]);
      ok = d >= 0;
      unit = unit * 16 + static_cast<std::uint32_t>(d);
    }
    if (!ok) {
      out.push_back('%');
      ++i;
      continue;
    }
    AppendUnit(out, unit);
    i = first + digits;
  }
  return out;
}

void ChopTrailingSpaces(std::string& text, std::size_t limit) {
  while (text.size() > limit && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
}

// A value's text, or its parts when a comma outside quotes makes it a list.
struct Value {
  std::string text;
  bool list = false;
};

Value UnescapedValue(std::string_view value) {
  Value result;
  std::string& text = result.text;
  bool inQuotes = false;
  bool quoted = false;  // the current part had quotes: its spaces stay
  std::size_t i = 0;
  const std::size_t size = value.size();
  const auto skipSpaces = [&] {
    while (i < size && (value[i] == ' ' || value[i] == '\t')) ++i;
  };
  skipSpaces();
  std::size_t chopLimit = 0;
  // A value that ends inside an escape keeps its trailing spaces.
  bool endsInEscape = false;
  while (i < size) {
    const char c = value[i];
    if (c == '\\') {
      ++i;
      if (i >= size) {
        endsInEscape = true;
        break;
      }
      const char e = value[i++];
      static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                             {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                             {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
      bool simple = false;
      for (const auto& escape : kEscapes) {
        if (e == escape[0]) {
          text.push_back(escape[1]);
          simple = true;
          break;
        }
      }
      if (simple) {
        chopLimit = text.size();
        continue;
      }
      if (e == 'x' || (e >= '0' && e <= '7')) {
        const int base = e == 'x' ? 16 : 8;
        std::uint32_t unit = e == 'x' ? 0 : static_cast<std::uint32_t>(e - '0');
        if (e == 'x' && (i >= size || HexDigit(value[i]) < 0)) {
          if (i >= size) {
            endsInEscape = true;
            break;
          }
          chopLimit = text.size();
          continue;  // "\x" without a digit: nothing
        }
        while (i < size) {
          const int d = HexDigit(value[i]);
          if (d < 0 || d >= base) break;
          unit = (unit * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d)) & 0xFFFF;
          ++i;
        }
        AppendUnit(text, unit);
        chopLimit = text.size();
        continue;
      }
      if ((e == '\n' || e == '\r') && i < size) {
        const char next = value[i];
        if ((next == '\n' || next == '\r') && next != e) ++i;
      }
      // Any other escaped character is dropped.
      chopLimit = text.size();
      continue;
    }
    if (c == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        skipSpaces();
        chopLimit = text.size();
      }
      continue;
    }
    if (c == ',' && !inQuotes) {
      if (!quoted) ChopTrailingSpaces(text, chopLimit);
      result.list = true;
      text.push_back('\0');  // a part's end; only the fact of a list counts
      quoted = false;
      ++i;
      skipSpaces();
      chopLimit = text.size();
      continue;
    }
    std::size_t j = i + 1;
    while (j < size && value[j] != '\\' && value[j] != '"' && value[j] != ',') ++j;
    text.append(value.substr(i, j - i));
    i = j;
  }
  if (!quoted && !endsInEscape) ChopTrailingSpaces(text, chopLimit);
  return result;
}

// The number of arguments that QSettings reads in "@Rect(1 2 3 4)" and its
// kin: one at each space and at each ")".
std::size_t ArgumentCount(std::string_view text, std::size_t open) {
  std::size_t count = 0;
  for (std::size_t k = open + 1; k < text.size(); ++k) count += text[k] == ' ' || text[k] == ')';
  return count;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Replaces every invalid UTF-8 sequence with U+FFFD, as a decoder does.
std::string ValidUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = b < 0x80         ? 1
                         : (b >> 5) == 6  ? 2
                         : (b >> 4) == 14 ? 3
                         : (b >> 3) == 30 ? 4
                                          : 0;
    bool ok = length > 0 && i + length <= text.size();
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && c >= kLeast[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    if (ok) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace

SettingLookup FindSetting(std::string_view file, std::string_view key) {
  if (StartsWith(file, "\xEF\xBB\xBF")) file.remove_prefix(3);
  if (ValidUtf8(std::string(file)) != file) return {SettingStatus::kNotUtf8, {}};
  bool unparsable = false;
  const std::string general = GeneralSection(file, unparsable);

  bool found = false;
  bool cut = false;
  std::string_view lastValue;
  std::size_t pos = 0;
  Line line;
  while (ReadLine(general, pos, line)) {
    if (line.equals == std::string_view::npos) {
      unparsable = true;
      continue;
    }
    const std::string_view name =
        Trimmed(std::string_view(general).substr(line.start, line.equals - line.start));
    if (UnescapedKey(name) != key) continue;
    found = true;
    cut = line.cutByComment;
    lastValue = std::string_view(general).substr(line.equals + 1,
                                                 line.start + line.length - line.equals - 1);
  }
  SettingLookup lookup;
  if (unparsable) {
    lookup.status = SettingStatus::kUnparsable;
    return lookup;
  }
  if (!found) return lookup;

  Value value = UnescapedValue(lastValue);
  std::string& text = value.text;
  lookup.status = SettingStatus::kNotOneText;
  if (cut || value.list) return lookup;
  if (StartsWith(text, "@") && text.back() == ')') {
    if (StartsWith(text, "@String(")) {
      lookup.status = SettingStatus::kFound;
      lookup.text = ValidUtf8(text.substr(8, text.size() - 9));
      return lookup;
    }
    if (StartsWith(text, "@ByteArray(") || StartsWith(text, "@Variant(") ||
        StartsWith(text, "@DateTime(") || text == "@Invalid()" ||
        (StartsWith(text, "@Rect(") && ArgumentCount(text, 5) == 4) ||
        (StartsWith(text, "@Size(") && ArgumentCount(text, 5) == 2) ||
        (StartsWith(text, "@Point(") && ArgumentCount(text, 6) == 2)) {
      return lookup;
    }
  }
  if (StartsWith(text, "@@")) text.erase(0, 1);
  lookup.status = SettingStatus::kFound;
  lookup.text = ValidUtf8(text);
  return lookup;
}

std::string EscapedValue(std::string_view value) {
  std::string out;
  bool needsQuotes = false;
  bool escapeNextIfHex = false;
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    if (escapeNextIfHex && HexDigit(c) >= 0) {
      out += "\\x";
      if (b >= 16) out.push_back(kHex[b / 16]);
      out.push_back(kHex[b % 16]);
      continue;
    }
    escapeNextIfHex = false;
    switch (c) {
      case '\0':
        out += "\\0";
        escapeNextIfHex = true;
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      case '"':
      case '\\':
        out.push_back('\\');
        out.push_back(c);
        break;
      default:
        if (b <= 0x1F || b == 0x7F) {
          out += "\\x";
          if (b >= 16) out.push_back(kHex[b / 16]);
          out.push_back(kHex[b % 16]);
          escapeNextIfHex = true;
        } else {
          out.push_back(c);
        }
    }
  }
  if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) {
    out = "\"" + out + "\"";
  }
  return out;
}

std::string WithSetting(std::string_view file, std::string_view key, std::string_view value,
                        std::string_view newLineEnd) {
  const std::string eol = file.find("\r\n") != std::string_view::npos ? "\r\n"
                          : file.find('\n') != std::string_view::npos ? "\n"
                                                                      : std::string(newLineEnd);
  const std::string entry = std::string(key) + "=" + EscapedValue(value);
  // Physical lines, each with its end.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < file.size();) {
    const std::size_t end = file.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? file.size() : end + 1;
    lines.push_back(file.substr(start, next - start));
    start = next;
  }
  bool general = true;
  std::size_t generalHeader = std::string_view::npos;
  std::size_t last = std::string_view::npos;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view text = Trimmed(lines[n]);
    if (StartsWith(text, "[")) {
      const std::size_t close = text.find(']');
      std::string_view name =
          Trimmed(text.substr(1, close == std::string_view::npos ? text.size() - 1 : close - 1));
      general = name.size() == 7;
      for (std::size_t k = 0; general && k < 7; ++k) general = (name[k] | 0x20) == "general"[k];
      if (general && generalHeader == std::string_view::npos) generalHeader = n;
      continue;
    }
    const std::size_t equals = text.find('=');
    if (general && equals != std::string_view::npos &&
        UnescapedKey(Trimmed(text.substr(0, equals))) == key) {
      last = n;
    }
  }
  std::string out;
  const auto line = [&](std::string_view text) {
    out.append(text);
    if (text.empty() || text.back() != '\n') out += eol;
  };
  if (last == std::string_view::npos && generalHeader == std::string_view::npos) {
    line("[General]");
    line(entry);
    if (!lines.empty()) out += eol;
  }
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (n == last) {
      line(entry);
      continue;
    }
    line(lines[n]);
    if (n == generalHeader && last == std::string_view::npos) line(entry);
  }
  return out;
}

}  // namespace gui
