// Builds sds archives and their parts byte by byte, independently of the
// tool's own writer, so that a fault shared by reader and writer cannot hide.
#ifndef MORVANE_TESTS_SUPPORT_SDS_BUILDER_H_
#define MORVANE_TESTS_SUPPORT_SDS_BUILDER_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace morvane_test {

using Bytes = std::vector<uint8_t>;

// Appends little-endian fields.
class ByteWriter {
 public:
  ByteWriter& U8(uint8_t value);
  ByteWriter& U16(uint16_t value);
  ByteWriter& U32(uint32_t value);
  ByteWriter& Text(const std::string& text);  // no terminator
  ByteWriter& Raw(const Bytes& bytes);
  ByteWriter& Fill(size_t count, uint8_t value);
  const Bytes& bytes() const { return bytes_; }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

uint32_t ReferenceFnv1(const uint8_t* data, size_t size);
// zlib's CRC-32 of the bytes.
uint32_t ReferenceCrc32(const Bytes& data);
Bytes ZlibCompress(const Bytes& data, int level = 9);

// Chunk pieces of a block table.
Bytes StreamHeader(uint32_t blockSize, uint8_t version = 4);
Bytes StoredChunk(const Bytes& data);
// A deflated chunk, by zlib at `level`; `compressedFlag` is the header's
// second field.
Bytes DeflatedChunk(const Bytes& data, uint8_t compressedFlag = 1, int level = 9);
// A deflated chunk whose record claims `claimedSize` uncompressed bytes.
Bytes DeflatedChunkClaiming(const Bytes& data, uint32_t claimedSize);
Bytes EndMarker();

// The 26-byte entry header, its checksum, then the payload.
struct FixtureEntry {
  uint32_t typeId = 0;
  uint16_t version = 0;
  Bytes payload;
  uint32_t memory[4] = {0, 0, 0, 0};
  int64_t sizeOverride = -1;  // entry size field when >= 0
  bool badChecksum = false;
};
Bytes EntryBytes(const FixtureEntry& entry);
// The 26 entry header bytes alone.
Bytes EntryHeaderBytes(const FixtureEntry& entry);

struct FixtureType {
  std::string name;
  uint32_t tableValue = 0;
};

// A whole archive. Defaults give a valid archive; fields let a test break
// any part of it.
struct SdsFixture {
  std::vector<FixtureType> types;
  std::vector<FixtureEntry> entries;
  std::vector<std::string> names;  // one per ResourceInfo entry
  int64_t resourceCount = -1;      // header's count; entries.size() when < 0
  uint32_t blockSize = 16384;
  bool deflate = false;  // deflate each chunk instead of storing it
  int deflateLevel = 9;  // zlib's level for them
  // Whether chunk i is deflated, for the chunks it names; `deflate` for the rest.
  std::vector<bool> chunkDeflated;
  std::string descriptor;           // whole descriptor text when not empty
  bool explicitDescriptor = false;  // use `descriptor` even when empty
  // End the data stream as the tool's writer does: when the data fills its
  // last chunk exactly (or is empty), one more empty chunk precedes the
  // end marker.
  bool writerEnding = false;
  // The block table's chunks, end marker aside, when not empty: the data
  // stream as the test cut and laid it out, instead of chunks cut from the
  // entries by `blockSize` and `deflate`.
  std::vector<Bytes> chunks;

  // Adds a type with its registry table value taken from the caller.
  SdsFixture& Type(const std::string& name, uint32_t tableValue = 0);
  // Adds an entry of archive type id `typeId` with its resource name.
  SdsFixture& Entry(uint32_t typeId, uint16_t version, const Bytes& payload,
                    const std::string& name = "not available");

  Bytes DataStreamBytes() const;
  Bytes BlockTable() const;
  std::string DescriptorText() const;
  Bytes Build() const;
};

// The descriptor as the tool prints it, for the given (type, name) pairs,
// with the four memory figures of each (all zero where `figures` has none).
using MemoryFigures = std::array<uint32_t, 4>;
std::string DescriptorFor(const std::vector<std::pair<std::string, std::string>>& entries,
                          const std::vector<MemoryFigures>& figures = {});

// Registry version of a type name, for building valid entries.
uint16_t RegistryVersion(const std::string& typeName);
// Position of a type name in the sorted registry, as an sds dump stores it.
uint32_t RegistryIndex(const std::string& typeName);

// Concatenates pieces of a fixture.
Bytes Concat(std::initializer_list<Bytes> parts);
// Bytes that do not compress, the same for the same seed.
Bytes RandomBytes(size_t size, unsigned seed);

Bytes ToBytes(const std::string& text);
std::string Text(const Bytes& bytes);
// Whether a chunk as StoredChunks gives it is laid out as the tool's writer
// lays one out: stored (flag 0), or deflated with flag 1, a header size of
// 32 plus the record's compressed size, the record's fixed words, and a
// zlib stream that takes all its data.
bool IsWriterLaidOut(const std::string& chunk);
// The chunks of an archive file's block table as stored, end marker
// excluded; where they cannot be followed, those before.
std::vector<std::string> StoredChunks(const std::string& archive);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_SDS_BUILDER_H_
