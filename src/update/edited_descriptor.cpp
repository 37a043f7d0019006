#include "update/edited_descriptor.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "descriptor/descriptor_figures.h"

namespace morvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Cut {
  bool any = false;
  size_t end = 0;  // of the old text, the first byte behind the last cut
  // Each cut of the old text, from its first byte to the first byte behind
  // it, in order.
  std::vector<std::pair<size_t, size_t>> ranges;
};

// New figure text in place of old bytes: at `at` (of the old text, then of
// the edited one) `size` bytes give way to `text`.
struct FigureSplice {
  size_t at = 0;
  size_t size = 0;
  std::string_view text;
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
    cut.ranges.emplace_back(start, from);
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

// The figure texts of the entries whose resources get new figures, each
// to be written over the old one, in the order of the old text; `made`
// holds the new texts, the splices point into it.
std::vector<FigureSplice> FigureSplices(const std::string& text,
                                        const std::vector<OldEntry>& entries,
                                        const ByEntry<ResourceChange>& changes, std::string* made) {
  struct Found {
    size_t at, size;
    uint32_t figure;
  };
  std::vector<Found> found;
  for (size_t i = 0; i < entries.size(); ++i) {
    const OldEntry& entry = entries[i];
    const std::optional<MemoryFigures>& memory = changes[i].memory;
    if (!memory.has_value() || entry.descriptorEnd <= entry.descriptorStart ||
        entry.descriptorEnd > text.size()) {
      continue;
    }
    std::string_view entryText(text.data() + entry.descriptorStart,
                               entry.descriptorEnd - entry.descriptorStart);
    std::array<FigureText, 4> figures = FindFigureTexts(entryText);
    for (size_t f = 0; f < figures.size(); ++f) {
      if (figures[f].found) {
        found.push_back({entry.descriptorStart + figures[f].start, figures[f].size, (*memory)[f]});
      }
    }
  }
  // An entry may hold its figures in any order; the pieces are made in the
  // order of the text.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
  // The new texts go into `made` first, so that the views into it are taken
  // once it no longer moves.
  std::vector<size_t> ends;
  for (const Found& figure : found) {
    made->append(std::to_string(figure.figure));
    ends.push_back(made->size());
  }
  std::vector<FigureSplice> splices;
  size_t begin = 0;
  for (size_t i = 0; i < found.size(); ++i) {
    splices.push_back(
        {found[i].at, found[i].size, std::string_view(made->data() + begin, ends[i] - begin)});
    begin = ends[i];
  }
  return splices;
}

// Moves each splice from the old text to the edited one, by the bytes the
// cuts in front of it took; no cut reaches into an entry that stays.
void ShiftByCuts(const Cut& cut, std::vector<FigureSplice>* splices) {
  size_t taken = 0;
  size_t next = 0;
  for (FigureSplice& splice : *splices) {
    while (next < cut.ranges.size() && cut.ranges[next].second <= splice.at) {
      taken += cut.ranges[next].second - cut.ranges[next].first;
      ++next;
    }
    splice.at -= taken;
  }
}

// Gathers the pieces of the result: parts of the edited text with the
// splices that fall in them written over their old bytes, and other
// pieces as they are. Parts are handed in the order of the text.
class Pieces {
 public:
  Pieces(std::string_view edited, const std::vector<FigureSplice>& splices)
      : edited_(edited), splices_(splices) {}

  // The edited text from `begin` to `end`.
  void Text(size_t begin, size_t end) {
    while (next_ < splices_.size() && splices_[next_].at + splices_[next_].size <= end) {
      const FigureSplice& splice = splices_[next_++];
      if (splice.at < begin) continue;
      pieces_.push_back(edited_.substr(begin, splice.at - begin));
      pieces_.push_back(splice.text);
      begin = splice.at + splice.size;
    }
    if (end > begin) pieces_.push_back(edited_.substr(begin, end - begin));
  }
  void Other(std::string_view piece) { pieces_.push_back(piece); }

  std::vector<std::string_view> Take() { return std::move(pieces_); }

 private:
  std::string_view edited_;
  const std::vector<FigureSplice>& splices_;
  size_t next_ = 0;
  std::vector<std::string_view> pieces_;
};

}  // namespace

std::vector<std::string_view> EditedDescriptor(
    std::string* text, const std::vector<OldEntry>& entries, const ByEntry<ResourceChange>& changes,
    const std::string& added, std::optional<size_t> addedAt, std::string* madeText) {
  const size_t oldSize = text->size();
  std::vector<FigureSplice> splices = FigureSplices(*text, entries, changes, madeText);
  Cut cut = CutRemovedEntries(text, entries, changes);
  ShiftByCuts(cut, &splices);
  // A root left empty holds no entry whose figures change.
  if (added.empty() && cut.any && splices.empty()) CollapseEmptyRoot(text);
  std::string_view edited = *text;
  Pieces pieces(edited, splices);
  if (added.empty()) {
    pieces.Text(0, edited.size());
    return pieces.Take();
  }
  // Every entry of a resource lies in front of the place of the next name,
  // so the cuts all end before it and shift it by what they took; its
  // line's blanks go behind the added entries, which start a line of
  // their own.
  if (addedAt.has_value() && *addedAt >= cut.end && *addedAt <= oldSize) {
    const size_t taken = oldSize - edited.size();
    size_t at = *addedAt - taken;
    while (at > cut.end - taken && IsBlank(edited[at - 1])) --at;
    pieces.Text(0, at);
    pieces.Other(added);
    pieces.Text(at, edited.size());
    return pieces.Take();
  }
  size_t rootEnd = edited.rfind("</xml>");
  if (rootEnd != std::string::npos) {
    while (rootEnd > 0 && IsBlank(edited[rootEnd - 1])) --rootEnd;
    pieces.Text(0, rootEnd);
    pieces.Other(added);
    pieces.Text(rootEnd, edited.size());
    return pieces.Take();
  }
  size_t empty = edited.rfind("<xml />");
  if (empty != std::string::npos) {
    pieces.Text(0, empty);
    for (std::string_view piece :
         {std::string_view("<xml>\n"), std::string_view(added), std::string_view("</xml>")}) {
      pieces.Other(piece);
    }
    pieces.Text(empty + 7, edited.size());
    return pieces.Take();
  }
  pieces.Text(0, edited.size());
  pieces.Other(added);
  return pieces.Take();
}

}  // namespace morvane
