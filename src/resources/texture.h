// Texture and mipmap resources: one image file behind an opaque header of
// fixed length, 10 bytes for a texture and 9 for a mipmap. The header is
// carried through the stream map as hexadecimal text; the resource's name
// is its descriptor name, not stored in the payload.
#ifndef MORVANE_RESOURCES_TEXTURE_H_
#define MORVANE_RESOURCES_TEXTURE_H_

#include <cstdint>

#include "archive/stream_writer.h"
#include "report/reporter.h"
#include "resources/contexts.h"

namespace morvane {

constexpr uint32_t kTextureHeaderSize = 10;
constexpr uint32_t kMipmapHeaderSize = 9;

// Writes the image into the file named after the descriptor name ("MIP_"
// in front for a mipmap) and records the header text. Without a stream map
// the header bytes are dropped. A payload too short for its header is
// reported and kept whole as a raw payload instead.
bool ExtractTexture(ExtractionContext& context, const ExtractedResource& resource, bool isMipmap);

// The head writers: the decoded header text, or zero bytes without one.
bool WriteTextureHead(StreamWriter* stream, uint32_t fileSize,
                      const ResourceDefinition& definition);
bool WriteMipmapHead(StreamWriter* stream, uint32_t fileSize, const ResourceDefinition& definition);

// Builds a texture or mipmap from its image file and header text. A header
// text that does not decode refuses the definition before anything is
// written.
bool BuildTexture(BuildContext& context, const ResourceDefinition& definition);
bool BuildMipmap(BuildContext& context, const ResourceDefinition& definition);

// ORs the digits of `text` (0-9 and A-F, high nibble first) into the
// `count` bytes, which the caller has zeroed; fewer digits leave the last
// bytes as they are. A text with another character or with more than
// 2 × count digits is refused with a message, which stops creation, and
// writes nothing.
bool HexDecode(const char* text, uint8_t* bytes, uint32_t count, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_TEXTURE_H_
