// Small routines that build XML trees; shared by the resource descriptor,
// the stream map and the resource extractors.
#ifndef MORVANE_XML_XML_BUILD_H_
#define MORVANE_XML_XML_BUILD_H_

#include <tinyxml.h>

#include "platform/file.h"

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

// Writes `document` into `file` at its position, byte for byte as
// TinyXML's own printing into a C library stream lays it out (four spaces
// of indentation per level, no byte-order mark). False when the file
// refuses bytes.
bool SaveXmlFile(const TiXmlDocument& document, File* file);

}  // namespace morvane

#endif  // MORVANE_XML_XML_BUILD_H_
