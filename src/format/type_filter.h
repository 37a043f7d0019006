// Which resource types listing and extraction handle, per registry index.
#ifndef MORVANE_FORMAT_TYPE_FILTER_H_
#define MORVANE_FORMAT_TYPE_FILTER_H_

#include <cstdint>

namespace morvane {

// Two masks; each filter option switches to its own mask before changing a
// bit, so only the mask of the last filter option is consulted.
class TypeFilter {
 public:
  void IncludeType(uint32_t index);
  void ExcludeType(uint32_t index);
  bool TypeAccepted(uint32_t index) const;
  // True when every registry type is accepted.
  bool AcceptsEveryType() const;

 private:
  uint32_t exclusionMask_ = 0xFFFFFFFF;
  uint32_t inclusionMask_ = 0;
  bool inclusionActive_ = false;  // activeFilter: which mask is consulted
};

}  // namespace morvane

#endif  // MORVANE_FORMAT_TYPE_FILTER_H_
