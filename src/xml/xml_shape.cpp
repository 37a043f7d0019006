#include "xml/xml_shape.h"

#include <tinyxml.h>

#include <cstring>
#include <vector>

namespace morvane {

namespace {

// The XML library's own reading of white space, names and texts (entities
// and multi-byte sequences included), so that the walk below meets every
// '<' and quote exactly where the library's parser does.
struct Lexer : TiXmlBase {
  using TiXmlBase::GetChar;
  using TiXmlBase::IsAlpha;
  using TiXmlBase::IsWhiteSpace;
  using TiXmlBase::ReadName;
  using TiXmlBase::ReadText;
  using TiXmlBase::SkipWhiteSpace;
  using TiXmlBase::StringEqual;
};

// The kinds of node that the parser tells by the bytes after a '<'.
enum class NodeKind { kDeclaration, kComment, kCdata, kUnknown, kElement };

bool StartsWith(const char* p, const char* tag, bool ignoreCase, TiXmlEncoding encoding) {
  return *p != '\0' && Lexer::StringEqual(p, tag, ignoreCase, encoding);
}

NodeKind Identify(const char* p, TiXmlEncoding encoding) {
  // Every kind but an element or an unknown node begins with "<?" or "<!".
  if (p[1] != '?' && p[1] != '!') {
    unsigned char next = static_cast<unsigned char>(p[1]);
    return Lexer::IsAlpha(next, encoding) || next == '_' ? NodeKind::kElement : NodeKind::kUnknown;
  }
  if (StartsWith(p, "<?xml", true, encoding)) return NodeKind::kDeclaration;
  if (StartsWith(p, "<!--", false, encoding)) return NodeKind::kComment;
  if (StartsWith(p, "<![CDATA[", false, encoding)) return NodeKind::kCdata;
  if (StartsWith(p, "<!", false, encoding)) return NodeKind::kUnknown;
  unsigned char next = static_cast<unsigned char>(p[1]);
  if (Lexer::IsAlpha(next, encoding) || next == '_') return NodeKind::kElement;
  return NodeKind::kUnknown;
}

// One attribute, name="value", 'value' or an unquoted value; the value goes
// to `value`. nullptr where the parser fails.
const char* ReadAttribute(const char* p, TIXML_STRING* value, TiXmlEncoding encoding) {
  TIXML_STRING name;
  p = Lexer::SkipWhiteSpace(p, encoding);
  if (p == nullptr || *p == '\0') return nullptr;
  p = Lexer::ReadName(p, &name, encoding);
  if (p == nullptr || *p == '\0') return nullptr;
  p = Lexer::SkipWhiteSpace(p, encoding);
  if (p == nullptr || *p != '=') return nullptr;
  p = Lexer::SkipWhiteSpace(p + 1, encoding);
  if (p == nullptr || *p == '\0') return nullptr;
  if (*p == '\'' || *p == '"') {
    const char end[2] = {*p, '\0'};
    return Lexer::ReadText(p + 1, value, false, end, false, encoding);
  }
  *value = "";
  while (*p != '\0' && !Lexer::IsWhiteSpace(*p) && *p != '/' && *p != '>') {
    if (*p == '\'' || *p == '"') return nullptr;
    *value += *p++;
  }
  return p;
}

// Passes "<?xml ...>"; its encoding attribute, when it has one, goes to
// `declaredEncoding`.
const char* PassDeclaration(const char* p, TIXML_STRING* declaredEncoding, TiXmlEncoding encoding) {
  p += 5;
  while (p != nullptr && *p != '\0') {
    if (*p == '>') return p + 1;
    p = Lexer::SkipWhiteSpace(p, encoding);
    if (p == nullptr || *p == '\0') return nullptr;
    TIXML_STRING value;
    if (StartsWith(p, "version", true, encoding) || StartsWith(p, "standalone", true, encoding)) {
      p = ReadAttribute(p, &value, encoding);
    } else if (StartsWith(p, "encoding", true, encoding)) {
      p = ReadAttribute(p, &value, encoding);
      *declaredEncoding = value;
    } else {
      while (*p != '\0' && *p != '>' && !Lexer::IsWhiteSpace(*p)) ++p;
    }
  }
  return nullptr;
}

// Passes bytes up to and over `end`; at the text's end when there is none.
const char* PassTo(const char* p, const char* end) {
  const char* found = strstr(p, end);
  return found != nullptr ? found + strlen(end) : p + strlen(p);
}

const char* PassCdata(const char* p, TiXmlEncoding encoding) {
  const char* end = strstr(p + 9, "]]>");
  if (end == nullptr) return nullptr;
  TIXML_STRING dummy;
  return Lexer::ReadText(end, &dummy, false, "]]>", false, encoding);
}

// The encoding that a document-level declaration gives the rest of the text.
TiXmlEncoding DeclaredEncoding(const TIXML_STRING& declared) {
  if (declared.empty() ||
      Lexer::StringEqual(declared.c_str(), "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
      Lexer::StringEqual(declared.c_str(), "UTF8", true, TIXML_ENCODING_UNKNOWN)) {
    return TIXML_ENCODING_UTF8;
  }
  return TIXML_ENCODING_LEGACY;
}

// ReadText(p, &value, true, "<", ...) as the parser reads an element's
// text with white space condensed, without keeping the text: the position
// behind the '<' that ends it, or nullptr at the text's end or at a
// character that cannot be read (an entity without its ';'), which goes to
// `stop`.
const char* PassText(const char* p, TiXmlEncoding encoding, const char** stop) {
  p = Lexer::SkipWhiteSpace(p, encoding);
  while (p != nullptr && *p != '\0' && *p != '<') {
    *stop = p;
    if (Lexer::IsWhiteSpace(*p)) {
      ++p;
    } else {
      char character[4];
      int length = 0;
      p = Lexer::GetChar(p, character, &length, encoding);
    }
  }
  if (p != nullptr) *stop = *p == '\0' ? p : p + 1;
  if (p == nullptr || *p == '\0' || *++p == '\0') return nullptr;
  return p;
}

unsigned RowOf(const char* text, const char* p) {
  unsigned row = 1;
  for (const char* c = text; c < p; ++c) row += *c == '\n';
  return row;
}

}  // namespace

// The walk: the parser's document loop and element loops in one loop, with
// the names of the open elements on a stack instead of the call stack.
class DepthWalk {
 public:
  DepthWalk(const char* text, uint32_t maxDepth, const char* rootName);

  // Walks on to the end of the root's first `children` children, from where
  // the last run stopped.
  XmlPrefix Run(uint64_t children);

 private:
  // Each returns the position after what it read, or nullptr where the
  // parser would stop (an error, the end) or the bound is passed.
  const char* Node(const char* p);
  const char* PassNode(NodeKind kind, const char* p);
  const char* Text(const char* p);
  const char* EndTag(const char* p);
  const char* Element(const char* p);
  // A child of the root that ends with a '>' ends before `p`.
  void ChildEnded(const char* p);
  // Marks the text refused at `p`; returns nullptr.
  const char* Refuse(const char* reason, const char* p);

  const char* const text_;
  const uint32_t maxDepth_;
  const char* const rootName_;  // nullptr: the whole text is measured
  uint64_t children_ = 0;
  const char* p_;  // where the walk goes on; nullptr once it has ended
  TiXmlEncoding encoding_ = TIXML_ENCODING_UNKNOWN;
  std::vector<TIXML_STRING> open_;  // the open elements' names, outermost first
  bool rootSeen_ = false;
  bool inRoot_ = false;  // open_ holds the root alone
  uint64_t childrenEnded_ = 0;
  XmlPrefix prefix_;
  const char* stop_ = nullptr;  // set by a step that stops within its node
};

void DepthWalk::ChildEnded(const char* p) {
  if (inRoot_ && open_.size() == 1 && p != nullptr && ++childrenEnded_ == children_) {
    prefix_.end = p;
    prefix_.moreChildren = true;
  }
}

DepthWalk::DepthWalk(const char* text, uint32_t maxDepth, const char* rootName)
    : text_(text), maxDepth_(maxDepth), rootName_(rootName), p_(text) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(text_);
  if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) encoding_ = TIXML_ENCODING_UTF8;
}

XmlPrefix DepthWalk::Run(uint64_t children) {
  // A walk that found the root's end, or the parser's, has no more to find.
  if (prefix_.end != nullptr && !prefix_.moreChildren) return prefix_;
  children_ = children;
  prefix_.end = nullptr;
  prefix_.moreChildren = false;
  const char* p = p_;
  while (p != nullptr && prefix_.end == nullptr) {
    p = Lexer::SkipWhiteSpace(p, encoding_);
    if (p == nullptr || *p == '\0') {
      prefix_.stop = p;
      break;
    }
    // The parser stops at the start of a node it cannot finish.
    prefix_.stop = p;
    stop_ = nullptr;
    if (open_.empty()) {
      // The document holds nodes only: text there ends the parse.
      p = *p == '<' ? Node(p) : nullptr;
    } else if (*p != '<') {
      p = Text(p);
    } else if (p[1] == '/') {
      p = EndTag(p);
    } else {
      p = Node(p);
    }
    if (stop_ != nullptr) prefix_.stop = stop_;
  }
  if (prefix_.end != nullptr || !prefix_.depth.withinBound) prefix_.stop = nullptr;
  p_ = p;
  return prefix_;
}

const char* DepthWalk::Node(const char* p) {
  NodeKind kind = Identify(p, encoding_);
  if (kind == NodeKind::kElement) return Element(p);
  p = PassNode(kind, p);
  ChildEnded(p);
  return p;
}

const char* DepthWalk::PassNode(NodeKind kind, const char* p) {
  switch (kind) {
    case NodeKind::kDeclaration: {
      TIXML_STRING declared;
      p = PassDeclaration(p, &declared, encoding_);
      // The first declaration of the document names the encoding of all
      // that follows it.
      if (open_.empty() && encoding_ == TIXML_ENCODING_UNKNOWN) {
        encoding_ = DeclaredEncoding(declared);
      }
      return p;
    }
    case NodeKind::kComment: {
      // A comment without its end takes the rest of the text, and the
      // parser stops behind it.
      const char* end = strstr(p + 4, "-->");
      return end != nullptr ? end + 3 : nullptr;
    }
    case NodeKind::kCdata:
      return PassCdata(p, encoding_);
    default:
      return PassTo(p + 1, ">");
  }
}

const char* DepthWalk::Text(const char* p) {
  p = PassText(p, encoding_, &stop_);
  // The parser leaves the '<' that ended the text to the next node.
  return p != nullptr ? p - 1 : nullptr;
}

const char* DepthWalk::EndTag(const char* p) {
  TIXML_STRING endTag("</");
  endTag += open_.back();
  open_.pop_back();
  if (!StartsWith(p, endTag.c_str(), false, encoding_)) return nullptr;
  p = Lexer::SkipWhiteSpace(p + endTag.length(), encoding_);
  if (p == nullptr || *p != '>') return nullptr;
  if (open_.empty() && inRoot_) {
    // Nothing behind the root is asked for.
    inRoot_ = false;
    prefix_.end = p + 1;
  }
  ChildEnded(p + 1);
  return p + 1;
}

const char* DepthWalk::Element(const char* p) {
  if (open_.size() >= maxDepth_) return Refuse(kXmlTooDeep, p);
  const char* start = p;
  uint32_t attributes = 0;
  TIXML_STRING name;
  p = Lexer::SkipWhiteSpace(p + 1, encoding_);
  if (p != nullptr) p = Lexer::ReadName(p, &name, encoding_);
  // The document's first element of the root's name is the root.
  bool isRoot = open_.empty() && !rootSeen_ && rootName_ != nullptr && name == rootName_;
  rootSeen_ = rootSeen_ || isRoot;
  while (p != nullptr && *p != '\0') {
    p = Lexer::SkipWhiteSpace(p, encoding_);
    if (p == nullptr || *p == '\0') return nullptr;
    if (*p == '/') {
      if (p[1] != '>') return nullptr;
      if (isRoot) prefix_.end = p + 2;
      ChildEnded(p + 2);
      return p + 2;
    }
    if (*p == '>') {
      if (isRoot) prefix_.rootContent = p + 1;
      inRoot_ = inRoot_ || isRoot;
      open_.push_back(name);
      return p + 1;
    }
    if (++attributes > kMaxXmlAttributes) return Refuse(kXmlTooManyAttributes, start);
    TIXML_STRING value;
    p = ReadAttribute(p, &value, encoding_);
  }
  return nullptr;
}

const char* DepthWalk::Refuse(const char* reason, const char* p) {
  prefix_.depth.withinBound = false;
  prefix_.depth.reason = reason;
  prefix_.depth.row = RowOf(text_, p);
  return nullptr;
}

const char kXmlTooDeep[] = "Error parsing Element: nested deeper than 256 levels.";
const char kXmlTooManyAttributes[] = "Error reading Attributes: more than 256 on one element.";

XmlDepth MeasureXmlDepth(const char* text, uint32_t maxDepth) {
  return DepthWalk(text, maxDepth, nullptr).Run(0).depth;
}

XmlPrefix MeasureXmlPrefix(const char* text, uint32_t maxDepth, const char* rootName,
                           uint64_t children) {
  return DepthWalk(text, maxDepth, rootName).Run(children);
}

XmlPrefixWalk::XmlPrefixWalk(const char* text, uint32_t maxDepth, const char* rootName)
    : walk_(new DepthWalk(text, maxDepth, rootName)) {}

XmlPrefixWalk::~XmlPrefixWalk() = default;

XmlPrefix XmlPrefixWalk::Extend(uint64_t children) { return walk_->Run(children); }

namespace {

uint64_t Occurrences(const char* bytes, size_t size, char c) {
  uint64_t count = 0;
  const char* end = bytes + size;
  for (const void* found; (found = memchr(bytes, c, static_cast<size_t>(end - bytes))) != nullptr;
       bytes = static_cast<const char*>(found) + 1) {
    ++count;
  }
  return count;
}

}  // namespace

void XmlNodeCeiling::Add(const char* bytes, size_t size) {
  angles_ += Occurrences(bytes, size, '<');
  equals_ += Occurrences(bytes, size, '=');
}

}  // namespace morvane
