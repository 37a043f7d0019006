/*
 * Walks the direct children of one entry and notes, by figure name, the offset and length of each
 * plain text.
 */
#include "descriptor/descriptor_figures.h"

#include <cstring>
#include <new>

#include "xml/xml_reader.h"

namespace morvane {

const char* const kDescriptorFigureNames[4] = {"SlotRamRequired", "SlotVramRequired",
                                               "OtherRamRequired", "OtherVramRequired"};

std::array<FigureText, 4> FindFigureTexts(std::string_view entry) {
  std::array<FigureText, 4> texts;
  bool seen[4] = {false, false, false, false};
  try {
    XmlChildReader children(entry, "ResourceInfo", XmlNodeAllowance());
    while (children.Next()) {
      pugi::xml_node child = children.child();
      if (child.type() != pugi::node_element) continue;
      for (size_t i = 0; i < texts.size(); ++i) {
        if (seen[i] || strcmp(child.name(), kDescriptorFigureNames[i]) != 0) continue;
        // Marked before the text is looked at: a first element without plain text still hides a
        // later one of the same name.
        seen[i] = true;
        std::string_view text;
        if (children.TextInPlace(child, XmlSpace::kExact, &text)) {
          texts[i] = FigureText{true, children.InPlaceOffset(text), text.size()};
        }
      }
    }
    // Figures found before the parse failed are dropped too, so no offset into a broken entry gets
    // out.
    if (children.failed()) return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
  return texts;
}

}  // namespace morvane
