/*
 * Collects one entry per resource and prints them as XML in the order they were added. Types and
 * figures lie in one list, names apart from them: copied back to back into large blocks, or left
 * in a text that the builder keeps alive. ForEachEntry walks the lists in step to pair each entry
 * with its name, so an add must extend them together or not at all. PrintEntries gathers the text
 * in a string; WriteDescriptor adds declaration and root and hands the text to the file in pieces.
 */
#include "descriptor/descriptor_builder.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "descriptor/descriptor_figures.h"
#include "xml/xml_build.h"

namespace morvane {

namespace {

// The printed text goes to the file in pieces of this size.
constexpr size_t kPieceSize = 64 * 1024;
// The names are kept in blocks of this size; a longer name has one of its
// own.
constexpr size_t kNameBlock = 1024 * 1024;

// Prints one entry into `out`; with `handOver`, a name of any length goes
// to it in pieces as it is printed.
void PrintEntry(const char* typeName, const char* name, const uint32_t memory[4], std::string* out,
                const PieceSink* handOver = nullptr) {
  AppendStartTag(1, "ResourceInfo", out);
  AppendEmptyElement(2, "CustomDebugInfo", out);
  AppendTextElement(2, "TypeName", typeName, Blanks::kAsTheyAre, out);
  if (handOver != nullptr) {
    AppendTextElementInPieces(2, "SourceDataDescription", name, Blanks::kAsTheyAre, out, kPieceSize,
                              *handOver);
  } else {
    AppendTextElement(2, "SourceDataDescription", name, Blanks::kAsTheyAre, out);
  }
  for (int i = 0; i < 4; ++i) {
    char figure[16];
    // The largest figure, 4294967295, takes ten digits and a zero byte, so 16 bytes hold it.
    snprintf(figure, sizeof(figure), "%" PRIu32, memory[i]);
    AppendTextElement(2, kDescriptorFigureNames[i], figure, Blanks::kAsTheyAre, out,
                      "__type=\"int\"");
  }
  AppendEndTag(1, "ResourceInfo", out);
}

}  // namespace

Status DescriptorBuilder::AddResourceInfo(const char* typeName, const char* name,
                                          const uint32_t memory[4],
                                          std::shared_ptr<const std::string> nameKeeper) {
  if (nameKeeper != nullptr) {
    try {
      keptNames_.push_back({entries_.size(), name, std::move(nameKeeper)});
      entries_.push_back({typeName, {memory[0], memory[1], memory[2], memory[3]}});
    } catch (const std::bad_alloc&) {
      // The kept name goes in before its entry. If the entry then fails, the last kept name
      // carries the index entries_.size() and is taken out; if the kept name itself failed, the
      // last one has a smaller index and stays.
      if (!keptNames_.empty() && keptNames_.back().entry == entries_.size()) keptNames_.pop_back();
      return Status::OutOfMemory();
    }
    return Status::Ok();
  }
  size_t length = strlen(name) + 1;  // with its zero byte
  size_t blocksBefore = names_.size();
  size_t namesBefore = names_.empty() ? 0 : names_.back().size();
  try {
    // A block is never grown past its room: a name, however long, is held
    // once and never moved.
    if (names_.empty() || names_.back().capacity() - names_.back().size() < length) {
      names_.emplace_back();
      names_.back().reserve(std::max(kNameBlock, length));
    }
    names_.back().append(name, length);
    Entry entry = {typeName, {memory[0], memory[1], memory[2], memory[3]}};
    entries_.push_back(entry);
  } catch (const std::bad_alloc&) {
    // Drops a block begun for this name, then cuts the last older block back to its former length,
    // in case the name was appended before the entry failed.
    names_.resize(blocksBefore);
    if (!names_.empty()) names_.back().resize(namesBefore);
    return Status::OutOfMemory();
  }
  return Status::Ok();
}

template <typename Visit>
void DescriptorBuilder::ForEachEntry(Visit visit) const {
  size_t block = 0;
  size_t at = 0;
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Kept names come first because they have no bytes in the blocks; when all names are kept,
    // names_ is empty and must not be indexed.
    if (kept < keptNames_.size() && keptNames_[kept].entry == i) {
      visit(entries_[i], keptNames_[kept++].name);
      continue;
    }
    // A block is used up when `at` reaches its size. If block 0 holds only "ab" and its zero byte,
    // `at` is 3 after that name, so the next copied name is read from block 1 at 0.
    if (at >= names_[block].size()) {
      ++block;
      at = 0;
    }
    const char* name = names_[block].data() + at;
    visit(entries_[i], name);
    at += strlen(name) + 1;
  }
}

Status DescriptorBuilder::PrintEntries(std::string* text) const {
  try {
    ForEachEntry([text](const Entry& entry, const char* name) {
      PrintEntry(entry.typeName, name, entry.memory, text);
    });
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory();
  }
  return Status::Ok();
}

Status DescriptorBuilder::WriteDescriptor(FileWriter* file) const {
  Status written = file->Write(kXmlDeclaration.data(), kXmlDeclaration.size());
  if (entries_.empty()) {
    if (written.ok()) written = file->Write("<xml />\n", 8);
    return written.ok() ? file->Flush() : written;
  }
  if (written.ok()) written = file->Write("<xml>\n", 6);
  std::string piece;
  const PieceSink handOver = [file, &written](std::string* out) {
    // The first failure stays in `written`; later pieces are not written but still cleared, so the
    // text does not pile up while the walk runs to its end.
    if (written.ok()) written = file->Write(out->data(), out->size());
    out->clear();
  };
  try {
    piece.reserve(kPieceSize + 4096);
    ForEachEntry([&piece, &handOver](const Entry& entry, const char* name) {
      PrintEntry(entry.typeName, name, entry.memory, &piece, &handOver);
      if (piece.size() >= kPieceSize) handOver(&piece);
    });
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory();
  }
  if (written.ok()) written = file->Write(piece.data(), piece.size());
  if (written.ok()) written = file->Write("</xml>\n", 7);
  return written.ok() ? file->Flush() : written;
}

void DescriptorBuilder::Clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  names_.clear();
  names_.shrink_to_fit();
  // Gives up the builder's share in each keeper, which frees a text that nobody else holds.
  keptNames_.clear();
  keptNames_.shrink_to_fit();
}

}  // namespace morvane
