// A memory figure of an entry (SlotRam, SlotVram, OtherRam, OtherVram)
// written as text, as a stream map record and the command line of `u`
// give one: the one check both take, so that a figure the one accepts the
// other accepts too.
#ifndef MORVANE_FORMAT_MEMORY_FIGURE_H_
#define MORVANE_FORMAT_MEMORY_FIGURE_H_

#include <cstdint>
#include <string_view>

namespace morvane {

// An unsigned 32-bit decimal: digits only (no sign, no blank), at least
// one, at most 4294967295; leading zeros are taken. False, with `value`
// left as it was, for any other text.
[[nodiscard]] bool ParseMemoryFigure(std::string_view text, uint32_t* value);

}  // namespace morvane

#endif  // MORVANE_FORMAT_MEMORY_FIGURE_H_
