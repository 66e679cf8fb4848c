// File names in messages: shown as they are, unless they hold a control
// character, which would let a name rewrite the terminal or fake a line.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A name with no control character as it is; otherwise in single quotes, each
// control character outside them as $'\n' (or \a \b \t \v \f \r, or three octal
// digits), as coreutils quotes file names in its messages: "a\nb" is 'a'$'\n''b'.
std::string QuoteName(std::string_view name);

}  // namespace platform
