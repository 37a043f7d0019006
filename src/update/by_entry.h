// Values that `u` keeps for some entries of an archive, by the entry's
// index: what a run changes and how it rewrites a payload. Only entries
// that have one take room, so that a few edits of an archive of a great
// many resources cost next to nothing beside its entries.
#ifndef MORVANE_UPDATE_BY_ENTRY_H_
#define MORVANE_UPDATE_BY_ENTRY_H_

#include <cstddef>
#include <unordered_map>

namespace morvane {

template <typename Value>
class ByEntry {
 public:
  // The value of entry `index`, made as a value of nothing when the entry
  // has none yet.
  Value& Make(size_t index) { return values_[index]; }

  // The value of entry `index`; a value of nothing when it has none.
  const Value& operator[](size_t index) const {
    static const Value kNone{};
    auto found = values_.find(index);
    return found != values_.end() ? found->second : kNone;
  }

 private:
  std::unordered_map<size_t, Value> values_;
};

}  // namespace morvane

#endif  // MORVANE_UPDATE_BY_ENTRY_H_
