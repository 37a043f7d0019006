// The image a staged replacement of a texture or mipmap brings, shown
// before it is saved: the largest level of the DDS file in the staging
// folder, decoded as the preview decodes an archive's textures and
// answered as PNG, every pixel opaque. Only its header and that level are
// read.
#ifndef MORVANE_VIEW_STAGED_IMAGE_H_
#define MORVANE_VIEW_STAGED_IMAGE_H_

#include <string>

#include "platform/file_system.h"

namespace morvane {

// The PNG of the largest level of the DDS file at `path`; when it cannot
// be shown, the reason in the Status's message (the file system's reason
// for a file that cannot be read, Corruption for a damaged image, Invalid
// for one that cannot be decoded or shown here).
Result<std::string> StagedImagePng(FileSystem& files, const std::string& path);

}  // namespace morvane

#endif  // MORVANE_VIEW_STAGED_IMAGE_H_
