// The characters of an XML text as the tool reads them: entities and
// character references decoded, white space condensed or kept, bytes in
// the document's encoding made UTF-8. The XML parser hands over the raw
// bytes between the tags; these routines give them their meaning, so that
// texts read as they always have: the five named entities and numeric
// references decoded, an unknown entity's '&' dropped and the rest kept,
// bytes that are not UTF-8 passed through.
#ifndef MORVANE_XML_XML_TEXT_H_
#define MORVANE_XML_XML_TEXT_H_

#include <string>
#include <string_view>

namespace morvane {

enum class XmlEncoding {
  kUnknown,  // no declaration and no byte-order mark: bytes pass through
  kUtf8,     // a byte-order mark, or a declaration of UTF-8 or of none
  kLegacy,   // a declaration of another encoding the tool does not convert
  kLatin1,   // ISO-8859-1: every byte is converted to UTF-8
};

// How white space of a text is read.
enum class XmlSpace {
  // Leading and trailing white space dropped, every inner run one blank;
  // blanks written as references (&#x20;) are kept. Stream maps are read
  // so, as hand-written maps expect.
  kCondensed,
  // Every byte as it stands between the tags. Descriptor names are read so.
  kExact,
};

// The encoding a document's text declares: a UTF-8 byte-order mark, else
// the `encoding` of the declaration that opens the text (`head` may be
// anything that begins with the text).
XmlEncoding DetectXmlEncoding(std::string_view head);

// Appends the meaning of the raw text `raw` (bytes between two tags) to
// `out`. A numeric reference that is none ("&#", digits that are not, no
// ';') stops the text, as it always has: false then, and `out` holds what
// stands before it. Throws std::bad_alloc when `out` cannot grow.
bool DecodeXmlText(std::string_view raw, XmlSpace space, XmlEncoding encoding, std::string* out);

// Whether DecodeXmlText stops early on `raw`.
bool HasBrokenXmlReference(std::string_view raw);

// Whether `raw` is nothing but white space, which makes no text of its own
// between two tags.
bool IsBlankXmlText(std::string_view raw);

}  // namespace morvane

#endif  // MORVANE_XML_XML_TEXT_H_
