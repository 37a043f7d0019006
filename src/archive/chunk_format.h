// The on-disk layout of the block table and its chunks.
#ifndef MORVANE_ARCHIVE_CHUNK_FORMAT_H_
#define MORVANE_ARCHIVE_CHUNK_FORMAT_H_

#include <cstdint>

namespace morvane {

constexpr uint32_t kBlockTableMagic = 0x6C7A4555;  // "UEzl"
constexpr uint32_t kWriterBlockSize = 16384;
constexpr uint8_t kStreamVersion = 4;
// A reader refuses streams that claim larger blocks: its two buffers are
// sized by the block size.
constexpr uint32_t kMaxReaderBlockSize = 16u << 20;

// Reading ahead keeps a ring of such blocks; larger blocks are read in place.
constexpr uint32_t kMaxReadAheadBlockSize = 1u << 20;

constexpr uint32_t kStreamHeaderSize = 5;       // block size u32, version u8
constexpr uint32_t kChunkHeaderSize = 5;        // size u32, compressed u8
constexpr uint32_t kCompressedRecordSize = 32;  // CompressedChunkRecord
// The most a chunk takes in front of its data: header and record.
constexpr uint32_t kChunkHeadSize = kChunkHeaderSize + kCompressedRecordSize;
constexpr uint32_t kRecordFixed1 = 32;
constexpr uint32_t kRecordFixed2 = 0x14000;
constexpr uint32_t kRecordFixed3 = 0x080F0001;

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_CHUNK_FORMAT_H_
