// The Windows open files behind file.h, made from handles that the Windows
// file system opened.
#ifndef MORVANE_PLATFORM_FILE_WINDOWS_H_
#define MORVANE_PLATFORM_FILE_WINDOWS_H_

#include <windows.h>

#include <memory>

#include "platform/file.h"

namespace morvane {

// Each takes over the open `handle`, which the file then closes; nullptr
// (with `handle` closed) when the memory for the file is missing.
std::unique_ptr<RandomAccessFile> RandomAccessFileFromHandle(HANDLE handle);
std::unique_ptr<WritableFile> WritableFileFromHandle(HANDLE handle, WriteMode mode);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FILE_WINDOWS_H_
