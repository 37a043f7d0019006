#include "resource_io/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace morvane {

// zlib's own routine: the same sums, many bytes at a time.
void Crc32::Update(const uint8_t* bytes, size_t size) {
  while (size > 0) {
    uInt piece = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
    value_ = static_cast<uint32_t>(crc32(value_, bytes, piece));
    bytes += piece;
    size -= piece;
  }
}

}  // namespace morvane
