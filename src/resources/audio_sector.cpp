#include "resources/audio_sector.h"

#include <string>

#include "descriptor/descriptor.h"
#include "resources/build_context.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/generic.h"
#include "resources/head_bytes.h"
#include "resources/output_names.h"
#include "resources/stream_map.h"

namespace morvane {

namespace {

// The length byte counts the name's terminating zero.
constexpr size_t kMaxAudioSectorNameLength = 254;

const FileResourceMember kAudioSectorMember = {
    [](const ResourceDefinition& definition) {
      return static_cast<uint32_t>(StoredNameLength(definition) + 2);
    },
    [](const ResourceDefinition& definition, Reporter& reporter) {
      if (StoredNameLength(definition) <= kMaxAudioSectorNameLength) return true;
      reporter.Stopped("AudioSector resource names must not be longer than 255 characters!\n");
      return false;
    },
    WriteAudioSectorHead,
    kNotAvailable,
};

// Reads the length byte and the name, which ends at its first zero byte.
std::string ReadAudioSectorName(PayloadReader* payload) {
  uint8_t nameLength = 0;
  std::string name;
  payload->ReadU8(&nameLength);
  payload->ReadName(nameLength, &name);
  return name;
}

}  // namespace

bool ListAudioSector(PayloadReader* payload, Reporter& reporter) {
  std::string name = ReadAudioSectorName(payload);
  // The data is whatever follows the name.
  uint32_t dataSize = payload->remaining();
  reporter.Say("File %s, Size: %u\n", name.c_str(), dataSize);
  payload->Skip(dataSize);
  FinishPayload(payload, name.c_str(), reporter);
  return true;
}

bool ExtractAudioSector(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  std::string name = ReadAudioSectorName(&payload);
  OutputFile output = PrepareOutputFile(context, LastPathComponent(name));
  if (RecordsFile(context, output) &&
      !AddFileRecord(context, {"AudioSectors", name.c_str(), output.recordPath.c_str(), nullptr,
                               SourceNameApartFrom(context, name)})) {
    return false;
  }
  WriteOutputFile(context, output, &payload, payload.remaining());
  FinishPayload(&payload, name.c_str(), context.reporter);
  return true;
}

bool WriteAudioSectorHead(StreamWriter* stream, uint32_t /*fileSize*/,
                          const ResourceDefinition& definition) {
  size_t nameLength = StoredNameLength(definition);
  return HeadBytes()
      .U8(static_cast<uint8_t>(nameLength + 1))
      .Raw(StoredNameOf(definition), nameLength)
      .U8(0)
      .WriteTo(stream);
}

bool BuildAudioSector(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kAudioSectorMember);
}

}  // namespace morvane
