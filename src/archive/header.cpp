/*
 * Turns the archive header into its stored bytes and back. The prefix is four constant words, so
 * it is written and checked without an SdsHeader. The body is thirteen 32-bit words, and its
 * encoder and decoder each hold a list of the fields in stored order. AddTotals builds up the
 * memory sums that the body later carries.
 */
#include "archive/header.h"

#include "archive/byte_order.h"

namespace morvane {

void SdsHeader::AddTotals(const uint32_t memory[4]) {
  totalSlotRamRequired += memory[0];
  totalSlotVramRequired += memory[1];
  totalOtherRamRequired += memory[2];
  totalOtherVramRequired += memory[3];
}

void EncodeHeaderBody(const SdsHeader& header, uint8_t out[kHeaderBodySize]) {
  // The order here is the file layout and must match the list in DecodeHeaderBody entry for entry.
  // Thirteen words of 4 bytes fill kHeaderBodySize exactly; resourceCount, the last, lies at body
  // offset 48.
  const uint32_t words[13] = {header.typeTableOffset,
                              header.blockTableOffset,
                              header.descriptorOffset,
                              header.totalSlotRamRequired,
                              header.totalSlotVramRequired,
                              header.totalOtherRamRequired,
                              header.totalOtherVramRequired,
                              header.fixed[0],
                              header.fixed[1],
                              header.fixed[2],
                              header.reserved[0],
                              header.reserved[1],
                              header.resourceCount};
  for (int i = 0; i < 13; ++i) StoreU32(out + 4 * i, words[i]);
}

SdsHeader DecodeHeaderBody(const uint8_t in[kHeaderBodySize]) {
  SdsHeader header;
  uint32_t* fields[13] = {&header.typeTableOffset,
                          &header.blockTableOffset,
                          &header.descriptorOffset,
                          &header.totalSlotRamRequired,
                          &header.totalSlotVramRequired,
                          &header.totalOtherRamRequired,
                          &header.totalOtherVramRequired,
                          &header.fixed[0],
                          &header.fixed[1],
                          &header.fixed[2],
                          &header.reserved[0],
                          &header.reserved[1],
                          &header.resourceCount};
  // The defaults of SdsHeader are all overwritten, and no value is checked here; judging the
  // decoded words is left to the caller.
  for (int i = 0; i < 13; ++i) *fields[i] = LoadU32(in + 4 * i);
  return header;
}

void EncodePrefix(uint8_t out[kPrefixSize]) {
  StoreU32(out, kSdsMagic);
  StoreU32(out + 4, kSdsVersion);
  StoreU32(out + 8, kSdsPlatform);
  StoreU32(out + 12, kPrefixChecksum);
}

// The checksum can be compared with a constant instead of being computed, because the three words
// it covers must themselves be constants.
bool PrefixValid(const uint8_t in[kPrefixSize]) {
  return LoadU32(in) == kSdsMagic && LoadU32(in + 4) == kSdsVersion &&
         LoadU32(in + 8) == kSdsPlatform && LoadU32(in + 12) == kPrefixChecksum;
}

}  // namespace morvane
