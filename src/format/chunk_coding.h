// How the chunks of a new data stream are coded: which library deflates
// their zlib streams, at which level, and up to which ratio a deflated
// chunk is kept rather than stored plain. One value from the options down
// to the encoder of every chunk.
#ifndef MORVANE_FORMAT_CHUNK_CODING_H_
#define MORVANE_FORMAT_CHUNK_CODING_H_

namespace morvane {

enum class ChunkCodec {
  // zlib at level 9 writes the bytes every archive has been written with.
  kZlib,
  // libdeflate is several times as fast and writes other (valid) streams,
  // so it is only ever the user's choice (-z).
  kLibdeflate,
};

// The level of zlib that archives have always been written with.
constexpr int kZlibLevel = 9;

// The levels of libdeflate, which -z takes.
constexpr int kMinDeflateLevel = 1;
constexpr int kMaxDeflateLevel = 12;

struct ChunkCoding {
  ChunkCodec codec = ChunkCodec::kZlib;
  int level = kZlibLevel;  // of the codec's library
  // A chunk stays deflated when deflated ÷ plain ≤ this (-c), and is
  // stored plain otherwise.
  float largestKeptRatio = 0.899f;
};

}  // namespace morvane

#endif  // MORVANE_FORMAT_CHUNK_CODING_H_
