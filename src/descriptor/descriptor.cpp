#include "descriptor/descriptor.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "descriptor/xml_build.h"

namespace morvane {

const char kNotAvailable[] = "not available";

namespace {

const char* const kMemoryFigureNames[4] = {"SlotRamRequired", "SlotVramRequired",
                                           "OtherRamRequired", "OtherVramRequired"};

}  // namespace

bool ResourceDescriptor::ReadDescriptor(File* file, uint32_t descriptorOffset) {
  Clear();
  descriptor_.reset(new (std::nothrow) TiXmlDocument());
  if (!descriptor_) return false;
  int64_t fileSize = file->Size();
  if (fileSize < 0 || descriptorOffset > fileSize) return false;
  int64_t length = fileSize - descriptorOffset;
  if (length > UINT32_MAX) return false;
  descriptorText_.resize(static_cast<size_t>(length));
  if (!file->Seek(descriptorOffset, SEEK_SET)) return false;
  descriptorText_.resize(file->Read(&descriptorText_[0], descriptorText_.size()));
  parsePending_ = true;
  return true;
}

void ResourceDescriptor::Parse() const {
  if (!parsePending_) return;
  parsePending_ = false;
  descriptor_->Parse(descriptorText_.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  TiXmlElement* root = descriptor_->FirstChildElement("xml");
  descriptorCursor_ = root != nullptr ? root->FirstChildElement("ResourceInfo") : nullptr;
}

bool ResourceDescriptor::CreateDescriptor() {
  Clear();
  descriptor_.reset(new (std::nothrow) TiXmlDocument());
  if (!descriptor_) return false;
  TiXmlDeclaration* declaration = new (std::nothrow) TiXmlDeclaration("1.0", "utf-8", "yes");
  if (declaration == nullptr || descriptor_->LinkEndChild(declaration) == nullptr) return false;
  TiXmlElement* root = new (std::nothrow) TiXmlElement("xml");
  if (root == nullptr || descriptor_->LinkEndChild(root) == nullptr) return false;
  descriptorCursor_ = root;
  return true;
}

bool ResourceDescriptor::AddResourceInfo(const char* typeName, const char* name,
                                         const uint32_t memory[4]) {
  if (descriptorCursor_ == nullptr) return false;
  TiXmlElement* entry = new (std::nothrow) TiXmlElement("ResourceInfo");
  if (entry == nullptr || descriptorCursor_->LinkEndChild(entry) == nullptr) return false;
  if (AddCustomDebugInfo(entry) == nullptr || AddTextElement(entry, "TypeName", typeName) == nullptr ||
      AddTextElement(entry, "SourceDataDescription", name) == nullptr) {
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    char figure[16];
    snprintf(figure, sizeof(figure), "%" PRIu32, memory[i]);
    if (AddIntElement(entry, kMemoryFigureNames[i], figure) == nullptr) return false;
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
  Parse();
  currentName_ = kNotAvailable;
  if (descriptorCursor_ == nullptr) return currentName_;
  const TiXmlElement* source = descriptorCursor_->FirstChildElement("SourceDataDescription");
  const char* text = source != nullptr ? ElementText(source) : nullptr;
  if (text != nullptr) currentName_ = text;
  descriptorCursor_ = descriptorCursor_->NextSibling();
  return currentName_;
}

bool ResourceDescriptor::WriteDescriptor(File* file) const {
  return descriptor_ != nullptr && descriptor_->SaveFile(file->get());
}

void ResourceDescriptor::Clear() {
  namesPending_ = 0;
  parsePending_ = false;
  currentName_ = nullptr;
  descriptorCursor_ = nullptr;
  descriptor_.reset();
  descriptorText_.clear();
  descriptorText_.shrink_to_fit();
}

}  // namespace morvane
