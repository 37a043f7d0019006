// The chunk codings that tests write archives with: zlib at level 9, which
// every archive has been written with, or libdeflate at a level of -z;
// either keeping chunks deflated up to a ratio.
#ifndef MORVANE_TESTS_SUPPORT_CHUNK_CODINGS_H_
#define MORVANE_TESTS_SUPPORT_CHUNK_CODINGS_H_

#include <optional>

#include "format/chunk_coding.h"

namespace morvane_test {

inline morvane::ChunkCoding Coding(float largestKeptRatio,
                                   std::optional<int> libdeflateLevel = std::nullopt) {
  morvane::ChunkCoding coding;
  coding.largestKeptRatio = largestKeptRatio;
  if (libdeflateLevel) {
    coding.codec = morvane::ChunkCodec::kLibdeflate;
    coding.level = *libdeflateLevel;
  }
  return coding;
}

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_CHUNK_CODINGS_H_
