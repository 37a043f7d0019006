// A memory figure of an entry (SlotRam, SlotVram, OtherRam, OtherVram)
// written as text, as a stream map record and the command line of `u`
// give one: the one check both take, so that a figure the one accepts the
// other accepts too.
#ifndef MORVANE_FORMAT_MEMORY_FIGURE_H_
#define MORVANE_FORMAT_MEMORY_FIGURE_H_

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace morvane {

// An unsigned 32-bit decimal: digits only (no sign, no blank), at least
// one, at most 4294967295; leading zeros are taken. Invalid for any
// other text (the caller's message names the figure).
Result<uint32_t> ParseMemoryFigure(std::string_view text);

}  // namespace morvane

#endif  // MORVANE_FORMAT_MEMORY_FIGURE_H_
