/*
 * Lists, extracts, builds and inspects blocks of audio data that follow a stored name. One field
 * walk, AudioSectorHeadFields, serves both decoding and encoding, so the two directions keep the
 * same layout. The payload holds no data size: once the head is decoded, remaining() is the size,
 * and it must be taken before the data is consumed. FinishPayload closes listing and extraction
 * and reports a mismatch without failing them.
 */
#include "resources/audio_sector.h"

#include <string>

#include "resources/build_context.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/kind_support.h"
#include "resources/output_names.h"
#include "resources/payload_head.h"
#include "resources/payload_layout.h"
#include "resources/resource_facts.h"
#include "resources/stream_map.h"

namespace morvane {

namespace {

// The length byte counts the name's terminating zero.
constexpr size_t kMaxAudioSectorNameLength = 254;

// Tells BuildFileResource how this kind's head is written and which names it can hold. The file
// size goes unused because the head has no field for it.
const FileResourceMember kAudioSectorMember = {
    [](const ResourceDefinition& definition, uint32_t /*fileSize*/, HeadWriter* head) {
      AudioSectorHead sector = {StoredNameOf(definition)};
      AudioSectorHeadFields(*head, sector);
    },
    [](const ResourceDefinition& definition) {
      // 254 characters and the zero make 255, the largest count one byte holds.
      if (StoredNameOf(definition).size() <= kMaxAudioSectorNameLength) return Status::Ok();
      return Status::Invalid(
          "AudioSector resource names must not be longer than 255 characters!\n");
    },
};

}  // namespace

Status ListAudioSector(PayloadReader* payload, const char* /*descriptorName*/, Reporter& reporter) {
  AudioSectorHead head;
  DecodeHead(AudioSectorHeadFields, payload, kMaxStoredNameLength, &head);
  // The data is whatever follows the name.
  uint32_t dataSize = payload->remaining();
  reporter.Say("File %s, Size: %u\n", head.name.c_str(), dataSize);
  // Nothing is left after this, so FinishPayload can only report a shortfall met earlier.
  payload->Skip(dataSize);
  FinishPayload(payload, head.name.c_str(), reporter);
  return Status::Ok();
}

Status ExtractAudioSector(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  AudioSectorHead head;
  DecodeHead(AudioSectorHeadFields, &payload, kMaxStoredNameLength, &head);
  // A stored sfx/ambient/wind asks for a file named wind, while the record below still gets the
  // stored name.
  OutputFile output = PrepareOutputFile(context, LastPathComponent(head.name));
  if (RecordsFile(context, output) &&
      !AddFileRecord(context, {"AudioSectors", head.name.c_str(), output.recordPath.c_str(),
                               nullptr, SourceNameApartFrom(context, head.name)})
           .ok()) {
    return Status::OutOfMemory();
  }
  WriteOutputFile(context, output, &payload, payload.remaining());
  FinishPayload(&payload, head.name.c_str(), context.reporter);
  return Status::Ok();
}

Status BuildAudioSector(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kAudioSectorMember);
}

// Stops behind the name, with the data still unread in the payload.
void ReadAudioSectorLayout(PayloadReader* payload, PayloadLayout* layout) {
  AudioSectorHead head;
  DecodeHead(AudioSectorHeadFields, payload, kWholeName, &head);
  layout->hasStoredName = true;
  layout->storedName = std::move(head.name);
}

std::string AudioSectorHeadFor(const std::string& storedName, uint32_t /*size*/) {
  return EncodeHead(AudioSectorHeadFields, AudioSectorHead{storedName}).bytes();
}

void ReadAudioSectorFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kSound;
  AudioSectorHead head;
  DecodeHead(AudioSectorHeadFields, payload, kWholeName, &head);
  facts->stored = std::move(head.name);
  // The data is whatever follows the name.
  facts->dataSize = payload->remaining();
  // Empties the payload here, as no FinishPayload follows to do it.
  payload->Skip(facts->dataSize);
}

}  // namespace morvane
