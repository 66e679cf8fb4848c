// Digestpad's texts of numbers and causes; see Texts.h.
#include "apps/digestpad/Texts.h"

#include "hashes/DigestSet.h"

#include <cmath>
#include <cstdio>

#include "hashes/DigestSet.h"
#include "platform/ByteSource.h"
#include "road/DigestRoad.h"

namespace digestpad {

std::string_view PluralForm(std::uint64_t n, std::string_view one, std::string_view few,
                            std::string_view many) {
  const std::uint64_t tens = n % 100;
  const std::uint64_t units = n % 10;
  if (tens >= 11 && tens <= 14) return many;
  if (units == 1) return one;
  if (units >= 2 && units <= 4) return few;
  return many;
}

std::string GroupedNumber(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += "\u00A0";
    text += digits[i];
  }
  return text;
}

std::string CountText(std::uint64_t n, std::string_view one, std::string_view few,
                      std::string_view many) {
  std::string text = GroupedNumber(n);
  text += ' ';
  text += PluralForm(n, one, few, many);
  return text;
}

namespace {

// `value` bytes, at least 1024, in the largest unit that leaves it at 1 or more.
std::string ScaledText(double value, std::string_view suffix) {
  static constexpr const char* kUnits[] = {"КБ", "МБ", "ГБ", "ТБ"};
  std::size_t unit = 0;
  value /= 1024;
  // Rounded as shown, so that 1023.96 КБ reads "1,0 МБ" and not "1024,0 КБ".
  while (unit + 1 < std::size(kUnits) && std::round(value * 10) >= 1024 * 10) {
    value /= 1024;
    ++unit;
  }
  const auto tenths = static_cast<std::uint64_t>(std::llround(value * 10));
  std::string text = GroupedNumber(tenths / 10) + "," + std::to_string(tenths % 10) + " ";
  text += kUnits[unit];
  text += suffix;
  return text;
}

}  // namespace

std::string SizeText(std::uint64_t bytes) {
  if (bytes < 1024) return CountText(bytes, "байт", "байта", "байт");
  return ScaledText(static_cast<double>(bytes), "");
}

std::string SpeedText(double bytesPerSecond) {
  if (bytesPerSecond < 1024) {
    return GroupedNumber(static_cast<std::uint64_t>(bytesPerSecond)) + " байт/с";
  }
  return ScaledText(bytesPerSecond, "/с");
}

std::string DurationText(double seconds) {
  const auto s = static_cast<long long>(seconds + 0.5);
  char text[48];
  if (s < 60) {
    std::snprintf(text, sizeof text, "%lld с", s);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%lld мин %02lld с", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld ч %02lld мин", s / 3600, s / 60 % 60);
  }
  return text;
}

std::string ReasonText(const std::error_code& error) {
  if (error.category() == road::RoadCategory()) {
    switch (static_cast<road::RoadError>(error.value())) {
      case road::RoadError::kStopped:
        return "расчет остановлен";
      case road::RoadError::kFileChanged:
        return "файл изменился во время чтения";
      case road::RoadError::kWorkerFailed:
        return "внутренняя ошибка расчета";
    }
  }
  if (error == platform::NotRegularFileError()) return "это не обычный файл";
  return error.message();
}

std::string UsageText() {
  std::string names;
  const auto rows = hashes::DefaultSet();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) names += i + 1 == rows.size() ? " and " : ", ";
    names += rows[i].label;
  }
  // The names' line broken before 80 columns.
  std::string text =
      "Usage: digestpad [FILE]\n"
      "       digestpad -c LIST\n";
  std::string line = "Shows the";
  std::string words = names +
                      " digests of a line of text or of a file; with FILE, of FILE from "
                      "the start. With -c (--check), checks the files that LIST names "
                      "against their digests in the list window, as digestsum -c does. "
                      "The command-line tool for the same digests is digestsum.";
  for (std::size_t at = 0; at < words.size();) {
    std::size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string_view word(words.data() + at, end - at);
    if (line.size() + 1 + word.size() > 79) {
      text += line + "\n";
      line.assign(word);
    } else {
      line += " ";
      line += word;
    }
    at = end + 1;
  }
  return text + line + "\n";
}

}  // namespace digestpad
