// The memory figures that a ResourceInfo entry of the descriptor carries
// beside the entry header's: where their texts stand, so that an edit of
// the figures can write new ones there and leave every other byte of the
// descriptor as it was.
#ifndef MORVANE_DESCRIPTOR_DESCRIPTOR_FIGURES_H_
#define MORVANE_DESCRIPTOR_DESCRIPTOR_FIGURES_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace morvane {

// The element names of the four figures, in entry header order.
extern const char* const kDescriptorFigureNames[4];

// Where the text of one figure stands.
struct FigureText {
  bool found = false;
  size_t start = 0;  // in the entry's text
  size_t size = 0;
};

// The texts of the four figures of `entry`, the text of one ResourceInfo
// element (DescriptorReader::entryStart to entryEnd), in entry header
// order. The first child of each name counts; a figure whose element is
// not there, or whose text is not its raw bytes as they stand (none,
// references, a CDATA section), is not found, and so is every figure of an
// entry that does not parse.
std::array<FigureText, 4> FindFigureTexts(std::string_view entry);

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_DESCRIPTOR_FIGURES_H_
