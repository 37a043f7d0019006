/*
 * Builds SDS archives byte by byte for the tests, and takes chunks of finished archives apart
 * again. ByteWriter lays down little-endian fields; the chunk and entry functions use it, and
 * SdsFixture joins their results into a type table, a block table and an XML descriptor behind a
 * checksummed header. Many fixture fields replace a computed value, so that a test can stage an
 * archive that contradicts itself. Checksums and deflated data are made here with plain FNV-1 and
 * zlib calls.
 */
#include "support/sds_builder.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace morvane_test {

ByteWriter& ByteWriter::U8(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

// The low byte goes first: 0x1234 becomes 34 12. U32 keeps the same order.
ByteWriter& ByteWriter::U16(uint16_t value) {
  U8(value & 0xFF);
  return U8(value >> 8);
}

ByteWriter& ByteWriter::U32(uint32_t value) {
  for (int i = 0; i < 4; ++i) U8((value >> (8 * i)) & 0xFF);
  return *this;
}

// Writes neither a length nor a terminator; a caller that needs a length writes it first, as the
// type table does.
ByteWriter& ByteWriter::Text(const std::string& text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

ByteWriter& ByteWriter::Raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteWriter& ByteWriter::Fill(size_t count, uint8_t value) {
  bytes_.insert(bytes_.end(), count, value);
  return *this;
}

// FNV-1 multiplies before it mixes in the byte; the reverse order would be FNV-1a and give other
// sums. The product wraps at 32 bits, and empty data gives the starting value.
uint32_t ReferenceFnv1(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash * 16777619u) ^ data[i];
  return hash;
}

uint32_t ReferenceCrc32(const Bytes& data) {
  return static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
}

Bytes ZlibCompress(const Bytes& data, int level) {
  // `length` goes in as the room available, the worst case for this input, and comes back as the
  // bytes used, to which `out` is then cut.
  uLongf length = compressBound(data.size());
  Bytes out(length);
  if (compress2(out.data(), &length, data.data(), data.size(), level) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(length);
  return out;
}

Bytes StreamHeader(uint32_t blockSize, uint8_t version) {
  ByteWriter w;
  w.U32(blockSize).U8(version);
  return w.bytes();
}

// The size field leaves out the five bytes of size and flag: three bytes of data make a chunk of
// eight that starts with 03 00 00 00 00.
Bytes StoredChunk(const Bytes& data) {
  ByteWriter w;
  w.U32(static_cast<uint32_t>(data.size())).U8(0).Raw(data);
  return w.bytes();
}

// Behind the size and flag stands a head of eight 32-bit fields, 32 bytes, and then the zlib
// stream. The chunk size counts head and stream: 100 deflated bytes give a size field of 132 and a
// chunk of 137 bytes. `claimedSize` is written as given, so it can differ from what the stream
// inflates to.
static Bytes DeflatedChunkWith(const Bytes& data, uint32_t claimedSize, uint8_t flag,
                               int level = 9) {
  Bytes deflated = ZlibCompress(data, level);
  ByteWriter w;
  w.U32(static_cast<uint32_t>(deflated.size() + 32)).U8(flag);
  w.U32(claimedSize).U32(32).U32(0x14000).U32(0x080F0001);
  w.U32(static_cast<uint32_t>(deflated.size())).U32(0).U32(0).U32(0);
  w.Raw(deflated);
  return w.bytes();
}

Bytes DeflatedChunk(const Bytes& data, uint8_t compressedFlag, int level) {
  return DeflatedChunkWith(data, static_cast<uint32_t>(data.size()), compressedFlag, level);
}

Bytes DeflatedChunkClaiming(const Bytes& data, uint32_t claimedSize) {
  return DeflatedChunkWith(data, claimedSize, 1);
}

// A chunk header with size 0 and flag 0; StoredChunk gives the same bytes for empty data.
Bytes EndMarker() { return Bytes{0, 0, 0, 0, 0}; }

Bytes EntryHeaderBytes(const FixtureEntry& entry) {
  ByteWriter w;
  // The entry size counts the whole entry: 26 bytes of header (4 + 4 + 2 and four figures of 4), 4
  // of checksum, and the payload. A payload of 10 bytes gives 40. An override from 0 up replaces
  // the sum.
  uint32_t size = entry.sizeOverride >= 0 ? static_cast<uint32_t>(entry.sizeOverride)
                                          : static_cast<uint32_t>(entry.payload.size() + 30);
  w.U32(entry.typeId).U32(size).U16(entry.version);
  for (uint32_t figure : entry.memory) w.U32(figure);
  return w.bytes();
}

Bytes EntryBytes(const FixtureEntry& entry) {
  ByteWriter w;
  Bytes header = EntryHeaderBytes(entry);
  // The checksum covers the 26 header bytes and not the payload, so a changed payload leaves it
  // valid.
  uint32_t checksum = ReferenceFnv1(header.data(), header.size());
  // Flipping one bit is enough to make the sum differ from the right one.
  if (entry.badChecksum) checksum ^= 1;
  w.Raw(header).U32(checksum).Raw(entry.payload);
  return w.bytes();
}

SdsFixture& SdsFixture::Type(const std::string& name, uint32_t tableValue) {
  types.push_back({name, tableValue});
  return *this;
}

// `entries` and `names` grow together, because DescriptorText pairs them by index. Code that adds
// to one list directly shifts or drops that pairing.
SdsFixture& SdsFixture::Entry(uint32_t typeId, uint16_t version, const Bytes& payload,
                              const std::string& name) {
  FixtureEntry entry;
  entry.typeId = typeId;
  entry.version = version;
  entry.payload = payload;
  entries.push_back(entry);
  names.push_back(name);
  return *this;
}

Bytes SdsFixture::DataStreamBytes() const {
  ByteWriter w;
  for (const FixtureEntry& entry : entries) w.Raw(EntryBytes(entry));
  return w.bytes();
}

Bytes SdsFixture::BlockTable() const {
  ByteWriter w;
  w.Text("UEzl").Raw(StreamHeader(blockSize));
  // Chunks given by the test go in as they are, with one end marker behind them; the entries are
  // then left out of the block table, though Build still counts them and sums their memory.
  if (!chunks.empty()) {
    for (const Bytes& chunk : chunks) w.Raw(chunk);
    w.Raw(EndMarker());
    return w.bytes();
  }
  Bytes data = DataStreamBytes();
  // A block size of 0 still goes into the stream header, but the data is then cut into a single
  // chunk.
  size_t step = blockSize == 0 ? data.size() : blockSize;
  for (size_t at = 0, chunk = 0; at < data.size(); at += step, ++chunk) {
    // The last piece may be shorter: 40000 bytes with blocks of 16384 give pieces of 16384, 16384
    // and 7232.
    Bytes piece(data.begin() + at, data.begin() + std::min(data.size(), at + step));
    // `chunkDeflated` decides for the chunks it covers, by index; `deflate` decides for the rest.
    bool deflated = chunk < chunkDeflated.size() ? chunkDeflated[chunk] : deflate;
    w.Raw(deflated ? DeflatedChunk(piece, 1, deflateLevel) : StoredChunk(piece));
  }
  // With `writerEnding`, data that is empty or fills its last block exactly gets a second end
  // marker: 32768 bytes in blocks of 16384 end with two, 40000 bytes with one. The test for empty
  // data must come first, since `step` is 0 when both the data and the block size are.
  if (writerEnding && (data.empty() || data.size() % step == 0)) w.Raw(EndMarker());
  w.Raw(EndMarker());
  return w.bytes();
}

static std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string DescriptorFor(const std::vector<std::pair<std::string, std::string>>& entries,
                          const std::vector<MemoryFigures>& figures) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n";
  if (entries.empty()) {
    out << "<xml />\n";
    return out.str();
  }
  out << "<xml>\n";
  static const char* const kFigures[] = {"SlotRamRequired", "SlotVramRequired", "OtherRamRequired",
                                         "OtherVramRequired"};
  for (size_t i = 0; i < entries.size(); ++i) {
    // `figures` may be shorter than `entries`; resources without figures get zeros.
    MemoryFigures memory = i < figures.size() ? figures[i] : MemoryFigures{0, 0, 0, 0};
    out << "    <ResourceInfo>\n"
        << "        <CustomDebugInfo />\n"
        << "        <TypeName>" << EscapeXml(entries[i].first) << "</TypeName>\n"
        << "        <SourceDataDescription>" << EscapeXml(entries[i].second)
        << "</SourceDataDescription>\n";
    for (int f = 0; f < 4; ++f) {
      out << "        <" << kFigures[f] << " __type=\"int\">" << memory[f] << "</" << kFigures[f]
          << ">\n";
    }
    out << "    </ResourceInfo>\n";
  }
  out << "</xml>\n";
  return out.str();
}

std::string SdsFixture::DescriptorText() const {
  // `explicitDescriptor` is what allows an empty descriptor, which would otherwise be taken as not
  // set and generated.
  if (explicitDescriptor || !descriptor.empty()) return descriptor;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<MemoryFigures> figures;
  for (size_t i = 0; i < names.size(); ++i) {
    // There may be more names than entries. Such a name counts as type 0 with zero figures, and a
    // type id beyond the type table is called "Unknown".
    uint32_t typeId = i < entries.size() ? entries[i].typeId : 0;
    std::string typeName = typeId < types.size() ? types[typeId].name : "Unknown";
    pairs.emplace_back(typeName, names[i]);
    const uint32_t* memory = i < entries.size() ? entries[i].memory : nullptr;
    figures.push_back(memory != nullptr ? MemoryFigures{memory[0], memory[1], memory[2], memory[3]}
                                        : MemoryFigures{0, 0, 0, 0});
  }
  return DescriptorFor(pairs, figures);
}

// The type table, block table and descriptor are made first, because the header holds their
// offsets, which follow from their sizes.
Bytes SdsFixture::Build() const {
  ByteWriter typeTable;
  typeTable.U32(static_cast<uint32_t>(types.size()));
  for (size_t i = 0; i < types.size(); ++i) {
    typeTable.U32(static_cast<uint32_t>(i)).U32(static_cast<uint32_t>(types[i].name.size()));
    typeTable.Text(types[i].name).U32(types[i].tableValue);
  }
  Bytes blockTable = BlockTable();
  std::string descriptorText = DescriptorText();

  // The type table starts behind 16 bytes of file header, the 13 fields of `body` (52 bytes) and
  // their checksum (4). A field added to either part must change this number too.
  uint32_t typeTableOffset = 72;
  uint32_t blockTableOffset = typeTableOffset + static_cast<uint32_t>(typeTable.bytes().size());
  uint32_t descriptorOffset = blockTableOffset + static_cast<uint32_t>(blockTable.size());
  uint32_t totals[4] = {0, 0, 0, 0};
  for (const FixtureEntry& entry : entries) {
    for (int i = 0; i < 4; ++i) totals[i] += entry.memory[i];
  }
  // A `resourceCount` from 0 up is written even when it differs from the number of entries.
  uint32_t count = resourceCount >= 0 ? static_cast<uint32_t>(resourceCount)
                                      : static_cast<uint32_t>(entries.size());

  ByteWriter body;
  body.U32(typeTableOffset).U32(blockTableOffset).U32(descriptorOffset);
  for (uint32_t total : totals) body.U32(total);
  body.U32(1).U32(0x37393337).U32(11065).U32(0).U32(0).U32(count);

  ByteWriter file;
  file.U32(0x00534453).U32(19).U32(0x00004350).U32(0x5FFB74F3);
  // This sum covers the 52 bytes of `body` alone, not the 16 bytes before them.
  file.Raw(body.bytes()).U32(ReferenceFnv1(body.bytes().data(), body.bytes().size()));
  file.Raw(typeTable.bytes()).Raw(blockTable).Text(descriptorText);
  return file.bytes();
}

// RegistryIndex takes a type's place in this map as its index, so the sorted order of the keys
// matters: "Actors" is 0 and "AudioSectors" 3. A new name moves every type sorted behind it up by
// one.
static const std::map<std::string, uint16_t>& Versions() {
  static const std::map<std::string, uint16_t> versions = {{"Actors", 4},
                                                           {"AnimalTrafficPaths", 1},
                                                           {"Animation2", 1},
                                                           {"AudioSectors", 6},
                                                           {"Collisions", 2},
                                                           {"Cutscene", 3},
                                                           {"Effects", 2},
                                                           {"EntityDataStorage", 1},
                                                           {"FrameNameTable", 3},
                                                           {"FrameResource", 28},
                                                           {"FxActor", 1},
                                                           {"FxAnimSet", 1},
                                                           {"IndexBufferPool", 2},
                                                           {"ItemDesc", 3},
                                                           {"MemFile", 2},
                                                           {"Mipmap", 2},
                                                           {"NAV_AIWORLD_DATA", 0},
                                                           {"NAV_HPD_DATA", 0},
                                                           {"NAV_OBJ_DATA", 0},
                                                           {"PREFAB", 0},
                                                           {"Script", 2},
                                                           {"Sound", 5},
                                                           {"SoundTable", 2},
                                                           {"Speech", 2},
                                                           {"Table", 1},
                                                           {"Texture", 2},
                                                           {"Translokator", 1},
                                                           {"VertexBufferPool", 2},
                                                           {"XML", 3}};
  return versions;
}

uint16_t RegistryVersion(const std::string& typeName) { return Versions().at(typeName); }

uint32_t RegistryIndex(const std::string& typeName) {
  const auto& versions = Versions();
  auto found = versions.find(typeName);
  // An unknown name throws the same exception type as the at() in RegistryVersion, here with the
  // name as its message.
  if (found == versions.end()) throw std::out_of_range(typeName);
  return static_cast<uint32_t>(std::distance(versions.begin(), found));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  ByteWriter w;
  for (const Bytes& part : parts) w.Raw(part);
  return w.bytes();
}

Bytes RandomBytes(size_t size, unsigned seed) {
  // The C++ standard fixes the output of mt19937, so a seed gives the same bytes on every system.
  // Each byte is the low 8 bits of one output.
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  return bytes;
}

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Checks a whole chunk, size and flag included, against the layouts StoredChunk and DeflatedChunk
// write. Length checks come before the reads they guard, as `u32` does no checking of its own.
bool IsWriterLaidOut(const std::string& chunk) {
  Bytes bytes = ToBytes(chunk);
  auto u32 = [&bytes](size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  };
  if (bytes.size() < 5) return false;
  if (bytes[4] == 0) return u32(0) + 5 == bytes.size();
  // 37 is the five bytes of size and flag plus the head of 32; a shorter chunk cannot hold the
  // fields read below.
  if (bytes[4] != 1 || bytes.size() < 37) return false;
  // Offsets are written as 5 plus the place in the head: 0 is the inflated size, 4 the head size,
  // 16 the deflated size.
  uint32_t compressed = u32(5 + 16);
  if (u32(0) != 32 + compressed || bytes.size() != 37 + size_t{compressed}) return false;
  if (u32(5 + 4) != 32 || u32(5 + 8) != 0x14000 || u32(5 + 12) != 0x080F0001 || u32(5 + 20) != 0 ||
      u32(5 + 24) != 0 || u32(5 + 28) != 0) {
    return false;
  }
  // The zlib stream must end exactly at the chunk's end.
  Bytes plain(u32(5));
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = bytes.data() + 37;
  stream.avail_in = compressed;
  stream.next_out = plain.data();
  stream.avail_out = static_cast<uInt>(plain.size());
  int result = inflate(&stream, Z_FINISH);
  // The stream has to end, use up all its input and fill the claimed size exactly; too little or
  // too much on either side fails.
  bool whole = result == Z_STREAM_END && stream.avail_in == 0 && stream.avail_out == 0;
  inflateEnd(&stream);
  return whole;
}

std::vector<std::string> StoredChunks(const std::string& archive) {
  auto u32 = [&archive](size_t at) {
    // A plain char may be signed. Without the step through uint8_t, a byte of 0xFF would widen to
    // 0xFFFFFFFF and spoil the higher bytes.
    return static_cast<uint32_t>(static_cast<uint8_t>(archive[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(archive[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(archive[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(archive[at + 3])) << 24;
  };
  std::vector<std::string> chunks;
  // The offset of the block table is in bytes 20 to 23, the second field of the body that Build
  // writes behind its 16-byte header.
  if (archive.size() < 24) return chunks;
  // The block table's magic and stream header come first.
  size_t at = u32(20) + 4 + StreamHeader(16384).size();
  while (at + 5 <= archive.size()) {
    uint32_t size = u32(at);
    // A size of 0 is the end marker. A chunk that would run past the archive also ends the walk,
    // and the chunks found before it are returned.
    if (size == 0 || at + 5 + size > archive.size()) break;
    chunks.push_back(archive.substr(at, 5 + size));
    at += 5 + size;
  }
  return chunks;
}

// Paths are UTF-8: std::filesystem::u8path passes them on as such (a
// plain string would be read in the ANSI code page on Windows).
std::string ReadFile(const std::string& path) {
  // Binary mode keeps Windows from changing line ends. A file that cannot be opened gives an empty
  // string.
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, const std::string& text) { WriteFile(path, ToBytes(text)); }

}  // namespace morvane_test
