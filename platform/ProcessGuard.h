// What a program sets up for itself first thing in main, against the state it
// was started in: closed standard descriptors, and core dumps of its secrets.
#pragma once

namespace platform {

// Standard input, output and error (descriptors 0, 1 and 2) that the program
// was started without are held by a stand-in, so that no file it opens later
// takes their place (a pass file read as standard input, messages written into
// a data file). Any use of a stand-in fails as that of a closed descriptor
// does: "Bad file descriptor". Call before opening anything.
void HoldClosedStandardStreams();

// For a program that holds pass phrases, keys or plain text: no core dump of
// its memory, whatever the core limit it was started with, and no other
// process of the same user may read it (on Linux: not dumpable, and a core
// limit of 0). Returns false when the system refused a part of it.
bool KeepMemoryOutOfDumps();

}  // namespace platform
