// Sound resources: one sound bank behind its own stored name.
#ifndef MORVANE_KINDS_SOUND_H_
#define MORVANE_KINDS_SOUND_H_

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "report/reporter.h"
#include "resource_io/contexts.h"
#include "resource_io/payload_reader.h"

namespace morvane {

struct PayloadLayout;
struct ResourceFacts;

// The head in front of the bank's bytes. The stored name is independent of
// the resource's descriptor name.
struct SoundHead {
  std::string name;
  uint32_t bankSize = 0;
};

// Payload: u8 name length L, L name bytes, u32 bank size S, S bank bytes.
template <typename Fields>
bool SoundHeadFields(Fields& fields, SoundHead& head) {
  fields.Name8(head.name);
  fields.U32(head.bankSize);
  return true;
}

// Behind the stored name's last component in the name of a bank's file.
constexpr char kSoundBankExtension[] = ".fsb";

// Prints "Sound <stored name>, Size <S>" and consumes the whole payload.
// Always Ok: a payload whose fields disagree with its size is reported
// and passed over.
Status ListSound(PayloadReader* payload, const char* descriptorName, Reporter& reporter);

// Writes the bank into "<last component of the stored name>.fsb" and records
// the stored name. A payload whose fields disagree with its size is
// reported; only the bytes it holds are written.
Status ExtractSound(ExtractionContext& context, const ExtractedResource& resource);

// Builds a sound from its bank file and the definition's name (empty when
// it has none). A name of 256 bytes or more is refused before anything is
// written.
Status BuildSound(BuildContext& context, const ResourceDefinition& definition);

// Its edit forms and facts, as kinds.h describes them: the stored name,
// a head for a bank of `size` bytes, the stored name and the bank's size.
void ReadSoundLayout(PayloadReader* payload, PayloadLayout* layout);
std::string SoundHeadFor(const std::string& storedName, uint32_t size);
void ReadSoundFacts(PayloadReader* payload, ResourceFacts* facts);

}  // namespace morvane

#endif  // MORVANE_KINDS_SOUND_H_
