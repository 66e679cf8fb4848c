// The width of the terminal that a standard stream shows on, and whether it
// changed, for a line that must fit on one row of it (digestsum -P).
#pragma once

#include "platform/StandardStreams.h"

namespace platform {

// The columns of the terminal on `stream`; 0 when it is none, or does not say.
unsigned TerminalColumns(StandardStream stream);

// From the first call on, resizes of the terminal are watched (on POSIX
// systems SIGWINCH, which interrupts nothing: system calls go on). Returns
// whether the terminal may have changed its size since the last call (on
// Windows, which sends no such signal, always).
bool TerminalResized();

}  // namespace platform
