// Reads the fields of one resource's payload from the data stream, treating
// the entry's payload size as a hard bound: nothing past the payload is ever
// read, whatever its fields claim.
#ifndef MORVANE_RESOURCE_IO_PAYLOAD_READER_H_
#define MORVANE_RESOURCE_IO_PAYLOAD_READER_H_

#include <cstdint>
#include <string>

#include "archive/stream_reader.h"
#include "report/reporter.h"

namespace morvane {

// Names inside payloads are held in 260-byte buffers: at most 259 bytes and
// the terminating zero.
constexpr uint32_t kMaxStoredNameLength = 259;
// For ReadName: keep the whole name.
constexpr uint32_t kWholeName = UINT32_MAX;

class PayloadReader {
 public:
  PayloadReader(StreamReader* stream, uint32_t payloadSize)
      : stream_(stream), remaining_(payloadSize) {}

  // Reads up to `size` bytes, never past the payload; returns how many
  // arrived. Fewer than asked marks the payload as short.
  uint32_t Read(void* destination, uint32_t size);
  bool ReadExact(void* destination, uint32_t size) { return Read(destination, size) == size; }
  bool ReadU8(uint8_t* value);
  bool ReadU16(uint16_t* value);
  bool ReadU32(uint32_t* value);

  // Reads a name of `length` bytes: the first `maxKept` are kept, the rest
  // are skipped. The name ends at its first zero byte, as a C text would.
  // The listing shows names as the readers' 260-byte buffers hold them;
  // extraction keeps them whole, so that a round trip loses no byte.
  bool ReadName(uint32_t length, std::string* name, uint32_t maxKept = kMaxStoredNameLength);

  // Passes over up to `size` bytes of the payload.
  void Skip(uint32_t size);
  // Passes over whatever is left of the payload.
  void SkipRest() { Skip(remaining_); }

  uint32_t remaining() const { return remaining_; }
  // True once a field asked for more than the payload (or the data stream)
  // still held.
  bool shortfall() const { return shortfall_; }
  StreamReader* stream() const { return stream_; }

 private:
  StreamReader* stream_;
  uint32_t remaining_;
  bool shortfall_ = false;
};

// Reports the one line that tells a resource's fields and its payload size
// disagree; `name` is the name the resource was shown under.
void ReportPayloadMismatch(Reporter& reporter, const char* name);

// Ends the walk of a payload's fields: when a field claimed more than the
// payload held, or bytes are left over behind the fields, reports the
// mismatch for `name`; then passes over the rest, so that the next entry is
// read from its own place.
void FinishPayload(PayloadReader* payload, const char* name, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_RESOURCE_IO_PAYLOAD_READER_H_
