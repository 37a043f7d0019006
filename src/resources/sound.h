// Sound resources: one sound bank behind its own stored name.
//
// Payload: u8 name length L, L name bytes (no terminating zero), u32 bank
// size S, S bank bytes. The stored name is independent of the resource's
// descriptor name.
#ifndef MORVANE_RESOURCES_SOUND_H_
#define MORVANE_RESOURCES_SOUND_H_

#include "resources/payload_reader.h"

namespace morvane {

// Prints "Sound <stored name>, Size <S>" and consumes the whole payload.
// Always true: a payload whose fields disagree with its size is reported
// and passed over.
bool ListSound(PayloadReader* payload);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_SOUND_H_
