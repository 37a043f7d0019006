// What the page asks to extract, as the body of its POST says it: the
// folder typed, and the selection in the terms of `e`: the types of -fi,
// the patterns of -p, and, for what -p cannot say (a hand-picked row, a
// filter by a part of a name), the numbers #N of the resources.
//
// The body is one line a field, `field=value` (the value the rest of the
// line, as typed):
//   folder=city          the folder, relative to the archive's folder
//   type=Texture         a type of -fi, once each (none: every type)
//   pattern=**.dds       a pattern of -p, once each (none: every name)
//   numbers=0-4,7,9      the numbers, ascending, single or as ranges
#ifndef MORVANE_VIEW_EXTRACTION_REQUEST_H_
#define MORVANE_VIEW_EXTRACTION_REQUEST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace morvane {

struct ExtractionRequest {
  std::string folder;
  std::vector<uint32_t> types;  // registry indices
  std::vector<std::string> patterns;
  std::vector<uint32_t> numbers;  // ascending; empty: no choice by number
};

// Reads `body` for an archive of `resourceCount` resources. Invalid, with
// the message that tells why, for a body that is none of the above: an
// unknown field or type, no folder, numbers that are not ascending or lie
// beyond the archive, `numbers=` that names none.
Result<ExtractionRequest> ParseExtractionRequest(const std::string& body, uint32_t resourceCount);

}  // namespace morvane

#endif  // MORVANE_VIEW_EXTRACTION_REQUEST_H_
