// Sound resources: one sound bank behind its own stored name.
//
// Payload: u8 name length L, L name bytes (no terminating zero), u32 bank
// size S, S bank bytes. The stored name is independent of the resource's
// descriptor name.
#ifndef MORVANE_RESOURCES_SOUND_H_
#define MORVANE_RESOURCES_SOUND_H_

#include <cstdint>

#include "archive/stream_writer.h"
#include "resources/contexts.h"
#include "resources/payload_reader.h"

namespace morvane {

// Prints "Sound <stored name>, Size <S>" and consumes the whole payload.
// Always true: a payload whose fields disagree with its size is reported
// and passed over.
bool ListSound(PayloadReader* payload, Reporter& reporter);

// Writes the bank into "<last component of the stored name>.fsb" and records
// the stored name. A payload whose fields disagree with its size is
// reported; only the bytes it holds are written.
bool ExtractSound(ExtractionContext& context, const ExtractedResource& resource);

// Writes the head for a bank of `fileSize` bytes: the name's length, the
// name, the size.
bool WriteSoundHead(StreamWriter* stream, uint32_t fileSize, const ResourceDefinition& definition);

// Builds a sound from its bank file and the definition's name (empty when
// it has none). A name of 256 bytes or more is refused before anything is
// written.
bool BuildSound(BuildContext& context, const ResourceDefinition& definition);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_SOUND_H_
