#include "transfer/edited_descriptor.h"

#include <algorithm>

namespace morvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Cut {
  bool any = false;
  size_t end = 0;  // of the old text, the first byte behind the last cut
};

// Cuts the entries of the removed resources out of `text`, moving what
// stays towards its start: a cut only ever shortens the text.
Cut CutRemovedEntries(std::string* text, const std::vector<OldEntry>& entries,
                      const ByEntry<ResourceChange>& changes) {
  std::string& old = *text;
  size_t kept = 0;  // bytes of the edited text, at the start of `old`
  size_t from = 0;  // of the old text, the first byte not yet kept or cut
  Cut cut;
  auto keep = [&old, &kept](size_t begin, size_t end) {
    std::char_traits<char>::move(&old[0] + kept, old.data() + begin, end - begin);
    kept += end - begin;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const OldEntry& entry = entries[i];
    if (!changes[i].removed || entry.descriptorEnd <= entry.descriptorStart) continue;
    size_t start = entry.descriptorStart;
    size_t end = entry.descriptorEnd;
    while (start > from && IsBlank(old[start - 1])) --start;
    if (start == 0 || old[start - 1] == '\n') {
      if (end < old.size() && old[end] == '\r') ++end;
      if (end < old.size() && old[end] == '\n') ++end;
    }
    // The line end taken with an entry may be where the next one starts:
    // nothing is kept twice.
    start = std::max(start, from);
    keep(from, start);
    from = std::max(end, from);
    cut.any = true;
  }
  cut.end = from;
  keep(from, old.size());
  old.resize(kept);
  return cut;
}

// A root with nothing but white space inside becomes `<xml />`, as `c`
// writes the descriptor of no resource.
void CollapseEmptyRoot(std::string* edited) {
  size_t rootEnd = edited->rfind("</xml>");
  if (rootEnd == std::string::npos) return;
  size_t inside = edited->find_last_not_of(" \t\r\n", rootEnd == 0 ? 0 : rootEnd - 1);
  if (inside == std::string::npos || inside < 4 || edited->compare(inside - 4, 5, "<xml>") != 0) {
    return;
  }
  edited->replace(inside - 4, rootEnd + 6 - (inside - 4), "<xml />");
}

}  // namespace

std::vector<std::string_view> EditedDescriptor(std::string* text,
                                               const std::vector<OldEntry>& entries,
                                               const ByEntry<ResourceChange>& changes,
                                               const std::string& added,
                                               std::optional<size_t> addedAt) {
  const size_t oldSize = text->size();
  Cut cut = CutRemovedEntries(text, entries, changes);
  if (added.empty()) {
    if (cut.any) CollapseEmptyRoot(text);
    return {std::string_view(*text)};
  }
  std::string_view edited = *text;
  // Every entry of a resource lies in front of the place of the next name,
  // so the cuts all end before it and shift it by what they took; its
  // line's blanks go behind the added entries, which start a line of
  // their own.
  if (addedAt.has_value() && *addedAt >= cut.end && *addedAt <= oldSize) {
    const size_t taken = oldSize - edited.size();
    size_t at = *addedAt - taken;
    while (at > cut.end - taken && IsBlank(edited[at - 1])) --at;
    return {edited.substr(0, at), added, edited.substr(at)};
  }
  size_t rootEnd = edited.rfind("</xml>");
  if (rootEnd != std::string::npos) {
    while (rootEnd > 0 && IsBlank(edited[rootEnd - 1])) --rootEnd;
    return {edited.substr(0, rootEnd), added, edited.substr(rootEnd)};
  }
  size_t empty = edited.rfind("<xml />");
  if (empty != std::string::npos) {
    return {edited.substr(0, empty), "<xml>\n", added, "</xml>", edited.substr(empty + 7)};
  }
  return {edited, added};
}

}  // namespace morvane
