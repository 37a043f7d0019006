// The new payload of a changed resource as a list of pieces, in payload
// order: ranges of the old data stream (copied through the splicer, as
// stored chunks where they cover them), bytes made for it (a head), and
// files (copied through the copy buffer). Its size is known before any of
// it is written, so the entry header can go first.
#ifndef MORVANE_UPDATE_PAYLOAD_PLAN_H_
#define MORVANE_UPDATE_PAYLOAD_PLAN_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvane {

struct PayloadPiece {
  enum class Source { kArchive, kBytes, kFile };
  Source source = Source::kBytes;
  uint64_t begin = 0, end = 0;  // kArchive: positions in the old data stream
  std::string bytes;            // kBytes
  const char* file = nullptr;   // kFile, of `fileSize` bytes
  uint64_t fileSize = 0;

  uint64_t size() const {
    return source == Source::kArchive ? end - begin
           : source == Source::kBytes ? bytes.size()
                                      : fileSize;
  }
};

class PayloadPlan {
 public:
  // Appends a range of the old data stream; one that continues the range
  // in front of it joins it, an empty one is none.
  void Archive(uint64_t begin, uint64_t end) {
    if (begin >= end) return;
    if (!pieces_.empty() && pieces_.back().source == PayloadPiece::Source::kArchive &&
        pieces_.back().end == begin) {
      pieces_.back().end = end;
    } else {
      PayloadPiece piece;
      piece.source = PayloadPiece::Source::kArchive;
      piece.begin = begin;
      piece.end = end;
      pieces_.push_back(std::move(piece));
    }
    size_ += end - begin;
  }
  void Bytes(std::string bytes) {
    size_ += bytes.size();
    PayloadPiece piece;
    piece.bytes = std::move(bytes);
    pieces_.push_back(std::move(piece));
  }
  void File(const char* path, uint64_t size) {
    PayloadPiece piece;
    piece.source = PayloadPiece::Source::kFile;
    piece.file = path;
    piece.fileSize = size;
    pieces_.push_back(std::move(piece));
    size_ += size;
  }

  uint64_t size() const { return size_; }
  const std::vector<PayloadPiece>& pieces() const { return pieces_; }

 private:
  std::vector<PayloadPiece> pieces_;
  uint64_t size_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_UPDATE_PAYLOAD_PLAN_H_
