// Parsing XML text safely with TinyXML. In UTF-8 mode (any document that
// declares encoding="utf-8") the library steps over a text's terminating
// zero when the text ends inside a multi-byte sequence, and reads up to
// three bytes past it. Every text it parses therefore carries
// kXmlParseSlack zero bytes behind its end, so that such reads stay in the
// buffer and meet a zero.
#ifndef MORVANE_XML_XML_PARSE_H_
#define MORVANE_XML_XML_PARSE_H_

#include <tinyxml.h>

#include <cstddef>

#include "platform/file_system.h"

namespace morvane {

constexpr size_t kXmlParseSlack = 8;

// Why a text did not load, in the XML library's terms: the description of
// the error and the one-based line it refers to (0 for none).
struct XmlLoadError {
  const char* description = "";
  unsigned row = 0;
};

// Loads the file at `path` of `files` into `document` as
// TiXmlDocument::LoadFile does: line ends become "\n", the text ends at its
// first zero byte, the encoding is detected, and failures set the same
// errors. A path that is not a
// regular file (a folder, a pipe) fails like a file that cannot be opened.
// A text that nests elements deeper than kMaxXmlDepth, or gives one element
// more than kMaxXmlAttributes attributes, is refused before the library
// sees it. On failure `error` tells why; its description lives
// as long as `document`.
bool LoadXmlFile(FileSystem& files, const char* path, TiXmlDocument* document, XmlLoadError* error);

// The text of an element: its first child when that is a text node.
// nullptr when it has none.
const char* ElementText(const TiXmlElement* element);

}  // namespace morvane

#endif  // MORVANE_XML_XML_PARSE_H_
