// The payload head codecs of the resource kinds, driven from bytes: a head
// decoded through the bounded payload reader, as the listing and the
// extraction read it, and a head encoded as creation writes it.
#ifndef MORVANE_TESTS_SUPPORT_PAYLOAD_HEADS_H_
#define MORVANE_TESTS_SUPPORT_PAYLOAD_HEADS_H_

#include <cstdint>

#include "kinds/payload_head.h"
#include "resource_io/payload_reader.h"
#include "support/memory_stream.h"
#include "support/sds_builder.h"

namespace morvane_test {

template <typename Head>
struct DecodedHead {
  Head head;
  bool known = false;      // what the layout answered
  bool shortfall = false;  // a field asked for more than the payload held
  uint32_t remaining = 0;  // payload bytes behind the head
  uint32_t consumed = 0;   // bytes the data stream delivered or passed
};

// Decodes the head at the start of a payload of `payloadSize` bytes (all
// of `bytes` by default). The data stream holds guard bytes behind the
// payload, so that a read past it shows in `consumed`.
template <typename Head>
DecodedHead<Head> DecodeBytes(bool (*fields)(morvane::HeadReader&, Head&), const Bytes& bytes,
                              uint32_t maxKept = morvane::kMaxStoredNameLength,
                              uint32_t payloadSize = UINT32_MAX) {
  if (payloadSize == UINT32_MAX) payloadSize = static_cast<uint32_t>(bytes.size());
  Bytes guarded = bytes;
  guarded.insert(guarded.end(), 64, 0xEE);
  MemoryStream stream(guarded);
  morvane::PayloadReader payload(&stream, payloadSize);
  DecodedHead<Head> decoded;
  decoded.known = morvane::DecodeHead(fields, &payload, maxKept, &decoded.head);
  decoded.shortfall = payload.shortfall();
  decoded.remaining = payload.remaining();
  decoded.consumed = static_cast<uint32_t>(stream.Position());
  return decoded;
}

// The bytes creation writes for `head`.
template <typename Head>
Bytes EncodeBytes(bool (*fields)(morvane::HeadWriter&, Head&), const Head& head) {
  morvane::HeadWriter writer = morvane::EncodeHead(fields, head);
  return Bytes(writer.bytes().begin(), writer.bytes().end());
}

// The first `count` bytes.
inline Bytes Prefix(const Bytes& bytes, size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_PAYLOAD_HEADS_H_
