/*
 * Converts an EntryHeader to and from its 26 packed bytes, one field at a time, so struct padding
 * never reaches the archive.
 */
#include "archive/entry.h"

#include "archive/byte_order.h"

namespace morvane {

void EncodeEntryHeader(const EntryHeader& header, uint8_t out[kEntryHeaderSize]) {
  StoreU32(out, header.typeId);
  StoreU32(out + 4, header.size);
  StoreU16(out + 8, header.version);
  // The four values start at bytes 10, 14, 18 and 22 and end at 26.
  for (int i = 0; i < 4; ++i) StoreU32(out + 10 + 4 * i, header.memory[i]);
}

EntryHeader DecodeEntryHeader(const uint8_t in[kEntryHeaderSize]) {
  EntryHeader header;
  header.typeId = LoadU32(in);
  header.size = LoadU32(in + 4);
  header.version = LoadU16(in + 8);
  for (int i = 0; i < 4; ++i) header.memory[i] = LoadU32(in + 10 + 4 * i);
  return header;
}

}  // namespace morvane
