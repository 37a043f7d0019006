#include "archive/chunk_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "archive/byte_order.h"
#include "archive/chunk_decoder.h"
#include "archive/chunk_format.h"

namespace morvane {

namespace {

Status CutShort() { return Status::Corruption("the archive ends inside a chunk"); }

// What one read of a window takes: some sixteen chunks of the usual size.
constexpr size_t kWindowSize = 256 * 1024;

}  // namespace

ChunkReader::ChunkReader(const RandomAccessFile* file, uint64_t offset, FaultListener* faults)
    : faults_(faults), file_(file), offset_(offset) {}

ChunkReader::~ChunkReader() = default;

Result<std::unique_ptr<ChunkReader>> ChunkReader::Open(const RandomAccessFile* file,
                                                       uint64_t blockTableOffset,
                                                       FaultListener* faults) {
  uint8_t magic[4];
  if (file->ReadAt(blockTableOffset, magic, sizeof(magic)) != sizeof(magic) ||
      LoadU32(magic) != kBlockTableMagic) {
    return Status::Corruption("no block table");
  }
  std::unique_ptr<ChunkReader> reader(
      new (std::nothrow) ChunkReader(file, blockTableOffset + sizeof(magic), faults));
  if (!reader) return Status::OutOfMemory();
  Status status = reader->Init();
  if (!status.ok()) return status;
  return reader;
}

Status ChunkReader::Init() {
  uint8_t header[kStreamHeaderSize];
  if (!ReadExact(header, sizeof(header)).ok()) return Status::Corruption("no stream header");
  blockSize_ = LoadU32(header);
  // The block size sizes both buffers; a damaged one must not drive them.
  if (blockSize_ > kMaxReaderBlockSize) return Status::Corruption("a block size beyond reason");
  cursor_ = blockSize_;
  available_ = blockSize_;
  compressed_.resize(blockSize_);
  data_.resize(blockSize_);
  return inflater_.Init();
}

// Reads the next chunk header (and the record of a deflated chunk). Chunks
// that claim more than one block are refused before a byte of their data is
// read, since both buffers hold one block.
ChunkReader::LoadResult ChunkReader::ReadChunkHeader(ChunkInfo* chunk) {
  if (prefetcher_) {
    fetched_ = prefetcher_->Next();
    if (fetched_->kind == ChunkPrefetcher::Chunk::kEnd) return kEnd;
    if (fetched_->faults != 0) {
      TellChunkFaults(fetched_->faults, faults_);
      return Broken(ChunkFaultsStatus(fetched_->faults), /*tell=*/false);
    }
    if (fetched_->kind == ChunkPrefetcher::Chunk::kBroken) return Broken(CutShort(), false);
    *chunk = fetched_->info;
    chunkOffset_ = fetched_->offset;
    RecordChunk(*chunk);
    return kLoaded;
  }
  chunkOffset_ = offset_;
  ChunkHead head;
  if (window_) {
    size_t available = 0;
    const uint8_t* bytes = window_->View(offset_, kChunkHeadSize, &available);
    head = DecodeChunkHead(bytes, available, &offset_, chunk);
  } else {
    head = ReadChunkHead(file_, &offset_, chunk);
  }
  if (head == ChunkHead::kCutShort) return Broken(CutShort(), false);
  if (head == ChunkHead::kEnd) return kEnd;
  unsigned faults = ChunkFaults(*chunk, blockSize_);
  if (faults == 0) {
    RecordChunk(*chunk);
    return kLoaded;
  }
  TellChunkFaults(faults, faults_);
  return Broken(ChunkFaultsStatus(faults), /*tell=*/false);
}

void ChunkReader::RecordChunk(const ChunkInfo& chunk) {
  if (spans_ != nullptr)
    spans_->push_back(ChunkSpan{recordedEnd_, chunk.plainSize, chunk.deflated, chunkOffset_});
  recordedEnd_ += chunk.plainSize;
}

// Reads (and inflates) the data of the chunk whose header was just read.
Status ChunkReader::LoadChunkData(const ChunkInfo& chunk) {
  bool loaded;
  bool inflated = true;
  if (prefetcher_) {
    prefetcher_->AwaitData();
    loaded = !fetched_->dataMissing;
    inflated = !fetched_->inflateFailed;
    if (loaded && inflated) data_.swap(fetched_->plain);
  } else if (window_) {
    const uint8_t* stored = ViewExact(chunk.storedSize);
    loaded = stored != nullptr;
    if (loaded && !chunk.deflated) {
      if (chunk.storedSize > 0) memcpy(data_.data(), stored, chunk.storedSize);
    } else if (loaded) {
      inflated = inflater_.Inflate(stored, chunk.storedSize, data_.data(), chunk.plainSize).ok();
    }
  } else if (!chunk.deflated) {
    loaded = ReadExact(data_.data(), chunk.storedSize).ok();
  } else {
    loaded = ReadExact(compressed_.data(), chunk.storedSize).ok();
    inflated =
        !loaded ||
        inflater_.Inflate(compressed_.data(), chunk.storedSize, data_.data(), chunk.plainSize).ok();
  }
  if (loaded && inflated) return Status::Ok();
  Broken(loaded ? InflateFailure() : CutShort(), /*tell=*/loaded);
  return status_;
}

ChunkReader::LoadResult ChunkReader::Broken(Status status, bool tell) {
  if (tell) faults_->Failed(status);
  status_ = std::move(status);
  return kError;
}

// Passes over the data of the chunk whose header was just read.
void ChunkReader::PassChunkData(const ChunkInfo& chunk) {
  if (prefetcher_) {
    prefetcher_->Pass();
  } else {
    offset_ += chunk.storedSize;
  }
}

Status ChunkReader::ReadExact(void* destination, size_t size) {
  if (size == 0) return Status::Ok();
  size_t read = file_->ReadAt(offset_, destination, size);
  offset_ += read;
  return read == size ? Status::Ok() : CutShort();
}

const uint8_t* ChunkReader::ViewExact(uint32_t size) {
  size_t available = 0;
  const uint8_t* bytes = window_->View(offset_, size, &available);
  offset_ += available;
  return available == size ? bytes : nullptr;
}

Status ChunkReader::StartReadAhead(unsigned threads) {
  // Only a reader that has not loaded a chunk yet hands over its reading.
  if (prefetcher_ || window_ || available_ != blockSize_ || cursor_ != blockSize_ ||
      position_ != 0) {
    return Status::Invalid("a chunk has been loaded");
  }
  if (blockSize_ == 0 || blockSize_ > kMaxReadAheadBlockSize) {
    return Status::Invalid("blocks of this size are read in place");
  }
  if (threads <= 1) {
    // Many chunks to one read: a chunk and its head always fit beside the
    // next chunk's head.
    size_t capacity = std::max<size_t>(kWindowSize, 2 * (size_t{blockSize_} + kChunkHeadSize));
    window_.reset(new (std::nothrow) ReadWindow(file_, capacity));
    Status ready = window_ ? window_->Init() : Status::OutOfMemory();
    if (!ready.ok()) window_.reset();
    return ready;
  }
  prefetcher_.reset(new (std::nothrow) ChunkPrefetcher(file_, offset_, blockSize_, threads));
  Status started = prefetcher_ ? prefetcher_->Start() : Status::OutOfMemory();
  if (!started.ok()) prefetcher_.reset();
  return started;
}

Status ChunkReader::StartAt(const ChunkSpan& span) {
  if (prefetcher_ || window_) return Status::Invalid("chunks are being read ahead");
  if (position_ != 0 || chunkOffset_ != 0) return Status::Invalid("a chunk has been read");
  offset_ = span.fileOffset;
  position_ = span.position;
  recordedEnd_ = span.position;
  return Status::Ok();
}

ChunkReader::LoadResult ChunkReader::LoadNextChunk() {
  ChunkInfo chunk;
  LoadResult result = ReadChunkHeader(&chunk);
  if (result != kLoaded) return result;
  available_ = chunk.plainSize;
  cursor_ = 0;
  return LoadChunkData(chunk).ok() ? kLoaded : kError;
}

uint32_t ChunkReader::Read(void* destination, uint32_t size) {
  uint32_t count = 0;
  if (available_ == 0) return count;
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
      count += n;
    }
    if (cursor_ >= available_ && LoadNextChunk() != kLoaded) {
      available_ = 0;
      return count;
    }
  } while (wanted > 0);
  return count;
}

// The stream ended, or its next chunk failed, `unpassed` bytes short of
// the skip's end: those bytes were never passed, so the position does not
// count them and shows how far the stream really reached.
void ChunkReader::EndSkip(uint64_t unpassed) {
  available_ = 0;
  position_ -= unpassed;
}

void ChunkReader::Skip(uint64_t size) {
  if (available_ == 0) return;
  // Whole chunks inside the skipped range are sought over without reading
  // or inflating them; only the chunk the new position falls into is loaded.
  uint64_t cursor = cursor_ + size;
  position_ += size;
  while (cursor >= available_) {
    cursor -= available_;
    ChunkInfo chunk;
    if (ReadChunkHeader(&chunk) != kLoaded) return EndSkip(cursor);
    available_ = chunk.plainSize;
    if (cursor >= available_) {
      PassChunkData(chunk);
    } else if (!LoadChunkData(chunk).ok()) {
      return EndSkip(cursor);
    }
  }
  cursor_ = static_cast<uint32_t>(cursor);
}

Status ChunkReader::ReadRawChunk(RawChunk* chunk) {
  if (prefetcher_ || window_) return Status::Invalid("chunks are being read ahead");
  if (available_ == 0) return Status::Invalid("the stream has ended");
  if (cursor_ == available_) return ReadNextRawChunk(chunk);
  if (cursor_ != 0) return Status::Invalid("inside a chunk");
  // The chunk Read or Skip has loaded, whose bytes are all still to come:
  // its stored bytes are read again from the file.
  std::vector<uint8_t> bytes(offset_ - chunkOffset_);
  if (file_->ReadAt(chunkOffset_, bytes.data(), bytes.size()) != bytes.size()) {
    available_ = 0;
    return status_ = CutShort();
  }
  chunk->info = ChunkInfo();
  // Read or Skip loaded it, so its header is one of a chunk with data.
  if (!DecodeChunkHeader(bytes.data(), &chunk->info)) return Status::Invalid("the end marker");
  if (chunk->info.deflated) DecodeChunkRecord(bytes.data() + kChunkHeaderSize, &chunk->info);
  chunk->bytes = std::move(bytes);
  chunk->position = position_;
  chunk->fileOffset = chunkOffset_;
  cursor_ = available_;
  position_ += available_;
  return Status::Ok();
}

// Reads the chunk at the reading position as it is stored.
Status ChunkReader::ReadNextRawChunk(RawChunk* chunk) {
  chunk->fileOffset = offset_;
  chunk->position = position_;
  chunk->info = ChunkInfo();
  std::vector<uint8_t>& bytes = chunk->bytes;
  bytes.assign(kChunkHeaderSize, 0);
  available_ = 0;  // until the chunk is whole
  if (!ReadExact(bytes.data(), kChunkHeaderSize).ok()) return status_ = CutShort();
  if (!DecodeChunkHeader(bytes.data(), &chunk->info)) {
    // The end marker, whatever its second field says: a chunk of no bytes.
    chunk->info = ChunkInfo();
    return Status::Ok();
  }
  if (chunk->info.deflated) {
    bytes.resize(kChunkHeaderSize + kCompressedRecordSize);
    if (!ReadExact(bytes.data() + kChunkHeaderSize, kCompressedRecordSize).ok()) {
      return status_ = CutShort();
    }
    DecodeChunkRecord(bytes.data() + kChunkHeaderSize, &chunk->info);
  }
  Status faults = ChunkFaultsStatus(ChunkFaults(chunk->info, blockSize_));
  if (!faults.ok()) return status_ = faults;
  size_t head = bytes.size();
  bytes.resize(head + chunk->info.storedSize);
  if (!ReadExact(bytes.data() + head, chunk->info.storedSize).ok()) return status_ = CutShort();
  available_ = chunk->info.plainSize;
  cursor_ = available_;
  position_ += available_;
  return Status::Ok();
}

}  // namespace morvane
