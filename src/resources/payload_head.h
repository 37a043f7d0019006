// The head that a resource kind puts in front of the bytes of its payload:
// its stored name, sizes, counts, a fixed header. Each kind states the
// layout of its head once, as a function template that names the fields in
// payload order:
//
//   template <typename Fields>
//   bool SoundHeadFields(Fields& fields, SoundHead& head) {
//     fields.Name8(head.name);
//     fields.U32(head.bankSize);
//     return true;
//   }
//
// Walked with a HeadReader, the function reads the head from the bounded
// payload (listing, extraction); walked with a HeadWriter, it gathers the
// head's bytes (creation), whose count is the head's size. A layout returns
// false when the head read says that nothing behind it can be interpreted
// (a writer's walk always returns true).
//
// All fields are little-endian. Names carry no terminating zero unless the
// field says so. The writer writes a name whole behind its length cut to
// the field's width: a kind whose names can be longer than the field can
// count refuses them, or cuts them, before it writes.
#ifndef MORVANE_RESOURCES_PAYLOAD_HEAD_H_
#define MORVANE_RESOURCES_PAYLOAD_HEAD_H_

#include <cstdint>
#include <string>

#include "archive/byte_order.h"
#include "archive/stream_writer.h"
#include "resources/payload_reader.h"

namespace morvane {

// Reads the fields of a head through the payload, never past it. A field
// the payload has no room for keeps the value it had (the head's default)
// and marks the payload as short; each field function returns whether its
// field arrived whole. A name field has arrived when its length has: its
// bytes may be cut short by the payload's end.
class HeadReader {
 public:
  // Names are kept up to `maxKept` bytes (kMaxStoredNameLength, as the
  // listing shows them, or kWholeName); the rest of a name is skipped.
  HeadReader(PayloadReader* payload, uint32_t maxKept) : payload_(payload), maxKept_(maxKept) {}

  bool U8(uint8_t& value) { return payload_->ReadU8(&value); }
  bool U16(uint16_t& value) { return payload_->ReadU16(&value); }
  bool U32(uint32_t& value) { return payload_->ReadU32(&value); }
  bool Bytes(uint8_t* bytes, uint32_t count) { return payload_->ReadExact(bytes, count); }

  // A name behind a length of 8, 16 or 32 bits. The name ends at its first
  // zero byte, as a C text would.
  bool Name8(std::string& name) { return NameBehind<uint8_t>(name); }
  bool Name16(std::string& name) { return NameBehind<uint16_t>(name); }
  bool Name32(std::string& name) { return NameBehind<uint32_t>(name); }
  // A name behind a u8 length that counts the terminating zero, which
  // follows the name.
  bool TerminatedName8(std::string& name) { return NameBehind<uint8_t>(name); }

 private:
  template <typename Length>
  bool NameBehind(std::string& name) {
    Length length = 0;
    bool hasLength = ReadLength(&length);
    payload_->ReadName(length, &name, maxKept_);
    return hasLength;
  }
  bool ReadLength(uint8_t* length) { return payload_->ReadU8(length); }
  bool ReadLength(uint16_t* length) { return payload_->ReadU16(length); }
  bool ReadLength(uint32_t* length) { return payload_->ReadU32(length); }

  PayloadReader* payload_;
  uint32_t maxKept_;
};

// Gathers the bytes of a head, to be written into the data stream in one
// piece behind the entry header.
class HeadWriter {
 public:
  bool U8(uint8_t value) { return Raw(&value, 1); }
  bool U16(uint16_t value) {
    uint8_t field[2];
    StoreU16(field, value);
    return Raw(field, sizeof(field));
  }
  bool U32(uint32_t value) {
    uint8_t field[4];
    StoreU32(field, value);
    return Raw(field, sizeof(field));
  }
  bool Bytes(const uint8_t* bytes, uint32_t count) { return Raw(bytes, count); }

  bool Name8(const std::string& name) { return LengthAndName<uint8_t>(name); }
  bool Name16(const std::string& name) { return LengthAndName<uint16_t>(name); }
  bool Name32(const std::string& name) { return LengthAndName<uint32_t>(name); }
  bool TerminatedName8(const std::string& name) {
    return U8(static_cast<uint8_t>(name.size() + 1)) && Raw(name.data(), name.size()) && U8(0);
  }

  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  const std::string& bytes() const { return bytes_; }

  // The data stream's failure when it refused the bytes.
  [[nodiscard]] Status WriteTo(StreamWriter* stream) const {
    return stream->Write(bytes_.data(), size());
  }

 private:
  bool Raw(const void* data, size_t count) {
    if (count > 0) bytes_.append(static_cast<const char*>(data), count);
    return true;
  }
  template <typename Length>
  bool LengthAndName(const std::string& name) {
    return WriteLength(static_cast<Length>(name.size())) && Raw(name.data(), name.size());
  }
  bool WriteLength(uint8_t length) { return U8(length); }
  bool WriteLength(uint16_t length) { return U16(length); }
  bool WriteLength(uint32_t length) { return U32(length); }

  std::string bytes_;
};

// The bytes of `head` as `fields` lays them out.
template <typename Head>
HeadWriter EncodeHead(bool (*fields)(HeadWriter&, Head&), Head head) {
  HeadWriter writer;
  fields(writer, head);
  return writer;
}

// Reads `head` as `fields` lays it out; false when the head says nothing
// behind it can be interpreted.
template <typename Head>
bool DecodeHead(bool (*fields)(HeadReader&, Head&), PayloadReader* payload, uint32_t maxKept,
                Head* head) {
  HeadReader reader(payload, maxKept);
  return fields(reader, *head);
}

}  // namespace morvane

#endif  // MORVANE_RESOURCES_PAYLOAD_HEAD_H_
