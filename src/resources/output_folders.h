// The folders below the output folder that extracted names lead into.
#ifndef MORVANE_RESOURCES_OUTPUT_FOLDERS_H_
#define MORVANE_RESOURCES_OUTPUT_FOLDERS_H_

#include <string>

#include "platform/file_system.h"

namespace morvane {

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

}  // namespace morvane

#endif  // MORVANE_RESOURCES_OUTPUT_FOLDERS_H_
