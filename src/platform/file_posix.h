// The POSIX files behind file.h, for the other POSIX parts of the platform
// layer that start from a descriptor of their own.
#ifndef MORVANE_PLATFORM_FILE_POSIX_H_
#define MORVANE_PLATFORM_FILE_POSIX_H_

#include <memory>

#include "platform/file.h"

namespace morvane {

// Writes through the open descriptor `fd`, which the file then owns and
// closes; nullptr (with `fd` closed) when that fails.
std::unique_ptr<WritableFile> WritableFileFromDescriptor(int fd, WriteMode mode);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FILE_POSIX_H_
