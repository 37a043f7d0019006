#include "resources/texture.h"

#include <algorithm>
#include <string>

#include "format/dds_facts.h"
#include "format/resource_types.h"
#include "resources/build_context.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/generic.h"
#include "resources/hex_text.h"
#include "resources/kind_support.h"
#include "resources/payload_head.h"
#include "resources/resource_facts.h"
#include "resources/stream_map.h"

namespace morvane {

namespace {

// Textures and mipmaps carry no name of their own: the line shows the
// descriptor name and the size of the image behind the header.
Status ListImage(PayloadReader* payload, const char* name, uint32_t headerSize,
                 Reporter& reporter) {
  uint32_t payloadSize = payload->remaining();
  bool hasImage = payloadSize >= headerSize;
  payload->SkipRest();
  reporter.Say("File %s, Size %u\n", name, hasImage ? payloadSize - headerSize : 0);
  if (!hasImage) ReportPayloadMismatch(reporter, name);
  return Status::Ok();
}

template <uint32_t kHeaderSize>
Status ExtractImage(ExtractionContext& context, const ExtractedResource& resource, bool isMipmap) {
  PayloadReader& payload = resource.payload;
  const char* name = context.archive.currentName();
  if (payload.remaining() < kHeaderSize) {
    // No room for the header: kept whole as a raw payload, so nothing is lost.
    ReportPayloadMismatch(context.reporter, name);
    return ExtractRaw(context, resource);
  }
  OutputFile output =
      PrepareOutputFile(context, isMipmap ? kMipmapFilePrefix + std::string(name) : name);
  if (RecordsFile(context, output)) {
    ImageHead<kHeaderSize> head;
    DecodeHead(ImageHeadFields, &payload, kWholeName, &head);
    char text[2 * kHeaderSize + 1];
    HexEncode(text, head.header, kHeaderSize);
    // A texture's name is its path, unless the recorded path differs from
    // it (renamed, or seen from a map in a subfolder).
    const char* recordName = isMipmap || output.recordPath != name ? name : nullptr;
    FileRecord record = {ResourceTypeRegistry[resource.registryIndex].name, recordName,
                         output.recordPath.c_str(), text};
    Status added = AddFileRecord(context, record);
    if (!added.ok()) return added;
  } else {
    payload.Skip(kHeaderSize);
  }
  WriteOutputFile(context, output, &payload, payload.remaining());
  FinishPayload(&payload, name, context.reporter);
  return Status::Ok();
}

// The header text was checked before anything of the resource was written;
// without one the header is zero bytes.
template <uint32_t kHeaderSize>
void EncodeImageHead(const ResourceDefinition& definition, uint32_t /*fileSize*/,
                     HeadWriter* writer) {
  ImageHead<kHeaderSize> head;
  if (definition.header != nullptr)
    HexDecode(definition.header, head.header, kHeaderSize).IgnoreError();
  ImageHeadFields(*writer, head);
}

template <uint32_t kHeaderSize>
Status CheckImageHead(const ResourceDefinition& definition) {
  uint8_t bytes[kHeaderSize] = {};
  return definition.header != nullptr ? HexDecode(definition.header, bytes, kHeaderSize)
                                      : Status::Ok();
}

const FileResourceMember kTextureMember = {EncodeImageHead<kTextureHeaderSize>,
                                           CheckImageHead<kTextureHeaderSize>};
const FileResourceMember kMipmapMember = {EncodeImageHead<kMipmapHeaderSize>,
                                          CheckImageHead<kMipmapHeaderSize>};

}  // namespace

Status ListTexture(PayloadReader* payload, const char* descriptorName, Reporter& reporter) {
  return ListImage(payload, descriptorName, kTextureHeaderSize, reporter);
}

Status ListMipmap(PayloadReader* payload, const char* descriptorName, Reporter& reporter) {
  return ListImage(payload, descriptorName, kMipmapHeaderSize, reporter);
}

Status ExtractTexture(ExtractionContext& context, const ExtractedResource& resource) {
  return ExtractImage<kTextureHeaderSize>(context, resource, false);
}

Status ExtractMipmap(ExtractionContext& context, const ExtractedResource& resource) {
  return ExtractImage<kMipmapHeaderSize>(context, resource, true);
}

Status BuildTexture(BuildContext& context, const ResourceDefinition& definition) {
  // Extraction records a texture stored under its path without a Name.
  return BuildFileResource(context, definition, kTextureMember, definition.path);
}

Status BuildMipmap(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kMipmapMember);
}

namespace {

template <uint32_t kHeaderSize>
void ReadImageFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kImage;
  if (payload->remaining() < kHeaderSize) {  // no image behind the head
    facts->fieldsMatchSize = false;
    return;
  }
  ImageHead<kHeaderSize> head;
  DecodeHead(ImageHeadFields, payload, kWholeName, &head);
  uint64_t imageSize = payload->remaining();
  uint8_t bytes[kDdsLongestHeader];
  uint32_t got =
      payload->Read(bytes, static_cast<uint32_t>(std::min<uint64_t>(imageSize, sizeof(bytes))));
  Result<DdsFacts> dds = ReadDdsFacts(bytes, got, imageSize);
  if (dds.ok()) facts->dds = std::move(dds.value());
  payload->SkipRest();
}

}  // namespace

void ReadTextureFacts(PayloadReader* payload, ResourceFacts* facts) {
  ReadImageFacts<kTextureHeaderSize>(payload, facts);
}

void ReadMipmapFacts(PayloadReader* payload, ResourceFacts* facts) {
  ReadImageFacts<kMipmapHeaderSize>(payload, facts);
}

}  // namespace morvane
