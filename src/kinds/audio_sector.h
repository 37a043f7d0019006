// Audio sector resources: one block of audio sector data behind its own
// stored name.
#ifndef MORVANE_KINDS_AUDIO_SECTOR_H_
#define MORVANE_KINDS_AUDIO_SECTOR_H_

#include <string>

#include "platform/status.h"
#include "report/reporter.h"
#include "resource_io/contexts.h"
#include "resource_io/payload_reader.h"

namespace morvane {

struct PayloadLayout;
struct ResourceFacts;

// The head in front of the data. The stored name is independent of the
// resource's descriptor name.
struct AudioSectorHead {
  std::string name;
};

// Payload: u8 N, the name's length counting its terminating zero; N name
// bytes ending in that zero; then the data, which runs to the end of the
// payload (the payload stores no size of its own).
template <typename Fields>
bool AudioSectorHeadFields(Fields& fields, AudioSectorHead& head) {
  fields.TerminatedName8(head.name);
  return true;
}

// Prints "File <stored name>, Size: <data size>" and consumes the whole
// payload. A payload too short for its name has no data: size 0. Always
// Ok: a payload whose fields disagree with its size is reported and
// passed over.
Status ListAudioSector(PayloadReader* payload, const char* descriptorName, Reporter& reporter);

// Writes the data into the file named by the last component of the stored
// name and records the stored name. A payload too short for its name is
// reported and gives an empty file.
Status ExtractAudioSector(ExtractionContext& context, const ExtractedResource& resource);

// Builds an audio sector resource from its data file and the definition's
// name (empty when it has none). A name of 255 bytes or more is refused
// before anything is written.
Status BuildAudioSector(BuildContext& context, const ResourceDefinition& definition);

// Its edit forms and facts, as kinds.h describes them: the stored name,
// the head in front of new data (the name alone), the stored name and the
// size of the data behind it.
void ReadAudioSectorLayout(PayloadReader* payload, PayloadLayout* layout);
std::string AudioSectorHeadFor(const std::string& storedName, uint32_t size);
void ReadAudioSectorFacts(PayloadReader* payload, ResourceFacts* facts);

}  // namespace morvane

#endif  // MORVANE_KINDS_AUDIO_SECTOR_H_
