// A process under a limit on its address space (`prlimit --as`, `ulimit -v`)
// pays for what it reserves, not for what it uses: thread stacks of 8 MiB and
// a heap of 64 MiB for each thread's own malloc arena are reserved whole.
#pragma once

namespace platform {

// Where such a limit is set, makes what later threads reserve fit it: smaller
// stacks for the threads started from now on, and one heap for every thread.
// Without a limit nothing changes. Called at the start of main, before any
// thread starts. Windows has no such limit: nothing to do.
void FitAddressSpaceLimit();

}  // namespace platform
