/*
 * Prints a stream map as XML into pending_ and passes it to the file in pieces. StartRecord opens
 * a Resource element that AddValue and AddScript then fill; it stays open until the next
 * StartRecord, AddTypes or Finish closes it. Those calls report only a lack of memory, while a
 * failed write is kept for Finish, which has to come last.
 */
#include "resources/stream_map_writer.h"

#include <algorithm>
#include <new>

#include "xml/xml_build.h"

namespace morvane {

namespace {

// The printed text goes to the file in pieces of about this size.
constexpr size_t kPieceSize = 64 * 1024;

const char kRoot[] = "StreamMap";
const char kRecord[] = "Resource";

// The names a map holds are read back by a reader that condenses white
// space (stream_map.h): their blanks must survive it.
constexpr Blanks kMapBlanks = Blanks::kSafeFromCondensing;

}  // namespace

template <typename Append>
Status StreamMapWriter::Print(Append append) {
  size_t before = pending_.size();
  try {
    append(&pending_);
  } catch (const std::bad_alloc&) {
    // Drops the half-printed text. The smaller size is taken because pending_ may have been handed
    // over meanwhile: with 1000 bytes before and 200 now, resizing to 1000 would add 800 zero
    // bytes.
    pending_.resize(std::min(before, pending_.size()));
    return Status::OutOfMemory();
  }
  return Status::Ok();
}

void StreamMapWriter::HandOverWhenFull() {
  if (pending_.size() >= kPieceSize) HandOver(&pending_);
}

void StreamMapWriter::HandOver(std::string* out) {
  Status written = file_->Write(out->data(), out->size());
  // The first failure stays; later pieces are still tried and cleared, so the buffer does not grow
  // after an error.
  if (writeFailure_.ok()) writeFailure_ = written;
  out->clear();
}

// A value goes to the file in pieces as it is printed: a name of any
// length is never held a second time, escaped.
void StreamMapWriter::AppendValue(int depth, const char* element, const char* text,
                                  std::string* out) {
  AppendTextElementInPieces(depth, element, text, kMapBlanks, out, kPieceSize,
                            [this](std::string* piece) { HandOver(piece); });
}

void StreamMapWriter::StartMap(std::string* out) const {
  // started_ is set by the callers once their printing has succeeded, so that a rolled-back
  // declaration and root tag are printed again by the next call.
  if (started_) return;
  out->reserve(kPieceSize + kPieceSize / 4);
  out->append(kXmlDeclaration);
  AppendStartTag(0, kRoot, out);
}

Status StreamMapWriter::StartRecord(const char* typeName) {
  Status printed = Print([this, typeName](std::string* out) {
    StartMap(out);
    if (recordOpen_) AppendEndTag(1, kRecord, out);
    AppendStartTag(1, kRecord, out);
    AppendTextElement(2, "Type", typeName, kMapBlanks, out);
  });
  if (!printed.ok()) return printed;
  started_ = true;
  recordOpen_ = true;
  HandOverWhenFull();
  return Status::Ok();
}

Status StreamMapWriter::AddValue(const char* element, const char* text) {
  return Print([this, element, text](std::string* out) { AppendValue(2, element, text, out); });
}

Status StreamMapWriter::AddScript(const char* name, const char* path, const char* hash,
                                  const char* crc) {
  return Print([this, name, path, hash, crc](std::string* out) {
    AppendStartTag(2, "Script", out);
    AppendValue(3, "Name", name, out);
    AppendValue(3, "Path", path, out);
    // A null hash or crc leaves its element out.
    if (hash != nullptr) AppendTextElement(3, "Hash", hash, kMapBlanks, out);
    if (crc != nullptr) AppendTextElement(3, "Crc", crc, kMapBlanks, out);
    AppendEndTag(2, "Script", out);
  });
}

Status StreamMapWriter::AddTypes(const std::vector<const char*>& typeNames) {
  Status printed = Print([this, &typeNames](std::string* out) {
    StartMap(out);
    if (recordOpen_) AppendEndTag(1, kRecord, out);
    AppendStartTag(1, "Types", out);
    for (const char* name : typeNames) AppendTextElement(2, "Type", name, kMapBlanks, out);
    AppendEndTag(1, "Types", out);
  });
  if (!printed.ok()) return printed;
  started_ = true;
  // The record was closed above, so neither StartRecord nor Finish may close it again.
  recordOpen_ = false;
  return Status::Ok();
}

Status StreamMapWriter::Finish() {
  Status printed = Print([this](std::string* out) {
    // Without any record or Types element the root is written as one empty element.
    if (!started_) {
      out->append(kXmlDeclaration);
      AppendEmptyElement(0, kRoot, out);
      return;
    }
    if (recordOpen_) AppendEndTag(1, kRecord, out);
    AppendEndTag(0, kRoot, out);
  });
  HandOver(&pending_);
  pending_.shrink_to_fit();
  // Running out of memory here takes precedence over an earlier write failure.
  return printed.ok() ? writeFailure_ : printed;
}

}  // namespace morvane
