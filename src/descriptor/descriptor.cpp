#include "descriptor/descriptor.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "xml/xml_build.h"
#include "xml/xml_parse.h"
#include "xml/xml_shape.h"

namespace morvane {

const char kNotAvailable[] = "not available";

namespace {

const char* const kMemoryFigureNames[4] = {"SlotRamRequired", "SlotVramRequired",
                                           "OtherRamRequired", "OtherVramRequired"};

// A ResourceInfo entry makes about twenty nodes (elements, texts and
// attributes); an entry may hold some more without being refused.
constexpr uint64_t kNodesPerEntry = 64;
// The declaration, the root, comments and white space around the entries.
constexpr uint64_t kNodeAllowance = 1024;
// No resource takes fewer bytes of the file than its entry header and
// checksum, so a file cannot hold more entries than its size allows.
constexpr int64_t kSmallestEntryBytes = 30;

// The most nodes a descriptor may make: one entry for each resource that the
// header counts and the file can hold. The document then costs memory in
// proportion to the archive's resources, whatever the size of its text.
uint64_t DescriptorNodeBudget(uint32_t resourceCount, int64_t fileSize) {
  uint64_t entries = std::min<uint64_t>(resourceCount, fileSize / kSmallestEntryBytes);
  return kNodeAllowance + entries * kNodesPerEntry;
}

// The most nodes the text from `offset` to the end of the file can make,
// read in pieces.
uint64_t NodeCeiling(File* file, uint32_t offset) {
  XmlNodeCeiling ceiling;
  if (!file->Seek(offset, File::kFromStart)) return UINT64_MAX;
  std::vector<char> piece(1 << 16);
  for (size_t read; (read = file->Read(piece.data(), piece.size())) > 0;) {
    ceiling.Add(piece.data(), read);
  }
  return ceiling.nodes();
}

}  // namespace

bool ResourceDescriptor::ReadDescriptor(File* file, uint32_t descriptorOffset,
                                        uint32_t resourceCount, bool keepRefusedText) {
  Clear();
  descriptor_.reset(new (std::nothrow) TiXmlDocument());
  if (!descriptor_) return false;
  int64_t fileSize = file->Size();
  if (fileSize < 0 || descriptorOffset > fileSize) return false;
  int64_t length = fileSize - descriptorOffset;
  if (length > UINT32_MAX) return false;
  // A text of millions of tiny nodes is refused before it is read whole.
  uint64_t ceiling = NodeCeiling(file, descriptorOffset);
  bool refused = ceiling > DescriptorNodeBudget(resourceCount, fileSize);
  if (refused && !keepRefusedText) return true;
  // The text is kept with zero bytes behind it for the parser (xml_parse.h).
  descriptorText_.assign(static_cast<size_t>(length) + kXmlParseSlack, '\0');
  if (!file->Seek(descriptorOffset, File::kFromStart)) return false;
  descriptorText_.resize(file->Read(&descriptorText_[0], static_cast<size_t>(length)) +
                         kXmlParseSlack);
  parsePending_ = !refused;
  ceilingEnd_ = &descriptorText_[0];
  return true;
}

// The root's children of the first parse; each further parse takes sixteen
// times as many, so that the text is parsed little more than once.
constexpr uint64_t kFirstChildren = 64;
constexpr uint64_t kChildrenGrowth = 16;

// The text is parsed in parts that grow with the names taken: the root and
// as many of its children as the walk has needed, and not what lies behind.
// The document thus holds entries in proportion to the resources met, even
// when the header counts many more than the archive holds.
void ResourceDescriptor::ParsePrefix(uint64_t children) const {
  descriptor_->Clear();
  descriptorCursor_ = nullptr;
  namedEntry_ = nullptr;
  char* text = &descriptorText_[0];
  // The library parses nested elements by recursion: a text nested deeper
  // than any descriptor needs would run the stack out.
  if (!prefixWalk_) prefixWalk_.reset(new XmlPrefixWalk(text, kMaxXmlDepth, "xml"));
  XmlPrefix prefix = prefixWalk_->Extend(children);
  // A text that stops the parser early is cut where it stops: what lies
  // behind makes no nodes, so that it neither counts against the part's
  // nodes nor is parsed.
  const char* last = prefix.end != nullptr ? prefix.end : prefix.stop;
  char* end = last != nullptr ? text + (last - text) : text + descriptorLength();
  if (end > ceilingEnd_) {
    ceiling_.Add(ceilingEnd_, static_cast<size_t>(end - ceilingEnd_));
    ceilingEnd_ = end;
  }
  if (!prefix.depth.withinBound || ceiling_.nodes() > kNodeAllowance + kNodesPerEntry * children) {
    parsePending_ = false;
    return;
  }
  parsePending_ = prefix.moreChildren;
  childrenParsed_ = children;
  char* start = ResumeAtPartEnd(prefix.rootContent);
  char cut = *end;
  *end = '\0';
  descriptor_->Parse(start, nullptr, TIXML_ENCODING_UNKNOWN);
  *end = cut;
  TiXmlElement* root = descriptor_->FirstChildElement("xml");
  if (start != text) {
    // The document holds the children behind the last part alone; the
    // cursor goes on with the first of them, whatever its kind.
    std::memcpy(start, hiddenText_.data(), hiddenText_.size());
    hiddenText_.clear();
    descriptorCursor_ = root != nullptr ? root->FirstChild() : nullptr;
  } else {
    descriptorCursor_ = root != nullptr ? root->FirstChildElement("ResourceInfo") : nullptr;
    // The entries named before are no longer needed.
    for (uint64_t i = 0; i < namesTaken_ && descriptorCursor_ != nullptr; ++i) {
      TiXmlNode* named = descriptorCursor_;
      descriptorCursor_ = named->NextSibling();
      root->RemoveChild(named);
    }
  }
  partEnd_ = prefix.moreChildren ? end : nullptr;
}

// Every child of the parts parsed before was named and let go once names
// were taken: parsing them again would hold them all in the document at
// once, next to the names' users' own growth. The head of the text, up to
// the root's start tag, is copied right in front of the last part's end
// instead, over children already named (their bytes are kept aside and
// put back after the parse), and the parse starts there: the parser reads
// the root's next children as it does in the whole text. Returns where the
// parse starts; the text's start when there is no room or nothing named.
char* ResourceDescriptor::ResumeAtPartEnd(const char* rootContent) const {
  char* text = &descriptorText_[0];
  if (namesTaken_ == 0 || partEnd_ == nullptr || rootContent == nullptr) return text;
  size_t head = static_cast<size_t>(rootContent - text);
  // The copy must not overlap the head it is taken from.
  if (static_cast<size_t>(partEnd_ - text) < 2 * head) return text;
  char* start = partEnd_ - head;
  hiddenText_.assign(start, head);
  std::memcpy(start, text, head);
  return start;
}

void ResourceDescriptor::FindNextEntry() const {
  while (descriptorCursor_ == nullptr && parsePending_) {
    ParsePrefix(childrenParsed_ == 0 ? kFirstChildren : kChildrenGrowth * childrenParsed_);
  }
}

bool ResourceDescriptor::CreateDescriptor() {
  Clear();
  creating_ = true;
  return true;
}

// A descriptor being created is kept as printed text: its entries are never
// read back, and a document of many thousand entries would cost several
// times its text in memory.
bool ResourceDescriptor::AddResourceInfo(const char* typeName, const char* name,
                                         const uint32_t memory[4]) {
  if (!creating_) return false;
  size_t before = createdEntries_.size();
  try {
    AppendStartTag(1, "ResourceInfo", &createdEntries_);
    AppendEmptyElement(2, "CustomDebugInfo", &createdEntries_);
    AppendTextElement(2, "TypeName", typeName, Blanks::kAsTheyAre, &createdEntries_);
    AppendTextElement(2, "SourceDataDescription", name, Blanks::kAsTheyAre, &createdEntries_);
    for (int i = 0; i < 4; ++i) {
      char figure[16];
      snprintf(figure, sizeof(figure), "%" PRIu32, memory[i]);
      AppendTextElement(2, kMemoryFigureNames[i], figure, Blanks::kAsTheyAre, &createdEntries_,
                        "__type=\"int\"");
    }
    AppendEndTag(1, "ResourceInfo", &createdEntries_);
  } catch (const std::bad_alloc&) {
    createdEntries_.resize(before);
    return false;
  }
  return true;
}

const char* ResourceDescriptor::NextResourceName() {
  currentName();
  return TakeName();
}

const char* ResourceDescriptor::currentName() const {
  while (namesPending_ > 0) {
    --namesPending_;
    TakeName();
  }
  return currentName_;
}

// The name of the entry under the cursor; the cursor moves to the next
// sibling, whatever its kind.
const char* ResourceDescriptor::TakeName() const {
  // A name is needed only while its resource is handled: the entry named
  // before is let go, so that the document shrinks as the walk goes on.
  if (namedEntry_ != nullptr) {
    namedEntry_->Parent()->RemoveChild(namedEntry_);
    namedEntry_ = nullptr;
  }
  FindNextEntry();
  ++namesTaken_;
  currentName_ = kNotAvailable;
  if (descriptorCursor_ == nullptr) {
    namesMissing_ = true;
    return currentName_;
  }
  const TiXmlElement* source = descriptorCursor_->FirstChildElement("SourceDataDescription");
  const char* text = source != nullptr ? ElementText(source) : nullptr;
  if (text != nullptr) currentName_ = text;
  namedEntry_ = descriptorCursor_;
  descriptorCursor_ = descriptorCursor_->NextSibling();
  return currentName_;
}

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether the text ends with the end of the root element `xml`, blanks,
// line ends and zero bytes behind it aside. A descriptor cut anywhere
// before its last bytes does not.
bool EndsWithRoot(std::string_view text) {
  size_t end = text.find_last_not_of(std::string_view(" \t\r\n\0", 5));
  if (end == std::string_view::npos) return false;
  text = text.substr(0, end + 1);
  return EndsWith(text, "</xml>") || EndsWith(text, "<xml/>") || EndsWith(text, "<xml />");
}

}  // namespace

bool ResourceDescriptor::Damaged() const {
  // Only a descriptor that was read can be damaged.
  if (creating_ || descriptor_ == nullptr) return false;
  return namesMissing_ || !EndsWithRoot(descriptorText());
}

bool ResourceDescriptor::WriteDescriptor(File* file) const {
  if (!creating_) return false;
  bool written = file->Write(kXmlDeclaration.data(), kXmlDeclaration.size());
  if (createdEntries_.empty()) {
    written = written && file->Write("<xml />\n", 8);
  } else {
    written = written && file->Write("<xml>\n", 6) &&
              file->Write(createdEntries_.data(), createdEntries_.size()) &&
              file->Write("</xml>\n", 7);
  }
  return written && file->Flush();
}

void ResourceDescriptor::Clear() {
  namedEntry_ = nullptr;
  creating_ = false;
  createdEntries_.clear();
  createdEntries_.shrink_to_fit();
  namesPending_ = 0;
  parsePending_ = false;
  childrenParsed_ = 0;
  namesTaken_ = 0;
  prefixWalk_.reset();
  ceiling_ = XmlNodeCeiling();
  ceilingEnd_ = nullptr;
  partEnd_ = nullptr;
  hiddenText_.clear();
  namesMissing_ = false;
  currentName_ = nullptr;
  descriptorCursor_ = nullptr;
  descriptor_.reset();
  descriptorText_.clear();
  descriptorText_.shrink_to_fit();
}

}  // namespace morvane
