// The descriptor of an archive that `u` changed: the old text byte for
// byte, but for the entries of removed resources, the entries of added
// ones and the figure texts of resources that get new memory figures.
#ifndef MORVANE_UPDATE_EDITED_DESCRIPTOR_H_
#define MORVANE_UPDATE_EDITED_DESCRIPTOR_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/archive_contents.h"
#include "update/by_entry.h"
#include "update/payload_forms.h"

namespace morvane {

// `text` with the entries of the removed resources (by `changes`, of the entries the
// run changes) cut out, each with the blanks in front of it and its line end,
// and the `added` entries in front of `addedAt` (where the child of the
// root stands that the name after the last entry's would come from:
// entries the archive holds beyond its resources then stay behind the
// added ones), or, with nothing there, in front of the root's end. A root
// left with nothing but blanks after removals is written as `c` writes
// the root of no resource. In the entry of a resource that `changes`
// gives new figures, the text of each figure element found there
// (FindFigureTexts) becomes the new figure in decimal; a figure not found
// stays as it was. The cut is made in `text` itself and the result given
// as the pieces to be written in turn (parts of `text`, of `added`, of
// `madeText`, which receives the new figure texts, and of fixed markup), so
// that a descriptor of any size is held once: the pieces live as long as
// `text`, `added` and `madeText`.
std::vector<std::string_view> EditedDescriptor(
    std::string* text, const std::vector<OldEntry>& entries, const ByEntry<ResourceChange>& changes,
    const std::string& added, std::optional<size_t> addedAt, std::string* madeText);

}  // namespace morvane

#endif  // MORVANE_UPDATE_EDITED_DESCRIPTOR_H_
