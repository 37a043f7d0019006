#include "descriptor/descriptor_builder.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "xml/xml_build.h"

namespace morvane {

namespace {

const char* const kMemoryFigureNames[4] = {"SlotRamRequired", "SlotVramRequired",
                                           "OtherRamRequired", "OtherVramRequired"};

}  // namespace

// The descriptor is kept as printed text: its entries are never read back,
// and a document of many thousand entries would cost several times its
// text in memory.
bool DescriptorBuilder::AddResourceInfo(const char* typeName, const char* name,
                                        const uint32_t memory[4]) {
  size_t before = entries_.size();
  try {
    AppendStartTag(1, "ResourceInfo", &entries_);
    AppendEmptyElement(2, "CustomDebugInfo", &entries_);
    AppendTextElement(2, "TypeName", typeName, Blanks::kAsTheyAre, &entries_);
    AppendTextElement(2, "SourceDataDescription", name, Blanks::kAsTheyAre, &entries_);
    for (int i = 0; i < 4; ++i) {
      char figure[16];
      snprintf(figure, sizeof(figure), "%" PRIu32, memory[i]);
      AppendTextElement(2, kMemoryFigureNames[i], figure, Blanks::kAsTheyAre, &entries_,
                        "__type=\"int\"");
    }
    AppendEndTag(1, "ResourceInfo", &entries_);
  } catch (const std::bad_alloc&) {
    entries_.resize(before);
    return false;
  }
  return true;
}

bool DescriptorBuilder::WriteDescriptor(File* file) const {
  bool written = file->Write(kXmlDeclaration.data(), kXmlDeclaration.size());
  if (entries_.empty()) {
    written = written && file->Write("<xml />\n", 8);
  } else {
    written = written && file->Write("<xml>\n", 6) &&
              file->Write(entries_.data(), entries_.size()) && file->Write("</xml>\n", 7);
  }
  return written && file->Flush();
}

void DescriptorBuilder::Clear() {
  entries_.clear();
  entries_.shrink_to_fit();
}

}  // namespace morvane
