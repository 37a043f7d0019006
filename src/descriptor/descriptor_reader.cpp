#include "descriptor/descriptor_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace morvane {

const char kNotAvailable[] = "not available";

namespace {

// A ResourceInfo entry makes about twenty nodes (elements, texts and
// attributes); an entry may hold some more without being refused.
constexpr uint64_t kNodesPerEntry = 64;
// The declaration, the root, comments and white space around the entries.
constexpr uint64_t kNodeAllowance = 1024;
// No resource takes fewer bytes of the file than its entry header and
// checksum, so a file cannot hold more entries than its size allows.
constexpr int64_t kSmallestEntryBytes = 30;

// The most nodes a descriptor may make: one entry for each resource that the
// header counts and the file can hold.
uint64_t DescriptorNodeBudget(uint32_t resourceCount, uint64_t fileSize) {
  uint64_t entries = std::min<uint64_t>(resourceCount, fileSize / kSmallestEntryBytes);
  return kNodeAllowance + entries * kNodesPerEntry;
}

// The most nodes the text from `offset` to the end of the file can make,
// read in pieces.
uint64_t NodeCeiling(FileReader* file, uint32_t offset) {
  XmlNodeCeiling ceiling;
  file->SeekTo(offset);
  std::vector<char> piece(1 << 16);
  for (size_t read; (read = file->Read(piece.data(), piece.size())) > 0;) {
    ceiling.Add(piece.data(), read);
  }
  return ceiling.nodes();
}

bool IsElement(pugi::xml_node node, const char* name) {
  return node.type() == pugi::node_element && strcmp(node.name(), name) == 0;
}

}  // namespace

Status DescriptorReader::Read(FileReader* file, uint32_t descriptorOffset, uint32_t resourceCount,
                              bool keepRefusedText) {
  Clear();
  Result<uint64_t> size = file->Size();
  if (!size.ok()) return size.status();
  uint64_t fileSize = size.value();
  if (descriptorOffset > fileSize) return Status::Corruption("the descriptor lies past the end");
  uint64_t length = fileSize - descriptorOffset;
  if (length > UINT32_MAX) return Status::Corruption("a descriptor past 4 GiB");
  read_ = true;
  // A text of millions of tiny nodes is refused before it is read whole.
  uint64_t ceiling = NodeCeiling(file, descriptorOffset);
  parsable_ = ceiling <= DescriptorNodeBudget(resourceCount, fileSize);
  if (!parsable_ && !keepRefusedText) return Status::Ok();
  try {
    text_.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    Clear();
    return Status::OutOfMemory();
  }
  file->SeekTo(descriptorOffset);
  text_.resize(file->Read(&text_[0], static_cast<size_t>(length)));
  return Status::Ok();
}

void DescriptorReader::ReadText(std::string text, uint32_t resourceCount) {
  Clear();
  read_ = true;
  XmlNodeCeiling ceiling;
  ceiling.Add(text.data(), text.size());
  parsable_ = ceiling.nodes() <= DescriptorNodeBudget(resourceCount, text.size());
  text_ = std::move(text);
}

const char* DescriptorReader::NextResourceName() {
  currentName();
  TakeName();
  return currentName_;
}

const char* DescriptorReader::currentName() {
  while (namesPending_ > 0) {
    --namesPending_;
    TakeName();
  }
  return currentName_;
}

void DescriptorReader::ReachNextEntry() {
  if (entries_ == nullptr) {
    if (!parsable_) return;
    XmlNodeAllowance allowance;
    allowance.base = kNodeAllowance;
    allowance.perChild = kNodesPerEntry;
    entries_.reset(new XmlChildReader(text_, "xml", allowance));
    // The walk starts on the first ResourceInfo entry.
    while ((onEntry_ = entries_->Next()) && !IsElement(entries_->child(), "ResourceInfo")) {
    }
  } else if (moveOn_) {
    onEntry_ = entries_->Next();
  }
  moveOn_ = false;
}

std::optional<size_t> DescriptorReader::NextEntryStart() {
  currentName();
  try {
    ReachNextEntry();
  } catch (const std::bad_alloc&) {
    onEntry_ = false;
    outOfMemory_ = true;
  }
  if (!onEntry_) return std::nullopt;
  return entries_->childStart();
}

// The name of the entry at hand; the walk then moves one child of the root
// on, whatever its kind, as it always has: a comment between two entries
// takes the place of a name.
void DescriptorReader::TakeName() {
  currentName_ = kNotAvailable;
  nameInText_.reset();
  currentTypeName_ = nullptr;
  entryStart_ = entryEnd_ = 0;
  try {
    ReachNextEntry();
    if (!onEntry_) {
      // Memory that ran out is no damage of the text: it is told apart.
      outOfMemory_ = outOfMemory_ || (entries_ != nullptr && entries_->outOfMemory());
      if (!outOfMemory_) namesMissing_ = true;
      return;
    }
    entryStart_ = entries_->childStart();
    entryEnd_ = entries_->childEnd();
    pugi::xml_node source = entries_->child().child("SourceDataDescription");
    std::string_view inPlace;
    if (source && entries_->TextInPlace(source, XmlSpace::kExact, &inPlace)) {
      // The name is read where it stands: the walk moves on only when the
      // next name is taken, so that it stays.
      currentName_ = inPlace.data();
      nameInText_ = TextSpan{entries_->InPlaceOffset(inPlace), inPlace.size()};
    } else if (source && entries_->ElementText(source, XmlSpace::kExact, &name_) &&
               name_.find('\0') == std::string::npos) {
      // A name that holds a zero byte cannot be used whole: it is none.
      currentName_ = name_.c_str();
    }
    pugi::xml_node type = entries_->child().child("TypeName");
    if (type && entries_->ElementText(type, XmlSpace::kExact, &typeName_)) {
      currentTypeName_ = typeName_.c_str();
    }
    moveOn_ = true;
  } catch (const std::bad_alloc&) {
    // The names that memory could not hold are none, and the walk is told.
    onEntry_ = false;
    outOfMemory_ = true;
    currentName_ = kNotAvailable;
    nameInText_.reset();
  }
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

bool DescriptorReader::Damaged() const {
  // Only a descriptor that was read can be damaged.
  if (!read_) return false;
  return namesMissing_ || !EndsWithRoot(descriptorText());
}

std::string DescriptorReader::TakeText() {
  entries_.reset();  // refers to the text
  std::string text = std::move(text_);
  Clear();
  return text;
}

void DescriptorReader::Clear() {
  entries_.reset();
  text_.clear();
  text_.shrink_to_fit();
  read_ = false;
  parsable_ = false;
  onEntry_ = false;
  moveOn_ = false;
  namesPending_ = 0;
  namesMissing_ = false;
  outOfMemory_ = false;
  name_.clear();
  currentName_ = nullptr;
  nameInText_.reset();
  typeName_.clear();
  currentTypeName_ = nullptr;
  entryStart_ = entryEnd_ = 0;
}

}  // namespace morvane
