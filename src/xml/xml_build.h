// The XML printer of every document the tool writes: the resource
// descriptor and the stream map. They share one layout, the one the
// archive format fixes: the declaration line, one element per line with
// four spaces of indentation per level, a text on its element's line, an
// element without content as <name />, and a line feed after every line.
//
// Each routine appends to a string, which grows as std::string does: a
// caller that must survive running out of memory catches std::bad_alloc.
#ifndef MORVANE_XML_XML_BUILD_H_
#define MORVANE_XML_XML_BUILD_H_

#include <functional>
#include <string>
#include <string_view>

namespace morvane {

// The first line of every document, line feed included.
inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";

// How the blanks (spaces) of a text are printed.
enum class Blanks {
  kAsTheyAre,
  // Every blank of a run that starts or ends the text, or that is longer
  // than one blank, as the reference &#x20;: a reader that condenses white
  // space keeps references, so it reads the text as it was. A lone blank
  // between other characters stays a blank.
  kSafeFromCondensing,
};

// Appends `text` as element content: & < > " ' as their entities, every
// byte below 0x20 as &#xNN; (two upper-case digits), every other byte as
// it is (bytes that are not UTF-8 too). A '&' is always escaped, so a
// reference written in a name is read back as the name's own text.
void AppendEscaped(std::string_view text, Blanks blanks, std::string* out);

// Each appends one line at `depth` levels of indentation.
// <name>
void AppendStartTag(int depth, std::string_view name, std::string* out);
// </name>
void AppendEndTag(int depth, std::string_view name, std::string* out);
// <name />
void AppendEmptyElement(int depth, std::string_view name, std::string* out);
// <name>text</name>, the text escaped; an empty text gives <name></name>.
// `attributes`, when not empty, follow the name after a blank as they are
// (they are the tool's own, never a name it was given).
void AppendTextElement(int depth, std::string_view name, std::string_view text, Blanks blanks,
                       std::string* out, std::string_view attributes = std::string_view());

// Takes what a printer has gathered in `out` (writes it, and clears it).
using PieceSink = std::function<void(std::string* out)>;

// AppendTextElement without attributes for a text that may be of any size:
// whenever `out` holds `pieceSize` bytes or more while the text is
// escaped, it goes to `handOver`, so that the text is never held twice.
void AppendTextElementInPieces(int depth, std::string_view name, std::string_view text,
                               Blanks blanks, std::string* out, size_t pieceSize,
                               const PieceSink& handOver);

}  // namespace morvane

#endif  // MORVANE_XML_XML_BUILD_H_
