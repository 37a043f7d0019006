// Script resources: a small directory of files.
//
// Payload: u16 directory name length D, D name bytes, u32 file count N,
// then N file records: four u32 hash words, u16 file name length L, L name
// bytes, u32 content size S, S content bytes. Names carry no terminating
// zero.
#ifndef MORVANE_RESOURCES_SCRIPT_H_
#define MORVANE_RESOURCES_SCRIPT_H_

#include "resources/payload_reader.h"

namespace morvane {

// Prints the directory line and one line pair per file, and consumes the
// whole payload. The walk stops at the first record the payload has no
// room for. Always true: a payload whose fields disagree with its size is
// reported and passed over.
bool ListScript(PayloadReader* payload);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_SCRIPT_H_
