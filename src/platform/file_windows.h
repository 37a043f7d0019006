// The Windows files behind file.h, for the other Windows parts of the
// platform layer that open a handle of their own.
#ifndef MORVANE_PLATFORM_FILE_WINDOWS_H_
#define MORVANE_PLATFORM_FILE_WINDOWS_H_

#include <windows.h>

#include <memory>

#include "platform/file.h"

namespace morvane {

// Writes through the open `handle`, which the file then owns and closes;
// nullptr (with `handle` closed) when that fails.
std::unique_ptr<WritableFile> WritableFileFromHandle(HANDLE handle, WriteMode mode);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FILE_WINDOWS_H_
