// The image preview of a texture or mipmap: the DDS file behind its head,
// one mip level decoded in the program and answered as PNG. Only the
// header and the level asked for are read from the data stream.
#ifndef MORVANE_VIEW_IMAGE_PREVIEW_H_
#define MORVANE_VIEW_IMAGE_PREVIEW_H_

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "view/archive_index.h"

namespace morvane {

// What the page needs to offer the levels:
// {"kind": "image", "format", "width", "height", "levels": [[width,
// height], ...]} or {"kind": "none", "reason": why}. A cube or array
// shows its first image.
std::string ImageInfoJson(const ArchiveIndex& index, const IndexedEntry& entry);

// Level `level` (0 the largest) as a PNG, every alpha 255 unless
// `alpha`; when it cannot be shown, the reason in the Status's message
// (Corruption for a damaged data stream, Invalid for the rest).
Result<std::string> ImagePng(const ArchiveIndex& index, const IndexedEntry& entry, uint32_t level,
                             bool alpha);

// {"kind": "none", "reason": reason}: what the page shows instead.
std::string NoPreviewJson(const std::string& reason);

}  // namespace morvane

#endif  // MORVANE_VIEW_IMAGE_PREVIEW_H_
