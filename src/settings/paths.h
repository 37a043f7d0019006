// The paths the tool forms: from the settings' paths, from the output
// folder and the names extraction writes into it, and from the stream
// map's folder and the paths of its records. The system's own path rules
// (separators, roots, absolute paths, the longest path) are in
// platform/platform.h; these routines build on them. A path longer than
// the system's calls take is refused whole, never cut.
#ifndef MORVANE_SETTINGS_PATHS_H_
#define MORVANE_SETTINGS_PATHS_H_

#include <string>

#include "platform/compiler.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "report/reporter.h"

namespace morvane {

// Longest path the tool forms: as long as the system's calls take.
constexpr size_t kMaxPathLength = kLongestPath;

// Creates every folder along `outputPath` in `files`, outermost first;
// failures, existing folders included, are ignored. The path is the
// user's own: links on it are followed, unlike those below it
// (CreateFoldersLeadingTo). True when the output folder itself was made
// by this call: it then holds nothing that the run did not write.
bool CreateOutputDirectories(FileSystem& files, const char* outputPath);

// Creates, outermost first, every folder that `name` leads into below
// `folder` of `files`: for "a/b/c.dds" the folders <folder>/a and
// <folder>/a/b. Backslashes count as separators; empty and "." components
// create nothing. `name` must be one that IsUnsafeFileName lets pass, so
// that nothing is created above `folder`. No link on the way is followed:
// one there fails the call (IsLink), and nothing is created past it.
// Other failures fail it too, but their callers may ignore them: opening
// the file in those folders reports what went wrong.
Status CreateFoldersLeadingTo(FileSystem& files, const std::string& folder,
                              const std::string& name);

// The part of `name` that leads to its last component, in this system's
// separators: "a/b" for "a\b\c.dds" here; empty for a name in the
// folder itself.
std::string FoldersOf(const std::string& name);

// Formats like printf into `path`. Invalid when the result is longer than
// kMaxPathLength; `path` then holds the whole result, for the message.
[[nodiscard]] Status FormatPath(std::string* path, const char* format, ...)
    MORVANE_PRINTF_FORMAT(2, 3);

// The most bytes of a refused path that its message shows.
constexpr size_t kShownPathBytes = 200;

// Reports a path that FormatPath refused, by its first kShownPathBytes
// bytes (never half a character): what it named is left out.
void ReportPathTooLong(Reporter& reporter, const std::string& path);

// The file that a path of the stream map names: backslashes (as a map
// written on Windows has them) become separators, and a relative path
// starts from `mapFolder` (empty: the current directory).
std::string MapRecordPath(const std::string& mapFolder, const char* mapPath);

// The full path named by `inputPath` relative to `base`, with "." and ".."
// components resolved; ".." never climbs above the root. An empty text when
// the result would be longer than kMaxPathLength.
std::string ResolvePath(const char* inputPath, const std::string& base);

}  // namespace morvane

#endif  // MORVANE_SETTINGS_PATHS_H_
