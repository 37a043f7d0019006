/*
 * Hashes a byte range from the FNV-1 offset basis, which an empty range returns unchanged.
 */
#include "archive/fnv1.h"

namespace morvane {

uint32_t Fnv1Hash(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t hash = 0x811C9DC5u;
  for (size_t i = 0; i < size; ++i) {
    hash *= 16777619u;
    hash ^= bytes[i];
  }
  return hash;
}

}  // namespace morvane
