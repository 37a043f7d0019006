/*
 * Finds which resources the name patterns select by walking the archive once, and can then narrow
 * that selection to given numbers. Both steps fill one vector indexed by resource number. Find
 * appends to it, so it belongs before KeepOnly and on a fresh object.
 */
#include "kinds/name_selection.h"

#include <algorithm>
#include <utility>

#include "archive/archive_reader.h"
#include "archive/fault_listener.h"
#include "kinds/resource_facts.h"
#include "resource_io/payload_reader.h"

namespace morvane {

Status NameSelection::Find(FileSystem& files, const char* path, const NamePatterns& patterns,
                           const TypeFilter& filter, bool interpretKinds) {
  if (patterns.Empty()) return Status::Ok();
  // Set before the archive is opened: from here on, an entry the walk does not reach counts as not
  // selected.
  active_ = true;
  IgnoredFaults told;  // by the walk that follows
  ArchiveReader archive(&told);
  Status opened = archive.Open(files, path);
  if (!opened.ok()) return opened;
  if (filter.AcceptsEveryType()) archive.StartReadAhead().IgnoreError();
  FactsOptions options;
  options.interpretKinds = interpretKinds;
  uint32_t registryIndex = 0;
  uint32_t payloadSize = 0;
  uint32_t index = 0;
  while (archive.NextEntry(&registryIndex, &payloadSize) == EntryStep::kFound) {
    bool selected = false;
    if (filter.TypeAccepted(registryIndex)) {
      // A name memory could not hold is "not available" and selects nothing.
      archive.TakeName().IgnoreError();
      selected = SelectedByName(
          ReadResourceFacts(&archive, index, registryIndex, payloadSize, options), patterns);
    } else {
      PayloadReader(archive.stream(), payloadSize).SkipRest();
    }
    // Refused types get an entry too, which keeps the position in the vector equal to the
    // resource's number.
    selected_.push_back(selected);
    ++index;
  }
  return Status::Ok();
}

void NameSelection::KeepOnly(const std::vector<uint32_t>& numbers) {
  if (numbers.empty()) return;
  // Sized by the largest number: {4, 1} gives five entries. Adding a size_t keeps the sum from
  // wrapping in 32 bits where size_t is wider.
  std::vector<bool> kept(*std::max_element(numbers.begin(), numbers.end()) + size_t{1}, false);
  // Asks Selects while the old state still stands. Without an earlier Find it accepts every
  // number; setting `active_` first would make it refuse them all.
  for (uint32_t number : numbers) kept[number] = Selects(number);
  active_ = true;
  selected_ = std::move(kept);
}

}  // namespace morvane
