// The few operating-system services Morvane needs besides its files
// (file.h): paths, the current directory, folders, what is known about a
// file by its name, the processors and the terminal. Everything that
// differs between the Windows tool and this Linux build sits behind these
// functions and file.h.
#ifndef MORVANE_PLATFORM_PLATFORM_H_
#define MORVANE_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <string>

namespace morvane {

// Joins and splits file-system paths. Windows writes the backslash and
// takes '/' as well wherever a path is read.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// True for a character that separates the components of a path: '/'
// here; on Windows the backslash and '/' alike.
bool IsPathSeparator(char c);

// True when `path` names a location independent of the current directory.
bool IsAbsolutePath(const char* path);

// The length of the root at the start of `path`, which ".." never climbs
// above and folder creation never makes: "/" here; on Windows a leading
// separator, a drive ("C:", "C:\") or a share ("\\server\share\").
// 0 for a relative path.
size_t PathRootLength(const std::string& path);

// The process's current directory, or an empty text when it cannot be read.
std::string CurrentDirectory();

// `path` as seen from `folder`: unchanged when it is absolute or `folder`
// is empty, else the two joined by one separator.
std::string PathInFolder(const std::string& folder, const std::string& path);

// Creates one folder with default permissions. Failures (an existing
// folder included) are the caller's to ignore.
bool MakeDirectory(const char* path);

// Turns a name that came from an archive or a stream map into a path of
// this file system: the Windows separator becomes ours.
std::string NativePath(const std::string& name);

// `component` (one part of a path, without separators) as a file name that
// this file system can hold: unchanged here. Windows cannot hold a device
// name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, in any case,
// with or without an extension), the characters : * ? " < > | and control
// characters, or a trailing dot or blank: such a character becomes '_',
// and a device name gets '_' behind its first part ("NUL_.img"). "." and
// ".." stay as they are.
std::string HoldableFileName(const std::string& component);

// The form by which the file system tells two names apart: the name here;
// on Windows, which ignores case, its upper-case form.
std::string FileNameKey(const std::string& name);

// True when `path` names an existing folder.
bool IsDirectory(const char* path);

// True when `path` names an existing regular file.
bool IsRegularFile(const char* path);

// The size of the regular file at `path`; 0 when there is none.
uint64_t RegularFileSize(const char* path);

// The process's standard streams.
enum class StandardStream { kOutput, kError };

// True when `stream` writes to a terminal (not to a file or a pipe).
bool IsTerminal(StandardStream stream);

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
