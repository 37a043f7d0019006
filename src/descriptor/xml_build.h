// Small routines that build XML trees; shared by the resource descriptor,
// the stream map and the resource extractors.
#ifndef MORVANE_DESCRIPTOR_XML_BUILD_H_
#define MORVANE_DESCRIPTOR_XML_BUILD_H_

#include <tinyxml.h>

namespace morvane {

// Appends <name>content</name> as the last child of `parent`. nullptr (and
// nothing left behind) when a node cannot be made.
TiXmlElement* AddTextElement(TiXmlNode* parent, const char* name, const char* content);

// As AddTextElement, with the attribute __type="int".
TiXmlElement* AddIntElement(TiXmlNode* parent, const char* name, const char* content);

// Appends an empty <CustomDebugInfo/>.
TiXmlElement* AddCustomDebugInfo(TiXmlNode* parent);

// The text of an element: its first child when that is a text node.
// nullptr when it has none.
const char* ElementText(const TiXmlElement* element);

}  // namespace morvane

#endif  // MORVANE_DESCRIPTOR_XML_BUILD_H_
