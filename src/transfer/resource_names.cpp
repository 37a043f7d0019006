/*
 * Resolves the name an edit gives to exactly one target. An index within the archive settles it at
 * once; everything else goes through a full scan that counts matches, and only a count of one
 * succeeds.
 */
#include "transfer/resource_names.h"

#include <cstdlib>
#include <cstring>

namespace morvane {

namespace {

bool IsNumber(const char* name) {
  return name[0] == '#' && name[1] != '\0' && strspn(name + 1, "0123456789") == strlen(name + 1);
}

// Whether the resource itself answers to `name`.
bool NamesResource(const OldEntry& entry, const char* name) {
  return entry.name == name || (entry.layout.hasStoredName && entry.layout.storedName == name);
}

}  // namespace

bool FindTarget(const std::vector<OldEntry>& entries, const char* name, EditTarget* found,
                Reporter& reporter) {
  if (IsNumber(name)) {
    unsigned long long number = strtoull(name + 1, nullptr, 10);
    // An index past the end, or one strtoull clamps on overflow, falls through to the name scan:
    // with 5 entries, "#7" can still match a resource named "#7".
    if (number < entries.size()) {
      *found = EditTarget{static_cast<size_t>(number), EditTarget::kWholeResource};
      return true;
    }
  }
  unsigned matches = 0;
  auto match = [&matches, found](size_t entry, size_t file) {
    if (matches == 0) *found = EditTarget{entry, file};
    ++matches;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    // A script directory and a file in it that share the name count as two matches.
    if (NamesResource(entries[i], name)) match(i, EditTarget::kWholeResource);
    const std::vector<ScriptRecord>& records = entries[i].layout.records;
    for (size_t file = 0; file < records.size(); ++file) {
      if (records[file].head.name == name) match(i, file);
    }
  }
  if (matches == 1) return true;
  if (matches == 0) {
    reporter.Stopped("No resource named \"%s\"!\n", name);
  } else {
    reporter.Stopped("Name \"%s\" matches %u resources; choose one with #N!\n", name, matches);
  }
  return false;
}

}  // namespace morvane
