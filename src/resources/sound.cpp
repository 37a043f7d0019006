#include "resources/sound.h"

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

// The name's length is stored in one byte.
constexpr size_t kMaxSoundNameLength = 255;

const FileResourceMember kSoundMember = {
    [](const ResourceDefinition& definition) {
      return static_cast<uint32_t>(StoredNameLength(definition) + 5);
    },
    [](const ResourceDefinition& definition, Reporter& reporter) {
      if (StoredNameLength(definition) <= kMaxSoundNameLength) return true;
      reporter.Stopped("Sound resource names must not be longer than 255 characters!\n");
      return false;
    },
    WriteSoundHead,
    kNotAvailable,
};

}  // namespace

bool ListSound(PayloadReader* payload, Reporter& reporter) {
  uint8_t nameLength = 0;
  std::string name;
  uint32_t bankSize = 0;
  payload->ReadU8(&nameLength);
  payload->ReadName(nameLength, &name);
  payload->ReadU32(&bankSize);
  reporter.Say("Sound %s, Size %u\n", name.c_str(), bankSize);
  payload->Skip(bankSize);
  FinishPayload(payload, name.c_str(), reporter);
  return true;
}

bool ExtractSound(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  uint8_t nameLength = 0;
  std::string name;
  payload.ReadU8(&nameLength);
  payload.ReadName(nameLength, &name);
  OutputFile output = PrepareOutputFile(context, LastPathComponent(name) + ".fsb");
  if (RecordsFile(context, output) &&
      !AddFileRecord(context, {"Sound", name.c_str(), output.recordPath.c_str(), nullptr,
                               SourceNameApartFrom(context, name)})) {
    return false;
  }
  uint32_t bankSize = 0;
  payload.ReadU32(&bankSize);
  WriteOutputFile(context, output, &payload, bankSize);
  FinishPayload(&payload, name.c_str(), context.reporter);
  return true;
}

bool WriteSoundHead(StreamWriter* stream, uint32_t fileSize, const ResourceDefinition& definition) {
  size_t nameLength = StoredNameLength(definition);
  return HeadBytes()
      .U8(static_cast<uint8_t>(nameLength))
      .Raw(StoredNameOf(definition), nameLength)
      .U32(fileSize)
      .WriteTo(stream);
}

bool BuildSound(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kSoundMember);
}

}  // namespace morvane
