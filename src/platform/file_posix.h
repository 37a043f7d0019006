// The POSIX open files behind file.h, made from descriptors that the POSIX
// file system opened.
#ifndef MORVANE_PLATFORM_FILE_POSIX_H_
#define MORVANE_PLATFORM_FILE_POSIX_H_

#include <memory>

#include "platform/file.h"

namespace morvane {

// Each takes over the open descriptor `fd`, which the file then closes;
// nullptr (with `fd` closed) when the memory for the file is missing.
std::unique_ptr<RandomAccessFile> RandomAccessFileFromDescriptor(int fd);
std::unique_ptr<WritableFile> WritableFileFromDescriptor(int fd, WriteMode mode);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FILE_POSIX_H_
