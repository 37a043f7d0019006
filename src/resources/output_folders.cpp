#include "resources/output_folders.h"

#include "platform/platform.h"

namespace morvane {

void CreateFoldersLeadingTo(FileSystem& files, const std::string& folder, const std::string& name) {
  std::string path = NativePath(name);
  std::string made = folder;
  size_t start = 0;
  size_t end;
  // The last component is the file itself.
  while ((end = path.find(kPathSeparator, start)) != std::string::npos) {
    std::string component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    made += kPathSeparator;
    made += component;
    files.CreateFolder(made).IgnoreError();
  }
}

}  // namespace morvane
