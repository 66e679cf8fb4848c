// Opening and closing a file's descriptor, for every file that a thread of a
// descriptor table of its own may hold (DescriptorTable.h): one place for both.
// ThreadSanitizer follows descriptors by number across the whole process, so
// that one number open in two tables at once reads to it as one descriptor
// raced for; tests/tsan.supp holds back the reports that involve these two
// functions by their names, and they do nothing else that could race.
#pragma once

namespace platform::posix {

// open(2) of `path` for reading with `flags`, again after an interruption;
// the descriptor, or -1 with errno set.
int OpenDescriptor(const char* path, int flags);
// close(2); 0, or -1 with errno set.
int CloseDescriptor(int fd);

}  // namespace platform::posix
