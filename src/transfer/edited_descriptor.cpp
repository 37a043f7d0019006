/*
 * Copies the text in one forward pass that skips the removed ranges, then puts the added entries
 * in. The ranges must be ascending and must not overlap, since `from` only moves forward.
 */
#include "transfer/edited_descriptor.h"

namespace morvane {

std::string EditedDescriptor(std::string_view text, const std::vector<OldEntry>& entries,
                             const std::vector<ResourceChange>& changes, const std::string& added) {
  std::string edited;
  size_t from = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const OldEntry& entry = entries[i];
    if (!changes[i].removed || entry.descriptorEnd <= entry.descriptorStart) continue;
    size_t start = entry.descriptorStart;
    size_t end = entry.descriptorEnd;
    while (start > from && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
    // The line end goes only when the cut starts at a line's beginning; otherwise it still ends
    // the text in front.
    if (start == 0 || text[start - 1] == '\n') {
      if (end < text.size() && text[end] == '\r') ++end;
      if (end < text.size() && text[end] == '\n') ++end;
    }
    edited.append(text.substr(from, start - from));
    from = end;
  }
  edited.append(text.substr(from));
  if (added.empty()) return edited;
  size_t rootEnd = edited.rfind("</xml>");
  if (rootEnd != std::string::npos) {
    while (rootEnd > 0 && (edited[rootEnd - 1] == ' ' || edited[rootEnd - 1] == '\t')) --rootEnd;
    edited.insert(rootEnd, added);
    return edited;
  }
  size_t empty = edited.rfind("<xml />");
  if (empty != std::string::npos) {
    // An empty root, 7 characters long, has no end to insert before, so it becomes a pair.
    edited.replace(empty, 7, "<xml>\n" + added + "</xml>");
    return edited;
  }
  return edited + added;
}

}  // namespace morvane
