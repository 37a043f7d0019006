// What every file system answers alike, through its Describe.
#include "platform/file_system.h"

#include "platform/platform.h"

namespace morvane {

// Describe follows links, so a link to a folder counts as one; a failed Describe answers false.
bool FileSystem::IsFolder(const std::string& path) {
  Result<FileInfo> info = Describe(path);
  return info.ok() && info.value().kind == FileKind::kFolder;
}

bool FileSystem::IsRegularFile(const std::string& path) {
  Result<FileInfo> info = Describe(path);
  return info.ok() && info.value().kind == FileKind::kRegular;
}

uint64_t FileSystem::RegularFileSize(const std::string& path) {
  Result<FileInfo> info = Describe(path);
  return info.ok() && info.value().kind == FileKind::kRegular ? info.value().size : 0;
}

bool FileSystem::GetFileIdentity(const std::string& path, FileIdentity* identity) {
  Result<FileInfo> info = Describe(path);
  if (!info.ok()) return false;
  *identity = info.value().identity;
  return true;
}

bool FileSystem::SameFile(const std::string& first, const std::string& second) {
  FileIdentity a;
  FileIdentity b;
  // A path that cannot be described equals nothing, not even itself.
  return GetFileIdentity(first, &a) && GetFileIdentity(second, &b) && a == b;
}

Status FileSystem::SplitBelow(const std::string& relative, std::vector<std::string>* components) {
  components->clear();
  size_t start = 0;
  // Runs once more at the very end, so that "a//b/" yields "a", "", "b" and "", of which "a" and
  // "b" are kept. An empty text gives no components and still succeeds.
  while (start <= relative.size()) {
    size_t end = start;
    while (end < relative.size() && !IsPathSeparator(relative[end])) ++end;
    std::string component = relative.substr(start, end - start);
    // Refused even where it would cancel out, as in "a/../b". The list then holds the components
    // before it, so callers check the status first.
    if (component == "..") return Status::Invalid(relative + ": leaves its folder");
    if (!component.empty() && component != ".") components->push_back(component);
    start = end + 1;
  }
  return Status::Ok();
}

}  // namespace morvane
