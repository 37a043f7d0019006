// What every file system answers alike, through its Describe.
#include "platform/file_system.h"

#include "platform/platform.h"

namespace morvane {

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
  // A missing path, a folder and an empty file all give 0.
  return info.ok() && info.value().kind == FileKind::kRegular ? info.value().size : 0;
}

Result<FileIdentity> FileSystem::IdentityOf(const std::string& path) {
  Result<FileInfo> info = Describe(path);
  if (!info.ok()) return info.status();
  return info.value().identity;
}

bool FileSystem::SameFile(const std::string& first, const std::string& second) {
  Result<FileIdentity> a = IdentityOf(first);
  // When the first lookup fails, b takes over its failure, so the second path is not asked and
  // a.value() is never reached.
  Result<FileIdentity> b = a.ok() ? IdentityOf(second) : a;
  return b.ok() && a.value() == b.value();
}

Status FileSystem::SplitBelow(const std::string& relative, std::vector<std::string>* components) {
  components->clear();
  size_t start = 0;
  // The bound lets start equal the size: "a//b/" yields "a", "", "b" and a last "" at the end, and
  // the empty pieces are dropped below.
  while (start <= relative.size()) {
    size_t end = start;
    while (end < relative.size() && !IsPathSeparator(relative[end])) ++end;
    std::string component = relative.substr(start, end - start);
    // Refused wherever it stands, even in "a/../b", which would stay inside; components then holds
    // the pieces before it.
    if (component == "..") return Status::Invalid(relative + ": leaves its folder");
    if (!component.empty() && component != ".") components->push_back(component);
    start = end + 1;
  }
  return Status::Ok();
}

}  // namespace morvane
