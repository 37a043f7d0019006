/*
 * Finds the folders an extracted name leads into and has the file system create them below the
 * output folder, with nothing to do for a bare file name.
 */
#include "resources/output_folders.h"

#include "platform/platform.h"

namespace morvane {

std::string FoldersOf(const std::string& name) {
  std::string path = NativePath(name);
  size_t last = path.rfind(kPathSeparator);
  return last == std::string::npos ? std::string() : path.substr(0, last);
}

Status CreateFoldersLeadingTo(FileSystem& files, const std::string& folder,
                              const std::string& name) {
  std::string folders = FoldersOf(name);
  if (folders.empty()) return Status::Ok();
  return files.CreateFoldersBelow(folder, folders);
}

}  // namespace morvane
