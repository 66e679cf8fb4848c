// File names in messages and on the terminal: shown as they are when a shell
// would read them back as the same word, otherwise quoted, so that a name can
// neither rewrite the terminal nor pass for another message or several words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A name as coreutils 9 quotes file names in its messages (its shell-escape
// rule): as it is when every character is plain; in single quotes when it is
// empty or holds a space, one of !"$&'()*:;<=>?[\^`| anywhere, # or ~ at its
// start, or is { or } alone; "it's" in double quotes when a single quote is
// all that needs them. Control characters, C1 controls, U+2028, U+2029 and
// bytes that are not UTF-8 go outside the quotes as $'\n' (or \a \b \t \v \f
// \r, or three octal digits per byte): "a\nb" is 'a'$'\n''b'.
std::string QuoteName(std::string_view name);

// The columns that UTF-8 text takes on a terminal: two for wide East Asian
// characters and most emoji, none for combining marks and zero-width ones,
// one for the rest (a byte that is not UTF-8 counts one).
std::size_t DisplayWidth(std::string_view text);

// QuoteName(name) in at most `columns` columns (at least 4): when it is wider,
// "..." and the quoted end of the name, cut between characters.
std::string QuoteNameToWidth(std::string_view name, std::size_t columns);

}  // namespace platform
