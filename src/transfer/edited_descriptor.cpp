#include "transfer/edited_descriptor.h"

#include <algorithm>

namespace morvane {

namespace {

// Cuts the entries of the removed resources out of `text`, moving what
// stays towards its start: a cut only ever shortens the text.
void CutRemovedEntries(std::string* text, const std::vector<OldEntry>& entries,
                       const std::vector<ResourceChange>& changes) {
  std::string& old = *text;
  size_t kept = 0;  // bytes of the edited text, at the start of `old`
  size_t from = 0;  // of the old text, the first byte not yet kept or cut
  auto keep = [&old, &kept](size_t begin, size_t end) {
    std::char_traits<char>::move(&old[0] + kept, old.data() + begin, end - begin);
    kept += end - begin;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const OldEntry& entry = entries[i];
    if (!changes[i].removed || entry.descriptorEnd <= entry.descriptorStart) continue;
    size_t start = entry.descriptorStart;
    size_t end = entry.descriptorEnd;
    while (start > from && (old[start - 1] == ' ' || old[start - 1] == '\t')) --start;
    if (start == 0 || old[start - 1] == '\n') {
      if (end < old.size() && old[end] == '\r') ++end;
      if (end < old.size() && old[end] == '\n') ++end;
    }
    // The line end taken with an entry may be where the next one starts:
    // nothing is kept twice.
    start = std::max(start, from);
    keep(from, start);
    from = std::max(end, from);
  }
  keep(from, old.size());
  old.resize(kept);
}

}  // namespace

std::vector<std::string_view> EditedDescriptor(std::string* text,
                                               const std::vector<OldEntry>& entries,
                                               const std::vector<ResourceChange>& changes,
                                               const std::string& added) {
  CutRemovedEntries(text, entries, changes);
  std::string_view edited = *text;
  if (added.empty()) return {edited};
  size_t rootEnd = edited.rfind("</xml>");
  if (rootEnd != std::string::npos) {
    while (rootEnd > 0 && (edited[rootEnd - 1] == ' ' || edited[rootEnd - 1] == '\t')) --rootEnd;
    return {edited.substr(0, rootEnd), added, edited.substr(rootEnd)};
  }
  size_t empty = edited.rfind("<xml />");
  if (empty != std::string::npos) {
    return {edited.substr(0, empty), "<xml>\n", added, "</xml>", edited.substr(empty + 7)};
  }
  return {edited, added};
}

}  // namespace morvane
