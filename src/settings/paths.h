// The two path routines that act on the paths of the settings.
#ifndef MORVANE_SETTINGS_PATHS_H_
#define MORVANE_SETTINGS_PATHS_H_

#include <string>

#include "platform/file_system.h"
#include "platform/platform.h"

namespace morvane {

// Longest path the tool forms: as long as the system's calls take.
constexpr size_t kMaxPathLength = kLongestPath;

// Creates every folder along `outputPath` in `files`, outermost first; failures,
// existing folders included, are ignored.
void CreateOutputDirectories(FileSystem& files, const char* outputPath);

// The full path named by `inputPath` relative to `base`, with "." and ".."
// components resolved; ".." never climbs above the root. An empty text when
// the result would be longer than kMaxPathLength.
std::string ResolvePath(const char* inputPath, const std::string& base);

}  // namespace morvane

#endif  // MORVANE_SETTINGS_PATHS_H_
