// The few operating-system services Morvane needs: the current directory,
// folder creation and the path separator. Everything that differs between
// the Windows tool and this Linux build sits behind these functions.
#ifndef MORVANE_PLATFORM_PLATFORM_H_
#define MORVANE_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <cstdio>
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

// The size of the regular file at `path`; 0 when there is none.
uint64_t RegularFileSize(const char* path);

// True when `stream` writes to a terminal (not to a file or a pipe).
bool IsTerminal(FILE* stream);

// The number of processors this process may run on (its affinity mask),
// at least 1.
unsigned AvailableProcessors();

// Identifies a file independently of the name it is reached by.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// The identity of the existing file at `path`; false when there is none.
bool GetFileIdentity(const char* path, FileIdentity* identity);

// True when both paths name one existing file, whatever their spelling
// (links, "./", other folders leading to it).
bool SameFile(const char* first, const char* second);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_PLATFORM_H_
