/*
 * Lists, extracts, builds and inspects payloads that hold one sound bank behind a stored name.
 * Reading and writing both walk SoundHeadFields, so the two directions cannot drift apart in field
 * order or width. The head is decoded first, since its bankSize tells listing, extraction and fact
 * reading how many bytes to take next.
 */
#include "resources/sound.h"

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

// The name's length is stored in one byte.
constexpr size_t kMaxSoundNameLength = 255;

const FileResourceMember kSoundMember = {
    [](const ResourceDefinition& definition, uint32_t fileSize, HeadWriter* head) {
      SoundHead sound = {StoredNameOf(definition), fileSize};
      SoundHeadFields(*head, sound);
    },
    [](const ResourceDefinition& definition) {
      // HeadWriter cuts the length to one byte: a name of 256 bytes would be stored behind a
      // length of 0, and a reader would then take the name's first bytes for the bank size.
      if (StoredNameOf(definition).size() <= kMaxSoundNameLength) return Status::Ok();
      return Status::Invalid("Sound resource names must not be longer than 255 characters!\n");
    },
};

}  // namespace

Status ListSound(PayloadReader* payload, const char* /*descriptorName*/, Reporter& reporter) {
  SoundHead head;
  DecodeHead(SoundHeadFields, payload, kMaxStoredNameLength, &head);
  reporter.Say("Sound %s, Size %u\n", head.name.c_str(), head.bankSize);
  payload->Skip(head.bankSize);
  FinishPayload(payload, head.name.c_str(), reporter);
  return Status::Ok();
}

Status ExtractSound(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  SoundHead head;
  DecodeHead(SoundHeadFields, &payload, kMaxStoredNameLength, &head);
  OutputFile output =
      PrepareOutputFile(context, LastPathComponent(head.name) + kSoundBankExtension);
  // The record comes before the bank is written, so a failure to add it returns with the bank
  // unwritten.
  if (RecordsFile(context, output) &&
      !AddFileRecord(context, {"Sound", head.name.c_str(), output.recordPath.c_str(), nullptr,
                               SourceNameApartFrom(context, head.name)})
           .ok()) {
    return Status::OutOfMemory();
  }
  WriteOutputFile(context, output, &payload, head.bankSize);
  FinishPayload(&payload, head.name.c_str(), context.reporter);
  return Status::Ok();
}

Status BuildSound(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kSoundMember);
}

// Decodes just the head and leaves the bank unread. The name is kept whole, not shortened as for
// listing.
void ReadSoundLayout(PayloadReader* payload, PayloadLayout* layout) {
  SoundHead head;
  DecodeHead(SoundHeadFields, payload, kWholeName, &head);
  layout->hasStoredName = true;
  layout->storedName = std::move(head.name);
}

// The name must fit the one-byte length, so at most 255 bytes. "door" with a size of 16 gives the
// nine bytes 04 64 6F 6F 72 10 00 00 00.
std::string SoundHeadFor(const std::string& storedName, uint32_t size) {
  return EncodeHead(SoundHeadFields, SoundHead{storedName, size}).bytes();
}

void ReadSoundFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kSound;
  SoundHead head;
  DecodeHead(SoundHeadFields, payload, kWholeName, &head);
  facts->stored = std::move(head.name);
  // The size the head states, even when the payload holds fewer bytes.
  facts->dataSize = head.bankSize;
  payload->Skip(head.bankSize);
}

}  // namespace morvane
