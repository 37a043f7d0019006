// Every message of a run goes to standard output, so no output of the run
// may go there too.
#ifndef MORVANE_RESOURCE_IO_STANDARD_OUTPUT_H_
#define MORVANE_RESOURCE_IO_STANDARD_OUTPUT_H_

#include "platform/file_system.h"

namespace morvane {

// True when `path` names the file, pipe or device that standard output
// writes to (compared by identity, as the run's input is: "/dev/stdout",
// "/proc/self/fd/1", a link or another spelling of the file it was
// redirected into). The null device is never such a file: what goes there
// is lost either way.
bool IsStandardOutputFile(FileSystem& files, const char* path);

}  // namespace morvane

#endif  // MORVANE_RESOURCE_IO_STANDARD_OUTPUT_H_
