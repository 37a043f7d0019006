// Reading an XML text as the sequence of its root element's children, one
// part of the text at a time, so that memory follows the part and not the
// document: the descriptor and the stream map are read so.
//
// The parser (pugixml) neither parses nor frees nested elements by
// recursion; the bounds a text must keep (nesting, attributes on one
// element, nodes for what the text describes) are checked here, on the
// nodes it makes. Every text between tags is handed over raw; xml_text.h
// gives it its meaning.
#ifndef MORVANE_XML_XML_READER_H_
#define MORVANE_XML_XML_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_text.h"

namespace morvane {

// The deepest element nesting accepted in any text, the outermost element
// being level 1: the descriptor and the stream map need four levels.
constexpr uint32_t kMaxXmlDepth = 256;
// The most attributes accepted on one element; the tool writes one at most.
constexpr uint32_t kMaxXmlAttributes = 256;

// The reasons for a refused text.
extern const char kXmlTooDeep[];
extern const char kXmlTooManyAttributes[];
extern const char kXmlTooManyNodes[];

// Why a text did not load: a description of the error, worded as XML
// readers word them, and the one-based line it refers to (0 for none).
struct XmlLoadError {
  const char* description = "";
  unsigned row = 0;
};

// The most nodes (elements, texts, comments, attributes, ...) that a text
// can make, whatever it says: every node but a text begins at a '<' of its
// own, every text ends at one or at the end, and every attribute holds an
// '=' of its own. Counted as the text goes by in pieces.
class XmlNodeCeiling {
 public:
  void Add(const char* bytes, size_t size);
  uint64_t nodes() const { return 2 * angles_ + equals_ + 1; }

 private:
  uint64_t angles_ = 0;
  uint64_t equals_ = 0;
};

// How many nodes a text may make for the children it holds: `base`, and
// `perChild` for each child of the root (each named `countedChild`, when
// that is not nullptr) and each of their children named
// `countedGrandchild` (may be nullptr), and never less than for
// `leastChildren` children. The nodes are those the text could make at
// most (XmlNodeCeiling: tags in comments and values count too), or, with
// `countMade`, those the parser made.
struct XmlNodeAllowance {
  uint64_t base = 1024;
  uint64_t perChild = 64;
  uint64_t leastChildren = 64;
  const char* countedChild = nullptr;  // nullptr: every child counts
  const char* countedGrandchild = nullptr;
  bool countMade = false;
};

// The root element's children of a text, in order. Text children made
// only of white space are passed over; every other node is one child.
class XmlChildReader {
 public:
  // `text` (kept by the caller, unchanged, for the reader's life) is the
  // whole document; its first element named `rootName` is the root.
  XmlChildReader(std::string_view text, const char* rootName, XmlNodeAllowance allowance);
  XmlChildReader(const XmlChildReader&) = delete;
  XmlChildReader& operator=(const XmlChildReader&) = delete;

  // Moves to the next child. False at the end of the root, when there is
  // no root, and when the text stops the walk: a parse error (error()), a
  // bound passed (error() again), or memory that ran out (outOfMemory()).
  // The children before the stop were handed out; the memory that held
  // them is let go.
  bool Next();

  // The child at hand and its nodes, valid until the next call of Next().
  pugi::xml_node child() const { return children_[next_ - 1]; }
  // Where the child starts and ends in the text: from its first byte to
  // the first byte of what follows it.
  size_t childStart() const { return starts_[next_ - 1]; }
  size_t childEnd() const { return ends_[next_ - 1]; }

  bool rootFound() const { return rootFound_; }
  bool failed() const { return failed_; }
  bool outOfMemory() const { return outOfMemory_; }
  const XmlLoadError& error() const { return error_; }
  XmlEncoding encoding() const { return encoding_; }

  // The text of an element as xml_text.h reads it, into `out`: the first
  // of its children when that is a text (white space alone before another
  // child is none, and so is a text that means nothing), nothing when it is
  // none. False when there is none.
  bool ElementText(pugi::xml_node element, XmlSpace space, std::string* out) const;

  // When ElementText would read the element's text as its raw bytes (a
  // text, no reference, nothing to convert or condense), true with `text`
  // on those bytes where the parser left them, followed by a zero byte:
  // they live until the next call of Next(). A long text then costs no
  // copy.
  bool TextInPlace(pugi::xml_node element, XmlSpace space, std::string_view* text) const;
  // Where a text that TextInPlace gave stands in the whole text, whose
  // bytes there are the same: a caller that keeps the whole text can keep
  // the place instead of a copy.
  size_t InPlaceOffset(std::string_view text) const { return TextOffset(text.data(), 0); }
  // The part that holds the texts TextInPlace gives for the child at hand:
  // whoever keeps it keeps those texts past Next(), not copied, and the
  // reader parses its next part in a buffer of its own.
  std::shared_ptr<const std::string> KeepPart() const { return part_; }

 private:
  struct Stop {
    const char* description = nullptr;  // none: no stop
    size_t offset = 0;                  // in the text
  };
  // Parses parts until one hands out a child or the text is done.
  void ParseNextPart();
  void ReleasePart();
  // Parses the part of `length` bytes from resume_; false when it must
  // grow to hand out a child.
  bool ParsePart(size_t length);
  void HandOut(const std::vector<pugi::xml_node>& raw, size_t count, size_t end);
  void CheckBounds();
  bool RefusedWhileCut(pugi::xml_node child, size_t end);
  bool Counted(pugi::xml_node child) const;
  bool RootClosedBefore(pugi::xml_node root, size_t partOffset) const;
  size_t StopOffset(pugi::xml_node last, size_t errorAt) const;
  size_t TextOffset(const char* inPart, size_t fallback) const;
  size_t NodeStart(pugi::xml_node node, size_t fallback) const;
  size_t RootEnd(size_t from) const;

  std::string_view text_;
  const char* rootName_;
  XmlNodeAllowance allowance_;
  XmlEncoding encoding_;

  size_t resume_ = 0;  // where the next part's text starts
  size_t partBytes_;   // of the next part
  bool done_ = false;  // nothing more to parse
  bool rootFound_ = false;
  bool failed_ = false;
  bool outOfMemory_ = false;
  XmlLoadError error_;
  Stop stop_;  // to be told once the children before it are handed out

  // The part: the root's start tag (after the first part) and its text.
  std::shared_ptr<std::string> part_;
  size_t headLength_ = 0;  // of the start tag in front
  size_t partStart_ = 0;   // in the text
  pugi::xml_document document_;
  std::vector<pugi::xml_node> children_;  // to hand out, of this part
  std::vector<size_t> starts_;            // in the text, theirs
  std::vector<size_t> ends_;
  size_t next_ = 0;  // of children_, the next to hand out

  XmlNodeCeiling ceiling_;  // of the text up to ceilingEnd_
  size_t ceilingEnd_ = 0;
  uint64_t nodesMade_ = 0;  // by the children handed out
  uint64_t allowedUnits_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_XML_XML_READER_H_
