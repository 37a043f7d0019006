// The few operating-system services Morvane needs: the current directory,
// folder creation and the path separator. Everything that differs between
// the Windows tool and this Linux build sits behind these functions.
#ifndef MORVANE_PLATFORM_PLATFORM_H_
#define MORVANE_PLATFORM_PLATFORM_H_

#include <string>

namespace morvane {

// Joins and splits file-system paths.
constexpr char kPathSeparator = '/';

// True when `path` names a location independent of the current directory.
bool IsAbsolutePath(const char* path);

// The process's current directory, or an empty text when it cannot be read.
std::string CurrentDirectory();

// Makes `path` the current directory; false when that fails.
bool ChangeDirectory(const char* path);

// Creates one folder with default permissions. Failures (an existing
// folder included) are the caller's to ignore.
bool MakeDirectory(const char* path);

// Turns a name that came from an archive or a stream map into a path of
// this file system: the Windows separator becomes ours.
std::string NativePath(const std::string& name);

// True when `path` names an existing regular file.
bool IsRegularFile(const char* path);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_PLATFORM_H_
