#include "xml/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace morvane {

const char kXmlTooDeep[] = "Error parsing Element: nested deeper than 256 levels.";
const char kXmlTooManyAttributes[] = "Error reading Attributes: more than 256 on one element.";
const char kXmlTooManyNodes[] = "Error parsing Element: more nodes than its records need.";
const char kXmlBrokenReference[] = "Error reading Element value.";

namespace {

// A part of 64 KiB makes a megabyte of nodes at most.
constexpr size_t kPartBytes = 64 * 1024;
// The offset of a stop that tells no line.
constexpr size_t kNoLine = SIZE_MAX;

// Texts raw (xml_text.h decodes them), line ends as they stand, and every
// kind of node kept, so that the root's children are those the text holds.
// Declarations are passed over wherever they stand.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_ws_pcdata | pugi::parse_doctype;

// The parser's errors in the words readers of these texts have always seen.
const char* ParseErrorDescription(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_file_not_found:
    case pugi::status_io_error:
      return "Failed to open file";
    case pugi::status_bad_pi:
      return "Error parsing Declaration.";
    case pugi::status_bad_comment:
      return "Error parsing Comment.";
    case pugi::status_bad_cdata:
      return "Error parsing CDATA.";
    case pugi::status_bad_doctype:
      return "Error parsing Unknown.";
    case pugi::status_bad_pcdata:
      return "Error reading Element value.";
    case pugi::status_bad_attribute:
      return "Error reading Attributes.";
    case pugi::status_bad_end_element:
    case pugi::status_end_element_mismatch:
      return "Error reading end tag.";
    case pugi::status_no_document_element:
    case pugi::status_append_invalid_root:
      return "Error document empty.";
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
      return "Error parsing Element.";
    default:
      return "Error";
  }
}

uint64_t AttributeCount(pugi::xml_node node) {
  uint64_t count = 0;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) ++count;
  return count;
}

// Whether the text holds "<?xml", in any case, as a declaration starts.
bool HasDeclaration(std::string_view text) {
  for (size_t at = text.find("<?"); at != std::string_view::npos; at = text.find("<?", at + 1)) {
    if (text.size() - at >= 5 && (text[at + 2] | ' ') == 'x' && (text[at + 3] | ' ') == 'm' &&
        (text[at + 4] | ' ') == 'l') {
      return true;
    }
  }
  return false;
}

// The node after `node` in document order within the subtree of `top`,
// none past its last one, without recursion; `depth` follows it. With
// `enter` false the children of `node` are passed over.
pugi::xml_node NextInSubtree(pugi::xml_node node, pugi::xml_node top, bool enter, uint32_t* depth) {
  if (enter && node.first_child()) {
    ++*depth;
    return node.first_child();
  }
  while (node != top && !node.next_sibling()) {
    node = node.parent();
    --*depth;
  }
  return node == top ? pugi::xml_node() : node.next_sibling();
}

bool IsRoot(pugi::xml_node node, const char* rootName) {
  return node.type() == pugi::node_element && strcmp(node.name(), rootName) == 0;
}

}  // namespace

void XmlNodeCeiling::Add(const char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    angles_ += bytes[i] == '<';
    equals_ += bytes[i] == '=';
  }
}

XmlChildReader::XmlChildReader(std::string_view text, const char* rootName,
                               XmlNodeAllowance allowance)
    : text_(text.substr(0, text.find('\0'))),
      rootName_(rootName),
      allowance_(allowance),
      encoding_(DetectXmlEncoding(text_)),
      partBytes_(kPartBytes) {}

bool XmlChildReader::Next() {
  while (next_ >= children_.size()) {
    if (stop_.description != nullptr) {
      failed_ = true;
      error_.description = stop_.description;
      error_.row = stop_.offset == kNoLine
                       ? 0
                       : static_cast<unsigned>(
                             std::count(text_.begin(), text_.begin() + stop_.offset, '\n') + 1);
      stop_ = Stop();
      ReleasePart();
      return false;
    }
    if (done_ || failed_) {
      ReleasePart();
      return false;
    }
    ParseNextPart();
  }
  ++next_;
  return true;
}

// At the walk's end no child is handed out any more: the part, which may
// have grown to hold a long one, is let go at once rather than with the
// reader.
void XmlChildReader::ReleasePart() {
  children_.clear();
  starts_.clear();
  ends_.clear();
  next_ = 0;
  document_.reset();
  part_.reset();
}

void XmlChildReader::ParseNextPart() {
  children_.clear();
  starts_.clear();
  ends_.clear();
  next_ = 0;
  try {
    while (!done_ && !failed_) {
      size_t length = std::min(partBytes_, text_.size() - resume_);
      if (ParsePart(length)) {
        partBytes_ = kPartBytes;
        return;
      }
      partBytes_ *= 2;
    }
  } catch (const std::bad_alloc&) {
    children_.clear();
    failed_ = true;
    outOfMemory_ = true;
  }
}

bool XmlChildReader::ParsePart(size_t length) {
  bool final = resume_ + length == text_.size();
  // The part's buffer is as long as the part: one that must grow lets go
  // of the old one first, so that a child of any size is held once here.
  // A buffer that someone keeps (KeepPart) is left to them.
  size_t needed = (resume_ > 0 ? strlen(rootName_) + 2 : 0) + length + 1;
  if (part_ == nullptr || part_.use_count() > 1 || part_->capacity() < needed) {
    document_.reset();  // its nodes refer to the old buffer
    part_ = std::make_shared<std::string>();
    part_->reserve(needed);
  }
  std::string& part = *part_;
  part.clear();
  headLength_ = 0;
  if (resume_ > 0) {
    part.append("<").append(rootName_).append(">");
    headLength_ = part.size();
  }
  part.append(text_.substr(resume_, length));
  // The parser ends an in-place text at its last byte: a zero there keeps
  // the text's own last byte.
  part.push_back('\0');
  partStart_ = resume_;
  // The first part is read as a fragment, so that texts outside any
  // element are nodes too.
  unsigned options = kParseOptions | (headLength_ == 0 ? pugi::parse_fragment : 0);
  pugi::xml_parse_result result =
      document_.load_buffer_inplace(&part[0], part.size(), options, pugi::encoding_utf8);
  if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
  bool stopped = result.status != pugi::status_ok;
  size_t errorAt = static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0));
  pugi::xml_node root;
  // A text outside any element ends the document where it stands, as XML
  // has always been read here: a root behind it is none.
  bool textOutside = false;
  bool nodeBefore = HasDeclaration(text_);  // a declaration is one
  if (headLength_ > 0) {
    root = document_.first_child();
  } else {
    for (pugi::xml_node node = document_.first_child(); node; node = node.next_sibling()) {
      if (node.type() == pugi::node_pcdata) {
        if (IsBlankXmlText(node.value())) continue;
        textOutside = true;
        break;
      }
      if (IsRoot(node, rootName_)) {
        root = node;
        break;
      }
      nodeBefore = true;
    }
  }
  if (textOutside) {
    done_ = true;
    // Nothing before the text: the document is empty.
    if (!nodeBefore) stop_ = {ParseErrorDescription(pugi::status_no_document_element), kNoLine};
    return true;
  }
  // A part cut in the middle of a node stops the parser there, so that an
  // error of a part is one of the text only when the part runs to the
  // text's end, or when the root ends before it.
  bool rootClosed = stopped && root && RootClosedBefore(root, errorAt);
  if (rootClosed) final = true;
  bool realError = stopped && final && !rootClosed;
  if (!root) {
    if (!final && !realError) return false;
    done_ = true;
    // A comment or CDATA left open at the text's end ends the document
    // with it.
    if (realError &&
        (result.status == pugi::status_bad_comment || result.status == pugi::status_bad_cdata) &&
        errorAt + 2 >= part.size()) {
      realError = false;
      nodeBefore = true;
    }
    if (realError) {
      stop_ = {ParseErrorDescription(result.status), TextOffset(part.data() + errorAt, 0)};
    } else if (!nodeBefore) {
      // A text of nothing but comments and the like has no root, and no
      // error either; an empty one has nothing at all.
      stop_ = {ParseErrorDescription(pugi::status_no_document_element), kNoLine};
    }
    return true;
  }
  if (!rootFound_) {
    rootFound_ = true;
    if (AttributeCount(root) > kMaxXmlAttributes) {
      done_ = true;
      stop_ = {kXmlTooManyAttributes, NodeStart(root, 0)};
      return true;
    }
  }
  std::vector<pugi::xml_node> raw;
  for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
    raw.push_back(node);
  }
  if (final || realError) {
    done_ = true;
    size_t end = raw.empty() ? text_.size() : RootEnd(NodeStart(raw.back(), partStart_));
    // What lies behind a stop makes no nodes: the last child ends there.
    if (realError && !raw.empty()) end = StopOffset(raw.back(), errorAt);
    HandOut(raw, raw.size(), end);
    if (realError && stop_.description == nullptr) {
      stop_ = {ParseErrorDescription(result.status), TextOffset(part.data() + errorAt, 0)};
    }
    return true;
  }
  // The last child may be cut short: it is parsed again with the next part.
  if (raw.size() < 2) {
    return !raw.empty() && RefusedWhileCut(raw[0], StopOffset(raw[0], errorAt));
  }
  size_t resume = NodeStart(raw.back(), partStart_);
  if (resume <= partStart_) return false;
  HandOut(raw, raw.size() - 1, resume);
  resume_ = resume;
  return true;
}

void XmlChildReader::HandOut(const std::vector<pugi::xml_node>& raw, size_t count, size_t end) {
  size_t previous = partStart_;
  for (size_t i = 0; i < count; ++i) {
    size_t start = NodeStart(raw[i], previous);
    size_t childEnd = i + 1 < raw.size() ? NodeStart(raw[i + 1], start) : end;
    previous = start;
    if (raw[i].type() == pugi::node_pcdata && IsBlankXmlText(raw[i].value())) {
      continue;
    }
    children_.push_back(raw[i]);
    starts_.push_back(start);
    ends_.push_back(std::max(childEnd, start));
  }
  CheckBounds();
}

// Whether a child of the root counts for the nodes the text may make.
bool XmlChildReader::Counted(pugi::xml_node child) const {
  return allowance_.countedChild == nullptr ||
         (child.type() == pugi::node_element && strcmp(child.name(), allowance_.countedChild) == 0);
}

// The children are cut at the first that passes a bound; the stop is
// told once those before it are handed out.
void XmlChildReader::CheckBounds() {
  for (size_t i = 0; i < children_.size(); ++i) {
    pugi::xml_node child = children_[i];
    const char* reason = nullptr;
    size_t at = starts_[i];
    uint64_t units = Counted(child) ? 1 : 0;
    uint32_t depth = 2;
    bool broken = false;
    uint64_t made = 0;
    for (pugi::xml_node node = child; node; node = NextInSubtree(node, child, true, &depth)) {
      ++made;
      if (node.type() == pugi::node_pcdata && !broken) broken = HasBrokenXmlReference(node.value());
      if (node.type() == pugi::node_element) {
        if (depth > kMaxXmlDepth) {
          reason = kXmlTooDeep;
        } else if (AttributeCount(node) > kMaxXmlAttributes) {
          reason = kXmlTooManyAttributes;
        }
        if (reason != nullptr) {
          at = NodeStart(node, at);
          break;
        }
        made += AttributeCount(node);
        if (depth == 3 && allowance_.countedGrandchild != nullptr &&
            strcmp(node.name(), allowance_.countedGrandchild) == 0) {
          ++units;
        }
      }
    }
    if (reason == nullptr) {
      ceiling_.Add(text_.data() + ceilingEnd_, ends_[i] - std::min(ceilingEnd_, ends_[i]));
      ceilingEnd_ = std::max(ceilingEnd_, ends_[i]);
      nodesMade_ += made;
      allowedUnits_ += units;
      uint64_t allowed =
          allowance_.base + allowance_.perChild * std::max(allowance_.leastChildren, allowedUnits_);
      uint64_t nodes = allowance_.countMade ? nodesMade_ : ceiling_.nodes();
      if (nodes > allowed) reason = kXmlTooManyNodes;
    }
    if (reason == nullptr && broken) {
      // A broken reference stops the text after this child, which holds
      // what stands before it; the error tells no line.
      reason = kXmlBrokenReference;
      at = kNoLine;
      ++i;
    }
    if (reason != nullptr) {
      stop_ = {reason, at};
      done_ = true;
      children_.resize(i);
      starts_.resize(i);
      ends_.resize(i);
      return;
    }
  }
}

// A child that the part cannot hold whole is refused as soon as what the
// parser made of it up to `end`, where it stopped, passes the bounds,
// before the part grows on.
bool XmlChildReader::RefusedWhileCut(pugi::xml_node child, size_t end) {
  uint64_t made = 0;
  uint64_t units = Counted(child) ? 1 : 0;
  uint32_t depth = 2;
  // Below the deepest level allowed nothing is looked at: the element there
  // is refused.
  for (pugi::xml_node node = child; node;
       node = NextInSubtree(node, child, depth <= kMaxXmlDepth, &depth)) {
    uint64_t attributes = AttributeCount(node);
    if (node.type() == pugi::node_element &&
        (depth > kMaxXmlDepth || attributes > kMaxXmlAttributes)) {
      stop_ = {depth > kMaxXmlDepth ? kXmlTooDeep : kXmlTooManyAttributes,
               NodeStart(node, partStart_)};
      done_ = true;
      return true;
    }
    made += 1 + attributes;
    if (depth == 3 && allowance_.countedGrandchild != nullptr &&
        node.type() == pugi::node_element &&
        strcmp(node.name(), allowance_.countedGrandchild) == 0) {
      ++units;
    }
  }
  uint64_t nodes = nodesMade_ + made;
  if (!allowance_.countMade) {
    XmlNodeCeiling ceiling = ceiling_;
    ceiling.Add(text_.data() + ceilingEnd_, end - std::min(end, ceilingEnd_));
    nodes = ceiling.nodes();
  }
  uint64_t allowed = allowance_.base + allowance_.perChild * std::max(allowance_.leastChildren,
                                                                      allowedUnits_ + units);
  if (nodes <= allowed) return false;
  stop_ = {kXmlTooManyNodes, NodeStart(child, partStart_)};
  done_ = true;
  return true;
}

// Where a parse that stopped at `errorAt` (in the part) stopped making
// nodes of `last`, the last child it made: at the start of the last node
// it made, which it could not finish; what lies behind makes none.
size_t XmlChildReader::StopOffset(pugi::xml_node last, size_t errorAt) const {
  size_t stop = TextOffset(part_->data() + errorAt, partStart_);
  pugi::xml_node node = last;
  while (node.last_child()) node = node.last_child();
  return std::min(stop, NodeStart(node, partStart_));
}

// Whether the part cut at `partOffset` still holds the whole root: the
// parser then stopped on what follows it.
bool XmlChildReader::RootClosedBefore(pugi::xml_node root, size_t partOffset) const {
  // The root closes only at its end tag, or at its start tag in the first
  // part when it holds no child: without either the part is not parsed
  // again, so that a long child costs no copy of its text.
  if (partOffset <= headLength_) return false;
  std::string_view parsed = text_.substr(partStart_, partOffset - headLength_);
  bool emptyRoot = headLength_ == 0 && root && !root.first_child();
  if (!emptyRoot && parsed.find(std::string("</") + rootName_) == std::string_view::npos) {
    return false;
  }
  // Cut before the markup the parser stopped in; what is left may stop it
  // again further up, a few times at most.
  for (int tries = 0; tries < 4; ++tries) {
    if (partOffset <= headLength_) return false;
    size_t cut = text_.rfind('<', partStart_ + (partOffset - headLength_) - 1);
    if (cut == std::string_view::npos || cut < partStart_) return false;
    std::string text;
    text.reserve(headLength_ + (cut - partStart_) + 1);
    if (headLength_ > 0) text.append("<").append(rootName_).append(">");
    text.append(text_.substr(partStart_, cut - partStart_));
    text.push_back('\0');
    pugi::xml_document document;
    unsigned options = kParseOptions | (headLength_ == 0 ? pugi::parse_fragment : 0);
    pugi::xml_parse_result result =
        document.load_buffer_inplace(&text[0], text.size(), options, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (result.status == pugi::status_ok) {
      for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (IsRoot(node, rootName_)) return true;
      }
      return false;
    }
    partOffset = static_cast<size_t>(std::max<ptrdiff_t>(result.offset, 0));
  }
  return false;
}

size_t XmlChildReader::TextOffset(const char* inPart, size_t fallback) const {
  if (part_ == nullptr) return fallback;
  const char* begin = part_->data() + headLength_;
  if (inPart < begin || inPart > part_->data() + part_->size()) return fallback;
  return partStart_ + static_cast<size_t>(inPart - begin);
}

// Where the node's markup starts in the text: its '<', or a text's first
// byte. The parser keeps names and values where they stand in the part.
size_t XmlChildReader::NodeStart(pugi::xml_node node, size_t fallback) const {
  size_t start = fallback;
  switch (node.type()) {
    case pugi::node_element:
      start = TextOffset(node.name() - 1, fallback);
      break;
    case pugi::node_pi:
    case pugi::node_declaration:
      start = TextOffset(node.name() - 2, fallback);
      break;
    case pugi::node_pcdata:
      start = TextOffset(node.value(), fallback);
      break;
    case pugi::node_comment:
      start = TextOffset(node.value() - 4, fallback);
      break;
    case pugi::node_cdata:
      start = TextOffset(node.value() - 9, fallback);
      break;
    case pugi::node_doctype: {
      size_t value = TextOffset(node.value(), fallback);
      size_t angle = text_.rfind('<', value);
      start = angle != std::string_view::npos && angle >= partStart_ ? angle : fallback;
      break;
    }
    default:
      break;
  }
  return std::max(start, fallback);
}

// The root's end tag: the last one the text holds behind `from`.
size_t XmlChildReader::RootEnd(size_t from) const {
  std::string tag = std::string("</") + rootName_;
  size_t end = text_.rfind(tag);
  return end != std::string_view::npos && end >= from ? end : text_.size();
}

namespace {

// The child of `element` that holds its text, as ElementText reads it.
pugi::xml_node TextChild(pugi::xml_node element, XmlSpace space) {
  pugi::xml_node first = element.first_child();
  while (first && first.type() == pugi::node_pcdata && IsBlankXmlText(first.value()) &&
         (space == XmlSpace::kCondensed || first.next_sibling())) {
    first = first.next_sibling();
  }
  return first;
}

}  // namespace

bool XmlChildReader::TextInPlace(pugi::xml_node element, XmlSpace space,
                                 std::string_view* text) const {
  pugi::xml_node first = TextChild(element, space);
  if (first.type() != pugi::node_pcdata) return false;
  std::string_view raw = first.value();
  if (raw.empty() || raw.find('&') != std::string_view::npos) return false;
  bool latin1 = encoding_ == XmlEncoding::kLatin1;
  bool condensed = space == XmlSpace::kCondensed;
  // Condensing leaves alone only lone blanks between other characters.
  if (condensed && (raw.front() == ' ' || raw.back() == ' ')) return false;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (latin1 && static_cast<unsigned char>(c) >= 0x80) return false;
    if (condensed && c != ' ' && IsBlankXmlText(std::string_view(&c, 1))) return false;
    if (condensed && c == ' ' && raw[i + 1] == ' ') return false;
  }
  *text = raw;
  return true;
}

bool XmlChildReader::ElementText(pugi::xml_node element, XmlSpace space, std::string* out) const {
  out->clear();
  pugi::xml_node first = TextChild(element, space);
  if (first.type() == pugi::node_pcdata) {
    std::string_view raw = first.value();
    // Decoding never lengthens a text but for Latin-1 bytes made UTF-8:
    // room for the raw bytes keeps a long text from growing to twice that.
    out->reserve(raw.size());
    DecodeXmlText(raw, space, encoding_, out);  // a stop is told by Next()
    // A text that means nothing (references to nothing) is none.
    return !out->empty();
  }
  if (first.type() == pugi::node_cdata) {
    // CDATA is taken as it stands, in every way of reading.
    std::string_view value = first.value();
    if (encoding_ != XmlEncoding::kLatin1) {
      out->append(value);
    } else {
      for (char c : value) {
        if (static_cast<unsigned char>(c) < 0x80) {
          out->push_back(c);
        } else {
          out->push_back(static_cast<char>(0xC0 | (static_cast<unsigned char>(c) >> 6)));
          out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
      }
    }
    return true;
  }
  return false;
}

}  // namespace morvane
