// The text preview of a resource, as JSON for the page: the files of a
// script directory, the file of a memory file, or the whole payload of any
// other resource that is not a texture or a sound, wherever they are valid
// UTF-8; else no preview and the reason.
#ifndef MORVANE_VIEW_TEXT_PREVIEW_H_
#define MORVANE_VIEW_TEXT_PREVIEW_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"
#include "view/archive_index.h"

namespace morvane {

// Texts longer than this are not previewed: a page shows no more at once,
// and each request that makes one holds it (up to six times, escaped) while
// several are served together.
constexpr uint32_t kMaxPreviewText = 4u << 20;

// One part of a payload the preview shows as text: a file of a script
// directory or memory file under its stored name, or the whole payload.
struct TextPart {
  bool named = false;
  std::string name;
  uint32_t begin = 0, end = 0;  // in the payload
};

// The parts of the payload the preview shows as text, if they are valid
// UTF-8 (which the reader of each checks); the reason in the Status's
// message when its kind has none (Invalid) or its head cannot be read
// (Corruption).
Result<std::vector<TextPart>> TextPartsOf(const ArchiveIndex& index, const IndexedEntry& entry);

// {"kind": "text", "files": [{"name": name or null, "text": the text}]}
// or {"kind": "none", "reason": why}.
std::string TextPreviewJson(const ArchiveIndex& index, const IndexedEntry& entry);

// The bytes of the payload's page `page` of kHexPageSize bytes:
// {"offset", "size" (the payload's), "page", "pageSize", "hex" (two
// digits a byte)} or {"kind": "none", "reason"}.
constexpr uint32_t kHexPageSize = 4096;
std::string HexPageJson(const ArchiveIndex& index, const IndexedEntry& entry, uint32_t page);

}  // namespace morvane

#endif  // MORVANE_VIEW_TEXT_PREVIEW_H_
