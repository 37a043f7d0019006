// Measuring an XML text before the XML library parses it. The library
// parses, and frees, nested elements by recursion, so a text that nests
// deeply enough runs the stack out; and every node of its document costs
// many times the bytes of its text. MeasureXmlDepth walks a text the way the
// library reads it, without recursion and without building anything;
// XmlNodeCeiling bounds the nodes of a text as it goes by in pieces.
#ifndef MORVANE_XML_XML_SHAPE_H_
#define MORVANE_XML_XML_SHAPE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace morvane {

// The deepest element nesting accepted in any text: the descriptor and the
// stream map need four levels.
constexpr uint32_t kMaxXmlDepth = 256;

// The most attributes accepted on one element: the library compares each
// new attribute with all before it, so that a text of a hundred thousand
// attributes on one element would take minutes. The tool writes and reads
// one at most.
constexpr uint32_t kMaxXmlAttributes = 256;

// The reasons for a refused text, worded like the XML library's errors.
extern const char kXmlTooDeep[];
extern const char kXmlTooManyAttributes[];

struct XmlDepth {
  bool withinBound = true;
  // Why the text is refused (kXmlTooDeep, kXmlTooManyAttributes), and the
  // one-based line of the element that passed the bound; "" and 0 when
  // within.
  const char* reason = "";
  unsigned row = 0;
};

// Walks the zero-terminated `text` as the XML library's parser reads it
// (with the encoding left to detection and white space condensed) and tells
// whether any element lies more than `maxDepth` levels deep, the outermost
// being level 1, or holds more than kMaxXmlAttributes attributes. Tags
// inside comments, CDATA, attribute values and entities are no elements to
// the parser, and none to the walk. The walk stops where the parser would
// stop with an error.
XmlDepth MeasureXmlDepth(const char* text, uint32_t maxDepth);

struct XmlPrefix {
  XmlDepth depth;  // of the text up to `end`
  // Where the text may end so that the parser still makes the root and its
  // first children asked for: behind the last of them, or behind the root
  // when it has fewer. nullptr when the parser would stop, or the text end,
  // first.
  const char* end = nullptr;
  bool moreChildren = false;  // `end` lies behind the last child asked for
  // Where the parser stops making nodes when it stops, or the text ends,
  // before `end` is found: at the start of the node that it cannot finish
  // (of the character that it cannot read, in a text), or at the text's
  // end. The text cut there parses into the nodes the whole text gives
  // before that point. nullptr while the walk goes on, and when it passed
  // the bound.
  const char* stop = nullptr;
  // Behind the '>' of the root's start tag, once the walk has met it; the
  // parser reads the root's children from there on as from any point
  // behind a child's end.
  const char* rootContent = nullptr;
};

// MeasureXmlDepth for the part of `text` that holds the document's first
// element named `rootName` with its first `children` children (0: all).
// Only children that end with a '>' (elements, comments, ...) count, so
// that the text cut at `end` ends at a character's end in every encoding.
XmlPrefix MeasureXmlPrefix(const char* text, uint32_t maxDepth, const char* rootName,
                           uint64_t children);

class DepthWalk;

// MeasureXmlPrefix for ever more children of the same text, each time
// walking on from where the last one stopped. The text must stay as it is.
class XmlPrefixWalk {
 public:
  XmlPrefixWalk(const char* text, uint32_t maxDepth, const char* rootName);
  ~XmlPrefixWalk();
  XmlPrefixWalk(const XmlPrefixWalk&) = delete;
  XmlPrefixWalk& operator=(const XmlPrefixWalk&) = delete;

  // The prefix that holds the root's first `children` children; `children`
  // grows from call to call.
  XmlPrefix Extend(uint64_t children);

 private:
  std::unique_ptr<DepthWalk> walk_;
};

// The most nodes (elements, texts, comments, attributes, ...) that the XML
// library can make of a text, whatever the text says: every node but a text
// begins at a '<' of its own, every text ends at one or at the end, and
// every attribute holds an '=' of its own. Tags inside comments or values
// thus count too.
class XmlNodeCeiling {
 public:
  void Add(const char* bytes, size_t size);
  uint64_t nodes() const { return 2 * angles_ + equals_ + 1; }

 private:
  uint64_t angles_ = 0;
  uint64_t equals_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_XML_XML_SHAPE_H_
