// CRC-32 as zlib computes it (reflected polynomial 0xEDB88320, all bits
// set at the start and inverted at the end): the check a stream map keeps
// of a script file, so that creation can tell whether the file changed.
#ifndef MORVANE_RESOURCE_IO_CRC32_H_
#define MORVANE_RESOURCE_IO_CRC32_H_

#include <cstddef>
#include <cstdint>

namespace morvane {

class Crc32 {
 public:
  // Takes the next `size` bytes of the data.
  void Update(const uint8_t* bytes, size_t size);
  // The CRC-32 of every byte taken so far (0 for none).
  uint32_t value() const { return value_; }

 private:
  uint32_t value_ = 0;
};

}  // namespace morvane

#endif  // MORVANE_RESOURCE_IO_CRC32_H_
