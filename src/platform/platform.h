// The few operating-system services Morvane needs besides its files and
// folders (file_system.h): the form of paths, the processors and the
// terminal. None of these functions touches the disk. Everything that
// differs between the Windows tool and this Linux build sits behind these
// functions and file_system.h.
#ifndef MORVANE_PLATFORM_PLATFORM_H_
#define MORVANE_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <string>

namespace morvane {

// Joins and splits file-system paths. Windows writes the backslash and
// takes '/' as well wherever a path is read.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The longest path, in bytes of UTF-8, that the system's calls take:
// PATH_MAX less its terminating zero here; on Windows the 32767
// characters of a path in its long form ("\\?\C:\..."), which the
// platform layer makes of every long path.
#ifdef _WIN32
constexpr size_t kLongestPath = 32767;
#else
constexpr size_t kLongestPath = 4095;
#endif

// The name of the device that takes every byte and keeps none.
#ifdef _WIN32
constexpr char kNullDevice[] = "NUL";
#else
constexpr char kNullDevice[] = "/dev/null";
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

// `path` as seen from `folder`: unchanged when it is absolute or `folder`
// is empty, else the two joined by one separator.
std::string PathInFolder(const std::string& folder, const std::string& path);

// The folder part of `path`, up to and with its last separator (its root
// at least); empty for a bare name.
std::string FolderOf(const std::string& path);

// The folder part of `path` without its last separator, the root kept
// whole ("/", "C:"); empty for a bare name.
std::string ParentFolderOf(const std::string& path);

// The last part of `path`, behind its last separator: the file's name.
std::string FileNameOf(const std::string& path);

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

// The longest name one component of a path may have, counted as
// FileNameLength counts: NAME_MAX here, 255 UTF-16 units on Windows (NTFS,
// FAT's long names). A longer name cannot be created at all.
constexpr size_t kLongestFileName = 255;

// The length of the UTF-8 text `bytes` long at `text` in the units the file
// system counts a name in: its bytes here; on Windows its UTF-16 units (a
// character beyond the Basic Multilingual Plane takes two).
size_t FileNameLength(const char* text, size_t bytes);

// The form by which the file system tells two names apart: the name here;
// on Windows, which ignores case, its upper-case form.
std::string FileNameKey(const std::string& name);

// True where text files end their lines with a carriage return and a line
// feed, as the C library's text streams write them on Windows.
#ifdef _WIN32
constexpr bool kTextLinesEndWithCarriageReturn = true;
#else
constexpr bool kTextLinesEndWithCarriageReturn = false;
#endif

// The process's standard streams.
enum class StandardStream { kOutput, kError };

// True when `stream` writes to a terminal (not to a file or a pipe).
bool IsTerminal(StandardStream stream);

// The number of processors this process may run on (its affinity mask),
// at least 1.
unsigned AvailableProcessors();

}  // namespace morvane

#endif  // MORVANE_PLATFORM_PLATFORM_H_
