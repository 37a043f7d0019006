#include "transfer/edited_descriptor.h"

namespace morvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Places the added entries in front of the root's end, or makes an empty
// root hold them.
void AppendAtRootEnd(const std::string& added, std::string* edited) {
  size_t rootEnd = edited->rfind("</xml>");
  if (rootEnd != std::string::npos) {
    while (rootEnd > 0 && IsBlank((*edited)[rootEnd - 1])) --rootEnd;
    edited->insert(rootEnd, added);
    return;
  }
  size_t empty = edited->rfind("<xml />");
  if (empty != std::string::npos) {
    edited->replace(empty, 7, "<xml>\n" + added + "</xml>");
    return;
  }
  edited->append(added);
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

std::string EditedDescriptor(std::string_view text, const std::vector<OldEntry>& entries,
                             const std::vector<ResourceChange>& changes, const std::string& added,
                             std::optional<size_t> addedAt) {
  std::string edited;
  size_t from = 0;
  bool cut = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const OldEntry& entry = entries[i];
    if (!changes[i].removed || entry.descriptorEnd <= entry.descriptorStart) continue;
    size_t start = entry.descriptorStart;
    size_t end = entry.descriptorEnd;
    while (start > from && IsBlank(text[start - 1])) --start;
    if (start == 0 || text[start - 1] == '\n') {
      if (end < text.size() && text[end] == '\r') ++end;
      if (end < text.size() && text[end] == '\n') ++end;
    }
    edited.append(text.substr(from, start - from));
    from = end;
    cut = true;
  }
  if (added.empty()) {
    edited.append(text.substr(from));
    if (cut) CollapseEmptyRoot(&edited);
    return edited;
  }
  // Every entry of a resource lies in front of the place of the next name,
  // so the cuts all end before it; its line's blanks go behind the added
  // entries, which start a line of their own.
  if (addedAt.has_value() && *addedAt >= from && *addedAt <= text.size()) {
    size_t at = *addedAt;
    while (at > from && IsBlank(text[at - 1])) --at;
    edited.append(text.substr(from, at - from));
    edited.append(added);
    edited.append(text.substr(at));
    return edited;
  }
  edited.append(text.substr(from));
  AppendAtRootEnd(added, &edited);
  return edited;
}

}  // namespace morvane
