// The folders below the output folder that extracted names lead into.
#ifndef MORVANE_RESOURCES_OUTPUT_FOLDERS_H_
#define MORVANE_RESOURCES_OUTPUT_FOLDERS_H_

#include <string>

#include "platform/file_system.h"

namespace morvane {

// Creates, outermost first, every folder that `name` leads into below
// `folder` of `files`: for "a/b/c.dds" the folders <folder>/a and <folder>/a/b.
// Backslashes count as separators; empty and "." components create
// nothing. `name` must be one that IsUnsafeFileName lets pass, so that
// nothing is created above `folder`. Failures, existing folders included,
// are ignored: opening the file in them reports what went wrong.
void CreateFoldersLeadingTo(FileSystem& files, const std::string& folder, const std::string& name);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_OUTPUT_FOLDERS_H_
