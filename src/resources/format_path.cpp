#include "resources/format_path.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "settings/paths.h"

namespace morvane {

bool FormatPath(std::string* path, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  int length = vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  path->clear();
  if (length > 0) {
    path->resize(static_cast<size_t>(length) + 1);
    vsnprintf(&(*path)[0], path->size(), format, again);
    path->resize(static_cast<size_t>(length));
  }
  va_end(again);
  return path->size() <= kMaxPathLength;
}

void ReportPathTooLong(Reporter& reporter, const std::string& path) {
  // The start of the path tells which one it is; thousands of bytes more
  // would bury the message. A character is never cut.
  size_t shown = std::min(path.size(), kShownPathBytes);
  while (shown < path.size() && shown > 0 && (static_cast<uint8_t>(path[shown]) & 0xC0) == 0x80) {
    --shown;
  }
  reporter.LeftOut("Path \"%.*s\" is longer than %zu characters!\n", static_cast<int>(shown),
                   path.c_str(), kMaxPathLength);
}

}  // namespace morvane
