#include "archive/chunk_reader.h"

#include <cstring>

#include "archive/byte_order.h"
#include "archive/chunk_format.h"

namespace morvane {

namespace {

bool ReadExact(FILE* file, void* destination, size_t size) {
  return size == 0 || fread(destination, 1, size, file) == size;
}

}  // namespace

ChunkReader::ChunkReader(FILE* file) : ChunkStream(file) {}

ChunkReader::~ChunkReader() {
  if (inflateReady_) inflateEnd(&zlib_);
}

bool ChunkReader::Init() {
  uint8_t header[kStreamHeaderSize];
  if (!ReadExact(file_, header, sizeof(header))) return false;
  blockSize_ = LoadU32(header);
  // The block size sizes both buffers; a damaged one must not drive them.
  if (blockSize_ > kMaxReaderBlockSize) return false;
  cursor_ = blockSize_;
  available_ = blockSize_;
  firstChunkOffset_ = ftello(file_);
  if (firstChunkOffset_ < 0) return false;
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
  cursor_ = blockSize_;
  available_ = blockSize_;
  position_ = 0;
  fseeko(file_, firstChunkOffset_, SEEK_SET);
}

// Reads the next chunk header (and the record of a deflated chunk). Chunks
// that claim more than one block are refused before a byte of their data is
// read, since both buffers hold one block.
ChunkReader::LoadResult ChunkReader::ReadChunkHeader(ChunkInfo* chunk) {
  uint8_t header[kChunkHeaderSize];
  if (!ReadExact(file_, header, sizeof(header))) return kError;
  uint32_t size = LoadU32(header);
  if (size == 0) return kEnd;
  chunk->deflated = header[4] != 0;
  if (!chunk->deflated) {
    chunk->storedSize = size;
    chunk->plainSize = size;
    if (size > blockSize_) {
      printf("Error: Target buffer too small!\n");
      return kError;
    }
    return kLoaded;
  }
  uint8_t record[kCompressedRecordSize];
  if (!ReadExact(file_, record, sizeof(record))) return kError;
  chunk->plainSize = LoadU32(record);
  chunk->storedSize = LoadU32(record + 16);
  bool fits = true;
  if (chunk->storedSize > blockSize_) {
    printf("Error: Source buffer too small!\n");
    fits = false;
  }
  if (chunk->plainSize > blockSize_) {
    printf("Error: Target buffer too small!\n");
    fits = false;
  }
  return fits ? kLoaded : kError;
}

// Reads (and inflates) the data of the chunk whose header was just read.
bool ChunkReader::LoadChunkData(const ChunkInfo& chunk) {
  if (!chunk.deflated) return ReadExact(file_, data_.data(), chunk.storedSize);
  if (!ReadExact(file_, compressed_.data(), chunk.storedSize)) return false;
  inflateReset(&zlib_);
  zlib_.next_in = compressed_.data();
  zlib_.avail_in = chunk.storedSize;
  zlib_.next_out = data_.data();
  zlib_.avail_out = chunk.plainSize;
  // The chunk must be one whole zlib stream that yields exactly the size its
  // record claims; anything else would hand out stale buffer bytes.
  if (inflate(&zlib_, Z_NO_FLUSH) != Z_STREAM_END || zlib_.avail_out != 0) {
    printf("Error: Stream not fully decompressed!\n");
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

bool ChunkReader::Skip(uint32_t size) {
  if (available_ == 0) return true;
  // Whole chunks inside the skipped range are sought over without reading
  // or inflating them; only the chunk the new position falls into is loaded.
  uint64_t cursor = static_cast<uint64_t>(cursor_) + size;
  position_ += size;
  while (cursor >= available_) {
    cursor -= available_;
    ChunkInfo chunk;
    if (ReadChunkHeader(&chunk) != kLoaded) {
      available_ = 0;
      return false;
    }
    available_ = chunk.plainSize;
    bool passed = cursor >= available_;
    if (passed ? fseeko(file_, chunk.storedSize, SEEK_CUR) != 0 : !LoadChunkData(chunk)) {
      available_ = 0;
      return false;
    }
  }
  cursor_ = static_cast<uint32_t>(cursor);
  return true;
}

std::unique_ptr<ChunkReader> ReadBlockTable(FILE* file, uint32_t blockTableOffset) {
  uint8_t magic[4];
  if (fseeko(file, blockTableOffset, SEEK_SET) != 0 || !ReadExact(file, magic, 4) ||
      LoadU32(magic) != kBlockTableMagic) {
    return nullptr;
  }
  std::unique_ptr<ChunkReader> reader(new (std::nothrow) ChunkReader(file));
  if (!reader || !reader->Init()) return nullptr;
  return reader;
}

}  // namespace morvane
