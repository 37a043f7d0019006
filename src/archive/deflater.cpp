/*
 * Deflates one chunk per call into a whole zlib stream, with either zlib or libdeflate doing the
 * work. MakeDeflater picks the class and hands out the object only once its Init has succeeded, so
 * Bound and Deflate find the library's state ready. That state is reused from chunk to chunk, so
 * one object serves one call at a time.
 */
#include "archive/deflater.h"

#include <libdeflate.h>
#include <zlib.h>

#include <new>

namespace morvane {

namespace {

Status Unfinished() { return Status::Invalid("the deflated stream could not be finished"); }

// Window bits 15, memory level 8, the default strategy (at level 9, the
// bytes of every archive); reset before every chunk.
class ZlibDeflater : public Deflater {
 public:
  ~ZlibDeflater() override {
    // A deflateInit2 that failed leaves no state behind to end.
    if (ready_) deflateEnd(&zlib_);
  }

  bool Init(int level) {
    ready_ = deflateInit2(&zlib_, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    return ready_;
  }

  uint32_t Bound(uint32_t size) override {
    return static_cast<uint32_t>(deflateBound(&zlib_, size));
  }

  Result<uint32_t> Deflate(const uint8_t* data, uint32_t size, uint8_t* out,
                           uint32_t capacity) override {
    // Drops what the last chunk left but keeps the memory and the level.
    deflateReset(&zlib_);
    zlib_.next_in = const_cast<uint8_t*>(data);
    zlib_.avail_in = size;
    zlib_.next_out = out;
    zlib_.avail_out = capacity;
    // The whole input is given at once, so a single call must reach the end of the stream; any
    // other result means the stream is incomplete.
    if (deflate(&zlib_, Z_FINISH) != Z_STREAM_END) return Unfinished();
    return capacity - zlib_.avail_out;
  }

 private:
  z_stream zlib_ = {};
  bool ready_ = false;
};

class Libdeflater : public Deflater {
 public:
  ~Libdeflater() override {
    if (compressor_ != nullptr) libdeflate_free_compressor(compressor_);
  }

  bool Init(int level) {
    compressor_ = libdeflate_alloc_compressor(level);
    return compressor_ != nullptr;
  }

  uint32_t Bound(uint32_t size) override {
    return static_cast<uint32_t>(libdeflate_zlib_compress_bound(compressor_, size));
  }

  Result<uint32_t> Deflate(const uint8_t* data, uint32_t size, uint8_t* out,
                           uint32_t capacity) override {
    size_t written = libdeflate_zlib_compress(compressor_, data, size, out, capacity);
    // 0 means the output did not fit; no zlib stream is that short, even one of empty input.
    if (written == 0) return Unfinished();
    return static_cast<uint32_t>(written);
  }

 private:
  libdeflate_compressor* compressor_ = nullptr;
};

}  // namespace

std::unique_ptr<Deflater> MakeDeflater(ChunkCodec codec, int level) {
  if (codec == ChunkCodec::kZlib) {
    // zlib's own level 0 would store, and -1 mean its default: neither is a
    // level of deflating.
    if (level < 1 || level > 9) return nullptr;
    std::unique_ptr<ZlibDeflater> zlib(new (std::nothrow) ZlibDeflater);
    if (!zlib || !zlib->Init(level)) return nullptr;
    return zlib;
  }
  std::unique_ptr<Libdeflater> libdeflate(new (std::nothrow) Libdeflater);
  if (!libdeflate || !libdeflate->Init(level)) return nullptr;
  return libdeflate;
}

}  // namespace morvane
