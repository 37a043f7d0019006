// The least work that the archive operations ask of zlib (or libdeflate)
// and the disk: the yardstick that the benchmark holds morvane against.
//
//   reference deflate [--threads N] [--libdeflate LEVEL] <plain file> <output>
//       Cuts the plain file into blocks of 16384 bytes and deflates each at
//       level 9 after a deflateReset, keeping it deflated when the ratio
//       test passes (ratio <= 0.899 and the deflated bytes fit one block)
//       and storing it plain otherwise. Writes the block table as an
//       archive carries it: "UEzl", the stream header, the chunks and the
//       end marker. With N threads (0: every processor that this process
//       may run on) whole batches of chunks are deflated side by side and
//       written in order; one thread runs a plain loop. With --libdeflate
//       the chunks are deflated by libdeflate at LEVEL (1 to 12) instead.
//   reference inflate [--libdeflate] <archive> <plain file>
//       Inflates every chunk of the archive's data stream and writes the
//       plain bytes, the data stream exactly as its resources lie in it.
//   reference walk [--libdeflate] <archive>
//       Walks the entry headers of the data stream: only the chunks in
//       which an entry header lies are read and inflated; the file position
//       passes over every other chunk by seeking.
//   With --libdeflate, inflate and walk inflate with libdeflate, on one
//   thread as with zlib.
//
// The archive is read directly: the 72-byte header, the type table, the
// "UEzl" block table and its chunks, the 26-byte entry headers with their
// checksums. Nothing here shares code with morvane.
#include <libdeflate.h>
#include <sched.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kBlockSize = 16384;
constexpr float kMaxRatio = 0.899f;
constexpr uint32_t kChunkHeaderSize = 5;
constexpr uint32_t kRecordSize = 32;
constexpr uint32_t kEntryHeaderSize = 26;
constexpr uint32_t kEntryPrefixSize = kEntryHeaderSize + 4;

uint32_t LoadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreU32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Fnv1(const uint8_t* data, size_t size) {
  uint32_t hash = 0x811C9DC5u;
  for (size_t i = 0; i < size; ++i) hash = (hash * 0x01000193u) ^ data[i];
  return hash;
}

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenFile(const char* path, const char* mode) {
  File file(fopen(path, mode));
  if (!file) fprintf(stderr, "reference: cannot open %s\n", path);
  return file;
}

bool Fail(const char* message) {
  fprintf(stderr, "reference: %s\n", message);
  return false;
}

// ---- deflate -------------------------------------------------------------

// One deflate state, reset for every chunk, and the encoded chunk it made:
// zlib at level 9, or libdeflate at `libdeflateLevel` when that is not 0.
class ChunkEncoder {
 public:
  explicit ChunkEncoder(int libdeflateLevel) {
    if (libdeflateLevel != 0) {
      compressor_ = libdeflate_alloc_compressor(libdeflateLevel);
      ready_ = compressor_ != nullptr;
      if (ready_) {
        bound_ = static_cast<uint32_t>(libdeflate_zlib_compress_bound(compressor_, kBlockSize));
      }
    } else {
      memset(&zlib_, 0, sizeof(zlib_));
      ready_ = deflateInit2(&zlib_, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
      if (ready_) bound_ = static_cast<uint32_t>(deflateBound(&zlib_, kBlockSize));
    }
    chunk_.resize(kChunkHeaderSize + kRecordSize + bound_);
  }
  ~ChunkEncoder() {
    if (compressor_ != nullptr) {
      libdeflate_free_compressor(compressor_);
    } else if (ready_) {
      deflateEnd(&zlib_);
    }
  }
  ChunkEncoder(const ChunkEncoder&) = delete;
  ChunkEncoder& operator=(const ChunkEncoder&) = delete;

  bool ready() const { return ready_; }

  // Encodes one block of 1 to kBlockSize bytes as chunk header, record and
  // deflated bytes, or as chunk header and plain bytes.
  bool Encode(const uint8_t* data, uint32_t size) {
    uint8_t* packed = chunk_.data() + kChunkHeaderSize + kRecordSize;
    uint32_t length;
    if (compressor_ != nullptr) {
      length =
          static_cast<uint32_t>(libdeflate_zlib_compress(compressor_, data, size, packed, bound_));
      if (length == 0) return Fail("libdeflate did not finish");
    } else {
      deflateReset(&zlib_);
      zlib_.next_in = const_cast<uint8_t*>(data);
      zlib_.avail_in = size;
      zlib_.next_out = packed;
      zlib_.avail_out = bound_;
      if (deflate(&zlib_, Z_FINISH) != Z_STREAM_END) return Fail("deflate did not finish");
      length = bound_ - zlib_.avail_out;
    }
    double ratio = static_cast<double>(length) / size;
    uint8_t* header = chunk_.data();
    if (ratio <= static_cast<double>(kMaxRatio) && length <= kBlockSize) {
      StoreU32(header, length + kRecordSize);
      header[4] = 1;
      uint8_t* record = header + kChunkHeaderSize;
      const uint32_t fields[8] = {size, 32, 0x14000, 0x080F0001, length, 0, 0, 0};
      for (int i = 0; i < 8; ++i) StoreU32(record + 4 * i, fields[i]);
      size_ = kChunkHeaderSize + kRecordSize + length;
      ++deflated_;
    } else {
      StoreU32(header, size);
      header[4] = 0;
      memcpy(header + kChunkHeaderSize, data, size);
      size_ = kChunkHeaderSize + size;
      ++stored_;
    }
    return true;
  }

  const uint8_t* chunk() const { return chunk_.data(); }
  size_t size() const { return size_; }
  uint64_t deflated() const { return deflated_; }
  uint64_t stored() const { return stored_; }

 private:
  z_stream zlib_;
  libdeflate_compressor* compressor_ = nullptr;
  bool ready_ = false;
  uint32_t bound_ = 0;
  std::vector<uint8_t> chunk_;
  size_t size_ = 0;
  uint64_t deflated_ = 0;
  uint64_t stored_ = 0;
};

unsigned AvailableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

bool WriteBlockTableStart(FILE* out) {
  uint8_t start[9] = {'U', 'E', 'z', 'l', 0, 0, 0, 0, 4};
  StoreU32(start + 4, kBlockSize);
  return fwrite(start, 1, sizeof(start), out) == sizeof(start);
}

bool WriteEndMarker(FILE* out) {
  const uint8_t marker[kChunkHeaderSize] = {0, 0, 0, 0, 0};
  return fwrite(marker, 1, sizeof(marker), out) == sizeof(marker);
}

bool DeflateOneThread(FILE* in, FILE* out, int level, uint64_t* deflated, uint64_t* stored) {
  ChunkEncoder encoder(level);
  if (!encoder.ready()) return Fail("deflateInit failed");
  std::vector<uint8_t> block(kBlockSize);
  size_t size;
  while ((size = fread(block.data(), 1, kBlockSize, in)) > 0) {
    if (!encoder.Encode(block.data(), static_cast<uint32_t>(size))) return false;
    if (fwrite(encoder.chunk(), 1, encoder.size(), out) != encoder.size()) {
      return Fail("write failed");
    }
  }
  *deflated = encoder.deflated();
  *stored = encoder.stored();
  return true;
}

// Reads a batch of blocks, deflates them on every thread, writes the chunks
// in order, and goes on with the next batch. Memory stays at one batch.
bool DeflateThreads(FILE* in, FILE* out, unsigned threads, int level, uint64_t* deflated,
                    uint64_t* stored) {
  const size_t batchBlocks = size_t{threads} * 16;
  std::vector<std::unique_ptr<ChunkEncoder>> encoders;
  for (unsigned t = 0; t < threads; ++t) {
    encoders.push_back(std::make_unique<ChunkEncoder>(level));
    if (!encoders.back()->ready()) return Fail("deflateInit failed");
  }
  std::vector<uint8_t> input(batchBlocks * kBlockSize);
  std::vector<std::vector<uint8_t>> chunks(batchBlocks);
  for (;;) {
    size_t bytes = fread(input.data(), 1, input.size(), in);
    if (bytes == 0) break;
    size_t blocks = (bytes + kBlockSize - 1) / kBlockSize;
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&](ChunkEncoder* encoder) {
      for (size_t i; (i = next.fetch_add(1)) < blocks;) {
        size_t size = i + 1 < blocks ? kBlockSize : bytes - i * kBlockSize;
        if (!encoder->Encode(input.data() + i * kBlockSize, static_cast<uint32_t>(size))) {
          failed = true;
          return;
        }
        chunks[i].assign(encoder->chunk(), encoder->chunk() + encoder->size());
      }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, encoders[t].get());
    work(encoders[0].get());
    for (std::thread& helper : helpers) helper.join();
    if (failed) return false;
    for (size_t i = 0; i < blocks; ++i) {
      if (fwrite(chunks[i].data(), 1, chunks[i].size(), out) != chunks[i].size()) {
        return Fail("write failed");
      }
    }
    if (bytes < input.size()) break;
  }
  *deflated = *stored = 0;
  for (const auto& encoder : encoders) {
    *deflated += encoder->deflated();
    *stored += encoder->stored();
  }
  return true;
}

int RunDeflate(unsigned threads, int level, const char* plainPath, const char* outPath) {
  File in = OpenFile(plainPath, "rb");
  File out = OpenFile(outPath, "wb");
  if (!in || !out) return 1;
  if (threads == 0) threads = AvailableProcessors();
  uint64_t deflated = 0;
  uint64_t stored = 0;
  if (!WriteBlockTableStart(out.get())) return 1;
  bool ok = threads == 1 ? DeflateOneThread(in.get(), out.get(), level, &deflated, &stored)
                         : DeflateThreads(in.get(), out.get(), threads, level, &deflated, &stored);
  if (!ok || !WriteEndMarker(out.get()) || fclose(out.release()) != 0) return 1;
  printf("deflate: %s, %u thread(s), %llu chunks deflated, %llu stored\n",
         level == 0 ? "zlib level 9" : ("libdeflate level " + std::to_string(level)).c_str(),
         threads, static_cast<unsigned long long>(deflated),
         static_cast<unsigned long long>(stored));
  return 0;
}

// ---- reading an archive ---------------------------------------------------

struct ChunkInfo {
  uint32_t plainSize = 0;   // data bytes the chunk yields
  uint32_t packedSize = 0;  // bytes that follow the header (and record) on disk
  bool deflated = false;
};

// The data stream of an archive, chunk by chunk.
// Chunks are inflated by zlib, or by libdeflate with `libdeflate`.
class ChunkSource {
 public:
  explicit ChunkSource(bool libdeflate) {
    memset(&zlib_, 0, sizeof(zlib_));
    ready_ = inflateInit2(&zlib_, 15) == Z_OK;
    if (libdeflate) {
      decompressor_ = libdeflate_alloc_decompressor();
      ready_ = ready_ && decompressor_ != nullptr;
    }
  }
  ~ChunkSource() {
    if (ready_) inflateEnd(&zlib_);
    if (decompressor_ != nullptr) libdeflate_free_decompressor(decompressor_);
  }
  ChunkSource(const ChunkSource&) = delete;
  ChunkSource& operator=(const ChunkSource&) = delete;

  // Reads the archive header and type table and stands at the first chunk.
  bool Open(const char* path) {
    file_ = OpenFile(path, "rb");
    if (!file_ || !ready_) return false;
    uint8_t header[72];
    if (fread(header, 1, sizeof(header), file_.get()) != sizeof(header)) {
      return Fail("archive too short");
    }
    if (LoadU32(header) != 0x00534453u || LoadU32(header + 4) != 19) return Fail("not an archive");
    if (Fnv1(header + 16, 52) != LoadU32(header + 68)) return Fail("header checksum differs");
    uint32_t typeTableOffset = LoadU32(header + 16);
    blockTableOffset_ = LoadU32(header + 20);
    descriptorOffset_ = LoadU32(header + 24);
    resourceCount_ = LoadU32(header + 64);
    if (!ReadTypeTable(typeTableOffset)) return false;

    uint8_t start[9];
    if (fseek(file_.get(), blockTableOffset_, SEEK_SET) != 0 ||
        fread(start, 1, sizeof(start), file_.get()) != sizeof(start) ||
        memcmp(start, "UEzl", 4) != 0) {
      return Fail("no block table");
    }
    blockSize_ = LoadU32(start + 4);
    if (blockSize_ == 0 || blockSize_ > (1u << 24)) return Fail("unusable block size");
    packed_.resize(blockSize_);
    plain_.resize(blockSize_);
    return true;
  }

  // Reads the next chunk header (and record); false at the end marker or
  // when the header is damaged.
  bool Next(ChunkInfo* chunk) {
    uint8_t header[kChunkHeaderSize];
    if (fread(header, 1, sizeof(header), file_.get()) != sizeof(header)) return false;
    uint32_t size = LoadU32(header);
    if (size == 0) return false;
    chunk->deflated = header[4] != 0;
    if (chunk->deflated) {
      uint8_t record[kRecordSize];
      if (fread(record, 1, sizeof(record), file_.get()) != sizeof(record)) return false;
      chunk->plainSize = LoadU32(record);
      chunk->packedSize = LoadU32(record + 16);
    } else {
      chunk->plainSize = chunk->packedSize = size;
    }
    if (chunk->plainSize > blockSize_ || chunk->packedSize > blockSize_) {
      return Fail("chunk larger than a block");
    }
    ++chunks_;
    return true;
  }

  // Reads the chunk's data and inflates it into plain().
  bool Load(const ChunkInfo& chunk) {
    uint8_t* target = chunk.deflated ? packed_.data() : plain_.data();
    if (fread(target, 1, chunk.packedSize, file_.get()) != chunk.packedSize) {
      return Fail("archive ends inside a chunk");
    }
    ++loaded_;
    if (!chunk.deflated) return true;
    if (decompressor_ != nullptr) {
      size_t used = 0;
      if (libdeflate_zlib_decompress_ex(decompressor_, packed_.data(), chunk.packedSize,
                                        plain_.data(), chunk.plainSize, &used,
                                        nullptr) != LIBDEFLATE_SUCCESS) {
        return Fail("chunk does not inflate");
      }
      return true;
    }
    inflateReset(&zlib_);
    zlib_.next_in = packed_.data();
    zlib_.avail_in = chunk.packedSize;
    zlib_.next_out = plain_.data();
    zlib_.avail_out = chunk.plainSize;
    if (inflate(&zlib_, Z_FINISH) != Z_STREAM_END || zlib_.avail_out != 0) {
      return Fail("chunk does not inflate");
    }
    return true;
  }

  // Seeks over the chunk's data.
  bool Pass(const ChunkInfo& chunk) {
    return fseek(file_.get(), chunk.packedSize, SEEK_CUR) == 0 || Fail("seek failed");
  }

  const uint8_t* plain() const { return plain_.data(); }
  uint32_t typeCount() const { return typeCount_; }
  uint32_t resourceCount() const { return resourceCount_; }
  uint32_t blockTableOffset() const { return blockTableOffset_; }
  uint32_t descriptorOffset() const { return descriptorOffset_; }
  uint64_t chunks() const { return chunks_; }
  uint64_t loaded() const { return loaded_; }

 private:
  bool ReadTypeTable(uint32_t offset) {
    uint8_t word[8];
    if (fseek(file_.get(), offset, SEEK_SET) != 0 || fread(word, 1, 4, file_.get()) != 4) {
      return Fail("no type table");
    }
    typeCount_ = LoadU32(word);
    for (uint32_t i = 0; i < typeCount_; ++i) {
      if (fread(word, 1, 8, file_.get()) != 8) return Fail("type table cut short");
      if (fseek(file_.get(), LoadU32(word + 4) + 4L, SEEK_CUR) != 0) return Fail("seek failed");
    }
    return true;
  }

  File file_;
  z_stream zlib_;
  libdeflate_decompressor* decompressor_ = nullptr;
  bool ready_ = false;
  uint32_t blockSize_ = 0;
  uint32_t typeCount_ = 0;
  uint32_t resourceCount_ = 0;
  uint32_t blockTableOffset_ = 0;
  uint32_t descriptorOffset_ = 0;
  uint64_t chunks_ = 0;
  uint64_t loaded_ = 0;
  std::vector<uint8_t> packed_;
  std::vector<uint8_t> plain_;
};

int RunInflate(bool libdeflate, const char* archivePath, const char* plainPath) {
  ChunkSource source(libdeflate);
  if (!source.Open(archivePath)) return 1;
  File out = OpenFile(plainPath, "wb");
  if (!out) return 1;
  uint64_t plainBytes = 0;
  ChunkInfo chunk;
  while (source.Next(&chunk)) {
    if (!source.Load(chunk)) return 1;
    if (fwrite(source.plain(), 1, chunk.plainSize, out.get()) != chunk.plainSize) {
      Fail("write failed");
      return 1;
    }
    plainBytes += chunk.plainSize;
  }
  if (fclose(out.release()) != 0) {
    Fail("write failed");
    return 1;
  }
  printf("inflate: %llu plain bytes in %llu chunks; block table at %u, descriptor at %u\n",
         static_cast<unsigned long long>(plainBytes),
         static_cast<unsigned long long>(source.chunks()), source.blockTableOffset(),
         source.descriptorOffset());
  return 0;
}

int RunWalk(bool libdeflate, const char* archivePath) {
  ChunkSource source(libdeflate);
  if (!source.Open(archivePath)) return 1;
  uint64_t chunkStart = 0;  // stream offset of the current chunk's first byte
  uint64_t next = 0;        // stream offset of the next entry header byte wanted
  uint8_t prefix[kEntryPrefixSize];
  uint32_t have = 0;
  uint64_t entries = 0;
  uint64_t payloadBytes = 0;
  bool damaged = false;
  ChunkInfo chunk;
  while (!damaged && source.Next(&chunk)) {
    uint64_t chunkEnd = chunkStart + chunk.plainSize;
    if (next >= chunkEnd) {
      if (!source.Pass(chunk)) return 1;
      chunkStart = chunkEnd;
      continue;
    }
    if (!source.Load(chunk)) return 1;
    while (next < chunkEnd) {
      uint32_t take = kEntryPrefixSize - have;
      if (take > chunkEnd - next) take = static_cast<uint32_t>(chunkEnd - next);
      memcpy(prefix + have, source.plain() + (next - chunkStart), take);
      have += take;
      next += take;
      if (have < kEntryPrefixSize) break;
      have = 0;
      uint32_t size = LoadU32(prefix + 4);
      if (LoadU32(prefix) >= source.typeCount() || size < kEntryPrefixSize ||
          Fnv1(prefix, kEntryHeaderSize) != LoadU32(prefix + kEntryHeaderSize)) {
        damaged = true;
        break;
      }
      ++entries;
      payloadBytes += size - kEntryPrefixSize;
      next += size - kEntryPrefixSize;
    }
    chunkStart = chunkEnd;
  }
  printf("walk: %llu of %u entries, %llu payload bytes; %llu chunks, %llu inflated or read\n",
         static_cast<unsigned long long>(entries), source.resourceCount(),
         static_cast<unsigned long long>(payloadBytes),
         static_cast<unsigned long long>(source.chunks()),
         static_cast<unsigned long long>(source.loaded()));
  return entries == source.resourceCount() ? 0 : 1;
}

int Usage() {
  fprintf(stderr,
          "usage: reference deflate [--threads N] [--libdeflate LEVEL] <plain file> <output>\n"
          "       reference inflate [--libdeflate] <archive> <plain file>\n"
          "       reference walk [--libdeflate] <archive>\n");
  return 2;
}

bool ParseNumber(const char* text, unsigned* number) {
  char* end = nullptr;
  *number = static_cast<unsigned>(strtoul(text, &end, 10));
  return *text != '\0' && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string mode = argv[1];
  unsigned threads = 1;
  unsigned level = 0;
  bool libdeflate = false;
  int first = 2;
  for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
    if (mode == "deflate" && strcmp(argv[first], "--threads") == 0 && first + 1 < argc) {
      if (!ParseNumber(argv[++first], &threads)) return Usage();
    } else if (mode == "deflate" && strcmp(argv[first], "--libdeflate") == 0 && first + 1 < argc) {
      if (!ParseNumber(argv[++first], &level) || level < 1 || level > 12) return Usage();
    } else if (mode != "deflate" && strcmp(argv[first], "--libdeflate") == 0) {
      libdeflate = true;
    } else {
      return Usage();
    }
  }
  int operands = argc - first;
  if (mode == "deflate" && operands == 2) {
    return RunDeflate(threads, static_cast<int>(level), argv[first], argv[first + 1]);
  }
  if (mode == "inflate" && operands == 2)
    return RunInflate(libdeflate, argv[first], argv[first + 1]);
  if (mode == "walk" && operands == 1) return RunWalk(libdeflate, argv[first]);
  return Usage();
}
