// What platform.h offers that is the same on every system, over the
// system's own IsPathSeparator, IsAbsolutePath and kPathSeparator.
#include "platform/platform.h"

namespace morvane {

std::string PathInFolder(const std::string& folder, const std::string& path) {
  if (folder.empty() || IsAbsolutePath(path.c_str())) return path;
  if (IsPathSeparator(folder.back())) return folder + path;
  return folder + kPathSeparator + path;
}

std::string FolderOf(const std::string& path) {
  size_t root = PathRootLength(path);
  size_t end = path.size();
  while (end > root && !IsPathSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::string ParentFolderOf(const std::string& path) {
  std::string folder = FolderOf(path);
  if (folder.size() > PathRootLength(path)) folder.pop_back();
  return folder;
}

std::string FileNameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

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
