// Reads parts of a resource's payload for the page's previews, from the
// archive the index walked. Every call reads with a file and a chunk reader
// of its own, so requests served at once never share one.
#ifndef MORVANE_VIEW_PAYLOAD_SOURCE_H_
#define MORVANE_VIEW_PAYLOAD_SOURCE_H_

#include <cstdint>
#include <string>

#include "kinds/payload_layout.h"
#include "platform/status.h"
#include "view/archive_index.h"

namespace morvane {

// The `size` bytes at `offset` of the payload (cut at its end) into `out`.
// Corruption when the data stream ends or is damaged before them.
[[nodiscard]] Status ReadPayloadPart(const ArchiveIndex& index, const IndexedEntry& entry,
                                     uint32_t offset, uint32_t size, std::string* out);

// The layout of the payload, as its kind lays its head out.
[[nodiscard]] Status ReadLayout(const ArchiveIndex& index, const IndexedEntry& entry,
                                PayloadLayout* layout);

}  // namespace morvane

#endif  // MORVANE_VIEW_PAYLOAD_SOURCE_H_
