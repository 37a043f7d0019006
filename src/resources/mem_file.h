// Memory file resources: one file behind its own stored name.
//
// Payload: u32 name length L, L name bytes (no terminating zero), u32 file
// count (always 1), u32 file size S, S file bytes. The layout of a payload
// with another file count is not known. The stored name is independent of
// the resource's descriptor name.
#ifndef MORVANE_RESOURCES_MEM_FILE_H_
#define MORVANE_RESOURCES_MEM_FILE_H_

#include <cstdint>

#include "archive/stream_writer.h"
#include "resources/contexts.h"
#include "resources/payload_reader.h"

namespace morvane {

// Prints "File <stored name>, Size: <S>" and consumes the whole payload. A
// file count other than 1 prints "# Files != 1!" instead, and the rest of
// the payload is passed over. Always true: a payload whose fields disagree
// with its size is reported and passed over.
bool ListMemFile(PayloadReader* payload, Reporter& reporter);

// Writes the file under the last component of the stored name and records
// the stored name. A file count other than 1 prints "# Files != 1!": the
// record stays, no file is written and the rest of the payload is passed
// over.
bool ExtractMemFile(ExtractionContext& context, const ExtractedResource& resource);

// Writes the head for a file of `fileSize` bytes: the name's length, the
// name, the file count 1, the size.
bool WriteMemFileHead(StreamWriter* stream, uint32_t fileSize,
                      const ResourceDefinition& definition);

// Builds a memory file from its file and the definition's name (empty when
// it has none).
bool BuildMemFile(BuildContext& context, const ResourceDefinition& definition);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_MEM_FILE_H_
