#include "resources/texture.h"

#include <cstring>
#include <string>

#include "descriptor/descriptor.h"
#include "format/resource_types.h"
#include "resources/build_context.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/generic.h"
#include "resources/stream_map.h"

namespace morvane {

namespace {

bool IsHeaderDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

uint8_t DigitValue(char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10); }

// Decodes the digits into the zeroed bytes; false, writing nothing, for a
// text that HexDecode refuses.
bool DecodeHeaderText(const char* text, uint8_t* bytes, uint32_t count) {
  size_t length = strlen(text);
  bool valid = length <= 2 * static_cast<size_t>(count);
  for (size_t i = 0; valid && i < length; ++i) valid = IsHeaderDigit(text[i]);
  if (!valid) return false;
  for (size_t i = 0; i < length; ++i) {
    bytes[i / 2] |= static_cast<uint8_t>(DigitValue(text[i]) << (i % 2 == 0 ? 4 : 0));
  }
  return true;
}

bool CheckHeader(const ResourceDefinition& definition, uint32_t headerSize, Reporter& reporter) {
  uint8_t bytes[kTextureHeaderSize] = {};
  return definition.header == nullptr || HexDecode(definition.header, bytes, headerSize, reporter);
}

// The header text was checked before anything of the resource was written.
bool WriteHeader(StreamWriter* stream, const ResourceDefinition& definition, uint32_t headerSize) {
  uint8_t bytes[kTextureHeaderSize] = {};
  if (definition.header != nullptr) DecodeHeaderText(definition.header, bytes, headerSize);
  return stream->Write(bytes, headerSize).ok();
}

const FileResourceMember kTextureMember = {
    [](const ResourceDefinition&) { return kTextureHeaderSize; },
    [](const ResourceDefinition& definition, Reporter& reporter) {
      return CheckHeader(definition, kTextureHeaderSize, reporter);
    },
    WriteTextureHead,
    kNotAvailable,
};

const FileResourceMember kMipmapMember = {
    [](const ResourceDefinition&) { return kMipmapHeaderSize; },
    [](const ResourceDefinition& definition, Reporter& reporter) {
      return CheckHeader(definition, kMipmapHeaderSize, reporter);
    },
    WriteMipmapHead,
    kNotAvailable,
};

}  // namespace

bool ExtractTexture(ExtractionContext& context, const ExtractedResource& resource, bool isMipmap) {
  uint32_t headerSize = isMipmap ? kMipmapHeaderSize : kTextureHeaderSize;
  PayloadReader& payload = resource.payload;
  const char* name = context.archive.currentName();
  if (payload.remaining() < headerSize) {
    // No room for the header: kept whole as a raw payload, so nothing is lost.
    ReportPayloadMismatch(context.reporter, name);
    return ExtractRaw(context, resource);
  }
  OutputFile output = PrepareOutputFile(context, isMipmap ? "MIP_" + std::string(name) : name);
  if (RecordsFile(context, output)) {
    uint8_t header[kTextureHeaderSize] = {};
    char text[2 * kTextureHeaderSize + 1];
    payload.Read(header, headerSize);
    HexEncode(text, header, headerSize);
    // A texture's name is its path, unless the recorded path differs from
    // it (renamed, or seen from a map in a subfolder).
    const char* recordName = isMipmap || output.recordPath != name ? name : nullptr;
    FileRecord record = {ResourceTypeRegistry[resource.registryIndex].name, recordName,
                         output.recordPath.c_str(), text};
    if (!AddFileRecord(context, record)) return false;
  } else {
    payload.Skip(headerSize);
  }
  WriteOutputFile(context, output, &payload, payload.remaining());
  FinishPayload(&payload, name, context.reporter);
  return true;
}

bool WriteTextureHead(StreamWriter* stream, uint32_t /*fileSize*/,
                      const ResourceDefinition& definition) {
  return WriteHeader(stream, definition, kTextureHeaderSize);
}

bool WriteMipmapHead(StreamWriter* stream, uint32_t /*fileSize*/,
                     const ResourceDefinition& definition) {
  return WriteHeader(stream, definition, kMipmapHeaderSize);
}

bool BuildTexture(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kTextureMember);
}

bool BuildMipmap(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kMipmapMember);
}

bool HexDecode(const char* text, uint8_t* bytes, uint32_t count, Reporter& reporter) {
  if (DecodeHeaderText(text, bytes, count)) return true;
  reporter.Stopped("Header \"%s\" must hold at most %u of the digits 0-9 and A-F!\n", text,
                   2 * count);
  return false;
}

}  // namespace morvane
