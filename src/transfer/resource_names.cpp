/*
 * Resolves the name given in an edit to one target. Count takes "#N" straight as an index and
 * looks up anything else by binary search in a table of names, which Sort builds on the first such
 * lookup. Find turns the number of matches into a status and a message.
 */
#include "transfer/resource_names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace morvane {

namespace {

bool IsNumber(const char* name) {
  // At least one digit must follow, and nothing else: "#" and "#1a" are looked up as plain names.
  return name[0] == '#' && name[1] != '\0' && strspn(name + 1, "0123456789") == strlen(name + 1);
}

}  // namespace

namespace {

// A stored name like the descriptor name is the same resource: it counts
// once.
bool HasOtherStoredName(const OldEntry& entry) {
  return entry.layout.hasStoredName && entry.layout.storedName != entry.name;
}

}  // namespace

void ResourceNames::Sort() {
  // Counted first so that the table is allocated once: a script directory with three files takes
  // four rows.
  size_t count = 0;
  for (const OldEntry& entry : entries_) {
    count += 1 + (HasOtherStoredName(entry) ? 1 : 0) + entry.layout.records().size();
  }
  rows_.reserve(count);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const OldEntry& entry = entries_[i];
    uint32_t index = static_cast<uint32_t>(i);
    rows_.push_back(Row{entry.name, index, kWhole});
    if (HasOtherStoredName(entry)) {
      rows_.push_back(Row{entry.layout.storedName, index, kWhole});
    }
    const std::vector<ScriptRecord>& records = entry.layout.records();
    for (size_t file = 0; file < records.size(); ++file) {
      rows_.push_back(Row{records[file].head.name, index, static_cast<uint32_t>(file)});
    }
  }
  // Rows were made in archive order, which the stable sort keeps among
  // rows of one name.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return a.name < b.name; });
  sorted_ = true;
}

unsigned ResourceNames::Count(const char* name, EditTarget* found) {
  if (IsNumber(name)) {
    unsigned long long number = strtoull(name + 1, nullptr, 10);
    // A number out of range goes on to the table, so a resource actually called "#9" can still be
    // found. strtoull returns its maximum on overflow, which is out of range too.
    if (number < entries_.size()) {
      *found = EditTarget{static_cast<size_t>(number), EditTarget::kWholeResource};
      return 1;
    }
  }
  if (!sorted_) Sort();
  std::string_view key(name);
  auto first = std::lower_bound(rows_.begin(), rows_.end(), key,
                                [](const Row& row, std::string_view k) { return row.name < k; });
  // Rows of one name stand side by side, so the distance from first to last is the number of
  // matches.
  auto last = first;
  while (last != rows_.end() && last->name == key) ++last;
  if (first != last) {
    *found =
        EditTarget{first->entry, first->file == kWhole ? EditTarget::kWholeResource : first->file};
  }
  return static_cast<unsigned>(last - first);
}

Status ResourceNames::Find(const char* name, EditTarget* found, Reporter& reporter) {
  unsigned matches = Count(name, found);
  // With several matches `found` already holds the first one, so callers must go by the status.
  if (matches == 1) return Status::Ok();
  if (matches == 0) {
    reporter.Stopped("No resource named \"%s\"!\n", name);
    return Status::NotFound(name);
  }
  reporter.Stopped("Name \"%s\" matches %u resources; choose one with #N!\n", name, matches);
  return Status::Invalid(name);
}

}  // namespace morvane
