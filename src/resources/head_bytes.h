// The heads that creation writes in front of a file's bytes: gathered field
// by field, little-endian, and written into the data stream in one piece.
#ifndef MORVANE_RESOURCES_HEAD_BYTES_H_
#define MORVANE_RESOURCES_HEAD_BYTES_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "archive/byte_order.h"
#include "archive/stream_writer.h"
#include "resources/stream_map.h"

namespace morvane {

class HeadBytes {
 public:
  HeadBytes& U8(uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
  }
  HeadBytes& U16(uint16_t value) {
    uint8_t field[2];
    StoreU16(field, value);
    return Raw(field, sizeof(field));
  }
  HeadBytes& U32(uint32_t value) {
    uint8_t field[4];
    StoreU32(field, value);
    return Raw(field, sizeof(field));
  }
  HeadBytes& Raw(const void* data, size_t size) {
    if (size > 0) bytes_.append(static_cast<const char*>(data), size);
    return *this;
  }
  HeadBytes& Zeros(size_t count) {
    bytes_.append(count, '\0');
    return *this;
  }

  bool WriteTo(StreamWriter* stream) const {
    return stream->Write(bytes_.data(), static_cast<uint32_t>(bytes_.size())).ok();
  }

 private:
  std::string bytes_;
};

// The name a head stores: the definition's name, or an empty name when it
// has none (its descriptor name is then "not available").
inline const char* StoredNameOf(const ResourceDefinition& definition) {
  return definition.name != nullptr ? definition.name : "";
}

inline size_t StoredNameLength(const ResourceDefinition& definition) {
  return strlen(StoredNameOf(definition));
}

}  // namespace morvane

#endif  // MORVANE_RESOURCES_HEAD_BYTES_H_
