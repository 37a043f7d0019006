/*
 * Collects the entries of a new descriptor in a compact form and turns them into XML text only
 * when asked. Fixed-size figures and type pointers lie in one vector, the names end to end in one
 * string, and the two are matched by order alone. AddResourceInfo must therefore extend both or
 * neither, and the printing methods walk them in step.
 */
#include "descriptor/descriptor_builder.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "xml/xml_build.h"

namespace morvane {

namespace {

const char* const kMemoryFigureNames[4] = {"SlotRamRequired", "SlotVramRequired",
                                           "OtherRamRequired", "OtherVramRequired"};

// The printed text goes to the file in pieces of this size.
constexpr size_t kPieceSize = 64 * 1024;

void PrintEntry(const char* typeName, const char* name, const uint32_t memory[4],
                std::string* out) {
  AppendStartTag(1, "ResourceInfo", out);
  AppendEmptyElement(2, "CustomDebugInfo", out);
  AppendTextElement(2, "TypeName", typeName, Blanks::kAsTheyAre, out);
  AppendTextElement(2, "SourceDataDescription", name, Blanks::kAsTheyAre, out);
  for (int i = 0; i < 4; ++i) {
    // The largest figure, 4294967295, takes ten digits and a zero byte, so it fits.
    char figure[16];
    snprintf(figure, sizeof(figure), "%" PRIu32, memory[i]);
    AppendTextElement(2, kMemoryFigureNames[i], figure, Blanks::kAsTheyAre, out, "__type=\"int\"");
  }
  AppendEndTag(1, "ResourceInfo", out);
}

}  // namespace

bool DescriptorBuilder::AddResourceInfo(const char* typeName, const char* name,
                                        const uint32_t memory[4]) {
  size_t namesBefore = names_.size();
  try {
    names_.append(name).push_back('\0');
    Entry entry = {typeName, {memory[0], memory[1], memory[2], memory[3]}};
    entries_.push_back(entry);
  } catch (const std::bad_alloc&) {
    // When the vector cannot grow, the name just appended is cut off again; otherwise every later
    // entry would print its predecessor's name.
    names_.resize(namesBefore);
    return false;
  }
  return true;
}

bool DescriptorBuilder::PrintEntries(std::string* text) const {
  try {
    const char* name = names_.data();
    for (const Entry& entry : entries_) {
      PrintEntry(entry.typeName, name, entry.memory, text);
      // Steps over the name and its zero byte: from "ab" the next name starts three bytes on.
      name += strlen(name) + 1;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool DescriptorBuilder::WriteDescriptor(File* file) const {
  bool written = file->Write(kXmlDeclaration.data(), kXmlDeclaration.size());
  if (entries_.empty()) return written && file->Write("<xml />\n", 8) && file->Flush();
  written = written && file->Write("<xml>\n", 6);
  std::string piece;
  try {
    // A piece is written only after the entry that fills it, so it can run past kPieceSize by that
    // entry.
    piece.reserve(kPieceSize + 4096);
    const char* name = names_.data();
    for (const Entry& entry : entries_) {
      PrintEntry(entry.typeName, name, entry.memory, &piece);
      name += strlen(name) + 1;
      if (piece.size() >= kPieceSize) {
        written = written && file->Write(piece.data(), piece.size());
        piece.clear();
      }
    }
  } catch (const std::bad_alloc&) {
    // Earlier pieces may already be in the file by now.
    return false;
  }
  written = written && file->Write(piece.data(), piece.size()) && file->Write("</xml>\n", 7);
  return written && file->Flush();
}

void DescriptorBuilder::Clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  names_.clear();
  names_.shrink_to_fit();
}

}  // namespace morvane
