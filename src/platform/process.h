// The processes of this machine, as far as a run needs them: its own
// number, and whether the run that left something behind (a staging folder
// of `v`, named after its process) is still there.
#ifndef MORVANE_PLATFORM_PROCESS_H_
#define MORVANE_PLATFORM_PROCESS_H_

#include <cstdint>

namespace morvane {

// The number the system knows this process by.
uint64_t CurrentProcessId();

// True while a process numbered `id` runs (or cannot be told apart from
// one that does: a process of another user that the system will not let
// this one look at counts as running). A number the system may have given
// to a newer process since counts as running too, which leaves its files
// alone rather than removing what may be another run's.
bool ProcessIsRunning(uint64_t id);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_PROCESS_H_
