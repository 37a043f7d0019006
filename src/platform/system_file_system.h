// The file system of the operating system the tool runs on. Only the entry
// point (and the tests and tools that want real files) reaches for it; it
// hands it down to everything else.
#ifndef MORVANE_PLATFORM_SYSTEM_FILE_SYSTEM_H_
#define MORVANE_PLATFORM_SYSTEM_FILE_SYSTEM_H_

#include "platform/file_system.h"

namespace morvane {

// One for the whole process, safe to use from several threads.
FileSystem& SystemFileSystem();

}  // namespace morvane

#endif  // MORVANE_PLATFORM_SYSTEM_FILE_SYSTEM_H_
