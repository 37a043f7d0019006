// Audio sector resources: one block of audio sector data behind its own
// stored name.
//
// Payload: u8 N, the name's length counting its terminating zero; N name
// bytes ending in that zero; then the data, which runs to the end of the
// payload (the payload stores no size of its own). The stored name is
// independent of the resource's descriptor name.
#ifndef MORVANE_RESOURCES_AUDIO_SECTOR_H_
#define MORVANE_RESOURCES_AUDIO_SECTOR_H_

#include "resources/payload_reader.h"

namespace morvane {

// Prints "File <stored name>, Size: <data size>" and consumes the whole
// payload. A payload too short for its name has no data: size 0. Always
// true: a payload whose fields disagree with its size is reported and
// passed over.
bool ListAudioSector(PayloadReader* payload);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_AUDIO_SECTOR_H_
