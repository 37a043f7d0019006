// Warnings for a replacement that may break the game, apart from any
// archive: a texture whose image differs from the old one in size, format
// or mip levels, and content of another kind that grows tenfold. None of
// them blocks the change; the page shows them before saving, and the note
// on the memory figures beside those figures.
#ifndef MORVANE_REPLACEMENT_CHANGE_WARNINGS_H_
#define MORVANE_REPLACEMENT_CHANGE_WARNINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "format/dds_facts.h"

namespace morvane {

struct ChangeWarnings {
  // Each a sentence for the modder: for an image the size first, then the
  // format, then the mip levels.
  std::vector<std::string> mayBreakGame;
  // The sentence shown beside the resource's memory figures when the
  // change alters how much memory it takes; empty otherwise.
  std::string memoryFigures;

  bool empty() const { return mayBreakGame.empty() && memoryFigures.empty(); }
};

// How the image of `after` differs from that of `before` in width and
// height, format (by its DDS name) and mip count; any of them changes the
// memory the image takes, which the note on the figures says.
ChangeWarnings ImageChangeWarnings(const DdsFacts& before, const DdsFacts& after);

// The same for two DDS files, each given from its magic on (the image of
// a texture or mipmap behind the kind's header bytes, and the file that
// replaces it); their first kDdsLongestHeader bytes are enough. Where the
// old image has no valid DDS header there is nothing to compare with and
// nothing to warn of; where only the new one has none, that is the
// warning.
ChangeWarnings ImageReplacementWarnings(const uint8_t* oldImage, size_t oldSize,
                                        const uint8_t* newImage, size_t newSize);

// The content of a resource of any other kind, of `oldSize` bytes before
// and `newSize` after: a warning when it is ten or more times as large
// (any content where there was none).
ChangeWarnings GrowthWarnings(uint64_t oldSize, uint64_t newSize);

}  // namespace morvane

#endif  // MORVANE_REPLACEMENT_CHANGE_WARNINGS_H_
