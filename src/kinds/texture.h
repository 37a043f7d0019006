// Texture and mipmap resources: one image file behind an opaque header of
// fixed length, 10 bytes for a texture and 9 for a mipmap. The header is
// carried through the stream map as hexadecimal text; the resource's name
// is its descriptor name, not stored in the payload.
#ifndef MORVANE_KINDS_TEXTURE_H_
#define MORVANE_KINDS_TEXTURE_H_

#include <cstdint>

#include "platform/status.h"
#include "report/reporter.h"
#include "resource_io/contexts.h"
#include "resource_io/payload_reader.h"

namespace morvane {

struct PayloadLayout;
struct ResourceFacts;

constexpr uint32_t kTextureHeaderSize = 10;
constexpr uint32_t kMipmapHeaderSize = 9;
// In front of the name of a mipmap's image file, apart from its texture's.
constexpr char kMipmapFilePrefix[] = "MIP_";

// The head in front of the image's bytes.
template <uint32_t kHeaderSize>
struct ImageHead {
  uint8_t header[kHeaderSize] = {};
};
using TextureHead = ImageHead<kTextureHeaderSize>;
using MipmapHead = ImageHead<kMipmapHeaderSize>;

// Payload: the header's bytes, then the image, which runs to the end of
// the payload.
template <typename Fields, uint32_t kHeaderSize>
bool ImageHeadFields(Fields& fields, ImageHead<kHeaderSize>& head) {
  fields.Bytes(head.header, kHeaderSize);
  return true;
}

// Prints "File <descriptor name>, Size <image size>" and consumes the
// whole payload. A payload too short for its header holds no image: size
// 0, and the mismatch is reported. Always Ok.
Status ListTexture(PayloadReader* payload, const char* descriptorName, Reporter& reporter);
Status ListMipmap(PayloadReader* payload, const char* descriptorName, Reporter& reporter);

// Writes the image into the file named after the descriptor name ("MIP_"
// in front for a mipmap) and records the header text. Without a stream map
// the header bytes are dropped. A payload too short for its header is
// reported and kept whole as a raw payload instead.
Status ExtractTexture(ExtractionContext& context, const ExtractedResource& resource);
Status ExtractMipmap(ExtractionContext& context, const ExtractedResource& resource);

// Builds a texture or mipmap from its image file and header text (zero
// bytes without one). A header text that does not decode refuses the
// definition before anything is written. A texture without a name takes
// its path as its name, as extraction records it.
Status BuildTexture(BuildContext& context, const ResourceDefinition& definition);
Status BuildMipmap(BuildContext& context, const ResourceDefinition& definition);

// Their facts, as kinds.h describes them: the image's DDS facts (absent
// without a valid DDS header), a mismatch when the header does not fit.
void ReadTextureFacts(PayloadReader* payload, ResourceFacts* facts);
void ReadMipmapFacts(PayloadReader* payload, ResourceFacts* facts);

}  // namespace morvane

#endif  // MORVANE_KINDS_TEXTURE_H_
