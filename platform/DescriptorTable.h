// Threads that open and close many files at once contend for the lock of the
// process's descriptor table: Linux takes it for every open and every close,
// and with 15 threads checking small files it was half of the system time. A
// thread may take a table of its own, a copy of the process's: what it opens
// from then on is its own alone, and reaches another thread only through
// InputFile::HandToProcess (ByteSource.h).
#pragma once

namespace platform {

// Makes what the hand-over needs; call on a thread of the process's table
// before any thread takes its own. False where the system cannot (Windows,
// whose handles are the process's): then no thread takes one.
bool PrepareOwnDescriptorTables();
// The calling thread's own table from now on; false when it cannot have one.
bool TakeOwnDescriptorTable();
// Once every thread that takes a table of its own has taken it: the process's
// table lets go of the hand-over's sending end, which only those threads use.
void OwnDescriptorTablesTaken();
// Whether the calling thread took a table of its own.
bool HasOwnDescriptorTable();

}  // namespace platform
