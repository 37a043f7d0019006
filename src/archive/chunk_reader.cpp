#include "archive/chunk_reader.h"

#include <cstring>

#include "archive/byte_order.h"
#include "archive/chunk_decoder.h"
#include "archive/chunk_format.h"

namespace morvane {

ChunkReader::ChunkReader(const RandomAccessFile* file, uint64_t offset, Reporter& reporter)
    : reporter_(reporter), file_(file), offset_(offset) {}

ChunkReader::~ChunkReader() {
  if (inflateReady_) inflateEnd(&zlib_);
}

bool ChunkReader::Init() {
  uint8_t header[kStreamHeaderSize];
  if (!ReadExact(header, sizeof(header))) return false;
  blockSize_ = LoadU32(header);
  // The block size sizes both buffers; a damaged one must not drive them.
  if (blockSize_ > kMaxReaderBlockSize) return false;
  cursor_ = blockSize_;
  available_ = blockSize_;
  firstChunkOffset_ = offset_;
  compressed_.resize(blockSize_);
  data_.resize(blockSize_);
  memset(&zlib_, 0, sizeof(zlib_));
  inflateReady_ = inflateInit(&zlib_) == Z_OK;
  return inflateReady_;
}

// As after Init: cursor and available both at the block size, so the next
// Read or Skip loads the first chunk. Moving the cursor alone would leave it
// behind a shorter current chunk, and Read would copy from past its end.
void ChunkReader::Rewind() {
  bool readAhead = prefetcher_ != nullptr;
  prefetcher_.reset();
  fetched_ = nullptr;
  cursor_ = blockSize_;
  available_ = blockSize_;
  position_ = 0;
  offset_ = firstChunkOffset_;
  if (readAhead) StartReadAhead();
}

// Reads the next chunk header (and the record of a deflated chunk). Chunks
// that claim more than one block are refused before a byte of their data is
// read, since both buffers hold one block.
ChunkReader::LoadResult ChunkReader::ReadChunkHeader(ChunkInfo* chunk) {
  if (prefetcher_) {
    fetched_ = prefetcher_->Next();
    if (fetched_->kind == ChunkPrefetcher::Chunk::kEnd) return kEnd;
    ReportChunkFaults(reporter_, fetched_->faults);
    if (fetched_->kind == ChunkPrefetcher::Chunk::kBroken) return kError;
    *chunk = fetched_->info;
    return kLoaded;
  }
  uint8_t header[kChunkHeaderSize];
  if (!ReadExact(header, sizeof(header))) return kError;
  if (!DecodeChunkHeader(header, chunk)) return kEnd;
  if (chunk->deflated) {
    uint8_t record[kCompressedRecordSize];
    if (!ReadExact(record, sizeof(record))) return kError;
    DecodeChunkRecord(record, chunk);
  }
  unsigned faults = ChunkFaults(*chunk, blockSize_);
  ReportChunkFaults(reporter_, faults);
  return faults == 0 ? kLoaded : kError;
}

// Reads (and inflates) the data of the chunk whose header was just read.
bool ChunkReader::LoadChunkData(const ChunkInfo& chunk) {
  bool loaded;
  bool inflated = true;
  if (prefetcher_) {
    loaded = !fetched_->dataMissing;
    inflated = !fetched_->inflateFailed;
    if (loaded && inflated) data_.swap(fetched_->plain);
  } else if (!chunk.deflated) {
    loaded = ReadExact(data_.data(), chunk.storedSize);
  } else {
    loaded = ReadExact(compressed_.data(), chunk.storedSize);
    inflated = !loaded || InflateChunk(&zlib_, compressed_.data(), chunk.storedSize, data_.data(),
                                       chunk.plainSize);
  }
  if (!loaded) return false;
  if (!inflated) reporter_.LeftOut("Error: Stream not fully decompressed!\n");
  return inflated;
}

// Passes over the data of the chunk whose header was just read.
bool ChunkReader::PassChunkData(const ChunkInfo& chunk) {
  if (!prefetcher_) offset_ += chunk.storedSize;
  return true;
}

bool ChunkReader::ReadExact(void* destination, size_t size) {
  if (size == 0) return true;
  size_t read = file_->ReadAt(offset_, destination, size);
  offset_ += read;
  return read == size;
}

bool ChunkReader::StartReadAhead() {
  // Only a reader that has not loaded a chunk yet hands over its reading.
  if (prefetcher_ || available_ != blockSize_ || cursor_ != blockSize_ || blockSize_ == 0 ||
      blockSize_ > kMaxReadAheadBlockSize) {
    return false;
  }
  prefetcher_.reset(new (std::nothrow) ChunkPrefetcher(file_, firstChunkOffset_, blockSize_));
  if (!prefetcher_ || !prefetcher_->Start()) {
    prefetcher_.reset();
    return false;
  }
  return true;
}

ChunkReader::LoadResult ChunkReader::LoadNextChunk() {
  ChunkInfo chunk;
  LoadResult result = ReadChunkHeader(&chunk);
  if (result != kLoaded) return result;
  available_ = chunk.plainSize;
  cursor_ = 0;
  return LoadChunkData(chunk) ? kLoaded : kError;
}

bool ChunkReader::Read(void* destination, uint32_t size, uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (available_ == 0) return true;
  uint8_t* out = static_cast<uint8_t*>(destination);
  uint32_t wanted = size;
  do {
    uint32_t n = available_ - cursor_;
    if (n > wanted) n = wanted;
    if (n > 0) {
      memcpy(out, data_.data() + cursor_, n);
      cursor_ += n;
      position_ += n;
      out += n;
      wanted -= n;
      if (count != nullptr) *count += n;
    }
    if (cursor_ >= available_) {
      LoadResult result = LoadNextChunk();
      if (result != kLoaded) {
        available_ = 0;
        return result == kEnd;
      }
    }
  } while (wanted > 0);
  return true;
}

// The stream ended, or its next chunk failed, `unpassed` bytes short of
// the skip's end: those bytes were never passed, so the position does not
// count them and shows how far the stream really reached.
bool ChunkReader::EndSkip(uint64_t unpassed) {
  available_ = 0;
  position_ -= static_cast<uint32_t>(unpassed);
  return false;
}

bool ChunkReader::Skip(uint32_t size) {
  if (available_ == 0) return true;
  // Whole chunks inside the skipped range are sought over without reading
  // or inflating them; only the chunk the new position falls into is loaded.
  uint64_t cursor = static_cast<uint64_t>(cursor_) + size;
  position_ += size;
  while (cursor >= available_) {
    cursor -= available_;
    ChunkInfo chunk;
    if (ReadChunkHeader(&chunk) != kLoaded) return EndSkip(cursor);
    available_ = chunk.plainSize;
    bool passed = cursor >= available_;
    if (passed ? !PassChunkData(chunk) : !LoadChunkData(chunk)) return EndSkip(cursor);
  }
  cursor_ = static_cast<uint32_t>(cursor);
  return true;
}

std::unique_ptr<ChunkReader> ReadBlockTable(const RandomAccessFile* file, uint32_t blockTableOffset,
                                            Reporter& reporter) {
  uint8_t magic[4];
  if (file->ReadAt(blockTableOffset, magic, sizeof(magic)) != sizeof(magic) ||
      LoadU32(magic) != kBlockTableMagic) {
    return nullptr;
  }
  std::unique_ptr<ChunkReader> reader(
      new (std::nothrow) ChunkReader(file, blockTableOffset + sizeof(magic), reporter));
  if (!reader || !reader->Init()) return nullptr;
  return reader;
}

}  // namespace morvane
