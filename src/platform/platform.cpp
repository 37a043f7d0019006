// What platform.h offers that is the same on every system, over the
// system's own IsPathSeparator, IsAbsolutePath and kPathSeparator.
#include "platform/platform.h"

namespace morvane {

std::string PathInFolder(const std::string& folder, const std::string& path) {
  if (folder.empty() || IsAbsolutePath(path.c_str())) return path;
  if (IsPathSeparator(folder.back())) return folder + path;
  return folder + kPathSeparator + path;
}

// Names in archives and stream maps may have been written on either
// system, with either separator.
std::string NativePath(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\' || c == '/') c = kPathSeparator;
  }
  return path;
}

}  // namespace morvane
