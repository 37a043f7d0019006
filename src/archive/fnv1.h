// The 32-bit FNV-1 hash (multiply, then exclusive-or) behind every checksum
// of an archive.
#ifndef MORVANE_ARCHIVE_FNV1_H_
#define MORVANE_ARCHIVE_FNV1_H_

#include <cstddef>
#include <cstdint>

namespace morvane {

[[nodiscard]] uint32_t Fnv1Hash(const void* data, size_t size);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_FNV1_H_
