// Paths the extraction forms from the output folder and file names. The
// tool's paths are as long as the system's calls take (kMaxPathLength); a
// longer one is refused whole, never cut.
#ifndef MORVANE_RESOURCES_FORMAT_PATH_H_
#define MORVANE_RESOURCES_FORMAT_PATH_H_

#include <string>

#include "platform/compiler.h"
#include "report/reporter.h"

namespace morvane {

// Formats like printf into `path`. False when the result is longer than
// kMaxPathLength; `path` then holds the whole result, for the message.
bool FormatPath(std::string* path, const char* format, ...) MORVANE_PRINTF_FORMAT(2, 3);

// The most bytes of a refused path that its message shows.
constexpr size_t kShownPathBytes = 200;

// Reports a path that FormatPath refused, by its first kShownPathBytes
// bytes (never half a character): what it named is left out.
void ReportPathTooLong(Reporter& reporter, const std::string& path);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_FORMAT_PATH_H_
