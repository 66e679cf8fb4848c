// The Russian texts of Digestpad's windows that depend on a number or a cause:
// counts with their plural forms, sizes and speeds in one system of units, and
// the reasons of the road's own failures; and the program's usage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace digestpad {

// The form of a noun or verb after `n`: `one` after 1, 21, 31, ... (but not 11),
// `few` after 2-4, 22-24, ... (but not 12-14), `many` after the rest.
std::string_view PluralForm(std::uint64_t n, std::string_view one, std::string_view few,
                            std::string_view many);

// `n` with its thousands apart ("9 998", "1 048 576", no-break spaces).
std::string GroupedNumber(std::uint64_t n);

// "`n` WORD" with the word's plural form: "1 байт", "2 байта", "5 байт".
std::string CountText(std::uint64_t n, std::string_view one, std::string_view few,
                      std::string_view many);

// A size in bytes: below 1024 as a count of bytes ("1 байт", "512 байт"), above
// in КБ, МБ, ГБ or ТБ, powers of 1024, with one decimal after a comma ("1,5 КБ",
// "4,0 ГБ"), whatever the system's locale.
std::string SizeText(std::uint64_t bytes);

// Bytes per second in the same units: "512 байт/с", "1,2 ГБ/с".
std::string SpeedText(double bytesPerSecond);

// "3 с", "2 мин 05 с", "1 ч 07 мин".
std::string DurationText(double seconds);

// Why a file could not be hashed, for a message: the road's own causes (a file
// changed while it was read, ...) and the refusal of anything but a regular
// file in Russian; the system's reasons as the system gives them, in its locale.
std::string ReasonText(const std::error_code& error);

// "digestpad --help": the usage, with the window's rows named from the
// family's default set, in display order.
std::string UsageText();

}  // namespace digestpad
