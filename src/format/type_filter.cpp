/*
 * Keeps one bit per registry index in two masks and answers from the one chosen last.
 */
#include "format/type_filter.h"

#include "format/resource_types.h"

namespace morvane {

void TypeFilter::IncludeType(uint32_t index) {
  inclusionActive_ = true;
  // Shifting a 32-bit value by 32 or more is undefined, so larger indices change no bit.
  if (index < 32) inclusionMask_ |= 1u << index;
}

void TypeFilter::ExcludeType(uint32_t index) {
  inclusionActive_ = false;
  if (index < 32) exclusionMask_ &= ~(1u << index);
}

bool TypeFilter::TypeAccepted(uint32_t index) const {
  // Covers kNoType too, which no filter setting accepts.
  if (index >= 32) return false;
  uint32_t mask = inclusionActive_ ? inclusionMask_ : exclusionMask_;
  return (mask >> index) & 1u;
}

bool TypeFilter::AcceptsEveryType() const {
  for (uint32_t index = 0; index < kResourceTypeCount; ++index) {
    if (!TypeAccepted(index)) return false;
  }
  return true;
}

}  // namespace morvane
