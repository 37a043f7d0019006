// The resources that `-p` selects, found before a walk that must decide at
// each entry, ahead of its payload, whether to show or extract it: a stored
// name lies inside the payload, and a script directory is selected by the
// names of files anywhere in it.
#ifndef MORVANE_KINDS_NAME_SELECTION_H_
#define MORVANE_KINDS_NAME_SELECTION_H_

#include <cstdint>
#include <vector>

#include "format/name_pattern.h"
#include "format/type_filter.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace morvane {

// The selection by index (#N): empty selects every resource.
class NameSelection {
 public:
  bool Selects(uint32_t index) const {
    return !active_ || (index < selected_.size() && selected_[index]);
  }

  // Walks the archive at `path` of `files` once, reading the facts of each
  // resource that `filter` accepts (kind facts only with `interpretKinds`),
  // and keeps which of them `patterns` select. Does nothing while
  // `patterns` is empty. A walk that ends early (damage, which this walk
  // does not tell: the walk that follows tells it) selects nothing beyond.
  // Fails only when the archive cannot be opened.
  [[nodiscard]] Status Find(FileSystem& files, const char* path, const NamePatterns& patterns,
                            const TypeFilter& filter, bool interpretKinds);

  // Keeps only the resources of `numbers` (#N) of those
  // selected; keeps every one while `numbers` is empty.
  void KeepOnly(const std::vector<uint32_t>& numbers);

 private:
  bool active_ = false;
  std::vector<bool> selected_;
};

}  // namespace morvane

#endif  // MORVANE_KINDS_NAME_SELECTION_H_
