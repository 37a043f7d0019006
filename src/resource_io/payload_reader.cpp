/*
 * Hands out a payload's fields while counting down the bytes it may still give. Fixed-size fields
 * and names draw on Read, which clips each request to that count. Read and Skip set a shortfall
 * mark that is never cleared, so a caller may walk the fields first and let FinishPayload judge
 * the whole at the end.
 */
#include "resource_io/payload_reader.h"

#include <cstring>

#include "archive/byte_order.h"

namespace morvane {

uint32_t PayloadReader::Read(void* destination, uint32_t size) {
  uint32_t wanted = size <= remaining_ ? size : remaining_;
  uint32_t count = wanted > 0 ? stream_->Read(destination, wanted) : 0;
  remaining_ -= wanted;  // bytes the stream could not deliver are gone too
  if (count < size) shortfall_ = true;
  return count;
}

bool PayloadReader::ReadU8(uint8_t* value) { return ReadExact(value, 1); }

bool PayloadReader::ReadU16(uint16_t* value) {
  uint8_t bytes[2];
  if (!ReadExact(bytes, 2)) return false;
  *value = LoadU16(bytes);
  return true;
}

bool PayloadReader::ReadU32(uint32_t* value) {
  uint8_t bytes[4];
  if (!ReadExact(bytes, 4)) return false;
  *value = LoadU32(bytes);
  return true;
}

bool PayloadReader::ReadName(uint32_t length, std::string* name, uint32_t maxKept) {
  uint32_t kept = length < maxKept ? length : maxKept;
  // Never more room than the payload can fill, whatever the length claims.
  name->assign(kept < remaining_ ? kept : remaining_, '\0');
  // Read clips to the same remaining_ that sized the string, so a larger kept cannot overrun it.
  uint32_t count = Read(&(*name)[0], kept);
  name->resize(count);
  size_t end = name->find('\0');
  if (end != std::string::npos) name->resize(end);
  // A length of 300 with 259 kept leaves 41 bytes to pass over.
  if (length > kept) Skip(length - kept);
  return count == kept && !shortfall_;
}

void PayloadReader::Skip(uint32_t size) {
  if (size > remaining_) {
    shortfall_ = true;
    size = remaining_;
  }
  if (size == 0) return;
  stream_->Skip(size);
  remaining_ -= size;
}

void ReportPayloadMismatch(Reporter& reporter, const char* name) {
  reporter.LeftOut("Warning: Fields of resource \"%s\" do not match its payload size!\n", name);
}

void FinishPayload(PayloadReader* payload, const char* name, Reporter& reporter) {
  if (payload->shortfall() || payload->remaining() != 0) ReportPayloadMismatch(reporter, name);
  // Comes after the check, because skipping brings remaining() to 0.
  payload->SkipRest();
}

}  // namespace morvane
