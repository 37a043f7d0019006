/*
 * Gathers what can be told about one archive entry in a single pass over its payload: its place
 * and size, a CRC-32, and what the head of its kind states. ReadResourceFacts wraps the archive's
 * stream in a CrcStream and a PayloadReader bounded to the payload, then hands that reader to the
 * kind's function from a table, if there is one. Whatever that function leaves is skipped through
 * the same wrapper, so the checksum covers it too. SelectedByName tests the gathered names against
 * patterns.
 */
#include "resources/resource_facts.h"

#include <algorithm>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/byte_order.h"
#include "archive/entry.h"
#include "descriptor/descriptor.h"
#include "format/resource_types.h"
#include "resources/audio_sector.h"
#include "resources/crc32.h"
#include "resources/mem_file.h"
#include "resources/payload_head.h"
#include "resources/payload_reader.h"
#include "resources/script.h"
#include "resources/sound.h"
#include "resources/texture.h"

namespace morvane {

namespace {

// The archive's data stream with every byte that passes, read or skipped,
// taken into a CRC-32: the heads are decoded through it and the rest of
// the payload skipped through it, so that the payload is read once.
class CrcStream final : public StreamReader {
 public:
  explicit CrcStream(StreamReader* stream) : stream_(stream) {}

  // Checksums the bytes that arrived, not the bytes asked for: after a short read the rest of the
  // destination holds nothing from the stream.
  uint32_t Read(void* destination, uint32_t size) override {
    uint32_t got = stream_->Read(destination, size);
    crc_.Update(static_cast<const uint8_t*>(destination), got);
    return got;
  }

  // Skipping has to read, since a seek would leave the bytes out of the checksum. A skip of 40000
  // bytes goes in pieces of 16384, 16384 and 7232.
  void Skip(uint64_t size) override {
    while (size > 0) {
      uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(size, sizeof(buffer_)));
      uint32_t got = Read(buffer_, piece);
      if (got < piece) return;  // the stream ended
      size -= got;
    }
  }

  uint64_t Position() const override { return stream_->Position(); }
  uint32_t crc() const { return crc_.value(); }

 private:
  StreamReader* stream_;
  Crc32 crc_;
  uint8_t buffer_[16384];
};

template <uint32_t kHeaderSize>
void ReadImageFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kImage;
  // An empty payload has nothing remaining and no failed read, so the caller's size check would
  // pass it; the mismatch is set here. The bytes of a cut-off head stay unread for the caller to
  // skip.
  if (payload->remaining() < kHeaderSize) {  // no image behind the head
    facts->fieldsMatchSize = false;
    return;
  }
  ImageHead<kHeaderSize> head;
  DecodeHead(ImageHeadFields, payload, kWholeName, &head);
  // Taken before the read below, which lowers remaining(): ReadDdsFacts needs the size of the
  // whole image, not just of the bytes in the buffer.
  uint64_t imageSize = payload->remaining();
  uint8_t bytes[kDdsLongestHeader];
  uint32_t got =
      payload->Read(bytes, static_cast<uint32_t>(std::min<uint64_t>(imageSize, sizeof(bytes))));
  Result<DdsFacts> dds = ReadDdsFacts(bytes, got, imageSize);
  if (dds.ok()) facts->dds = std::move(dds.value());
  payload->SkipRest();
}

void ReadScriptFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kScript;
  ScriptDirectoryHead directory;
  DecodeHead(ScriptDirectoryHeadFields, payload, kWholeName, &directory);
  facts->directory = std::move(directory.directory);
  // A count larger than the records the payload holds ends at the payload,
  // as the listing's walk does.
  for (uint32_t i = 0; i < directory.fileCount; ++i) {
    ScriptFileHead file;
    if (!DecodeHead(ScriptFileHeadFields, payload, kWholeName, &file)) break;
    ScriptFileFacts entry;
    entry.name = std::move(file.name);
    entry.size = file.size;
    for (int word = 0; word < 4; ++word) entry.hash[word] = LoadU32(file.hash + 4 * word);
    // Added before the contents are skipped, so a last file whose contents are cut off is still
    // listed, with the size its record claims.
    facts->files.push_back(std::move(entry));
    payload->Skip(file.size);
  }
}

void ReadSoundFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kSound;
  SoundHead head;
  DecodeHead(SoundHeadFields, payload, kWholeName, &head);
  facts->stored = std::move(head.name);
  facts->dataSize = head.bankSize;
  // Skips the stated size, not the rest, so that a wrong size shows: with a 9-byte head and a
  // bankSize of 90, a payload of 109 bytes leaves 10, and the caller clears fieldsMatchSize.
  payload->Skip(head.bankSize);
}

void ReadAudioSectorFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kSound;
  AudioSectorHead head;
  DecodeHead(AudioSectorHeadFields, payload, kWholeName, &head);
  facts->stored = std::move(head.name);
  // The data is whatever follows the name.
  facts->dataSize = payload->remaining();
  payload->Skip(facts->dataSize);
}

void ReadMemFileFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kMemFile;
  MemFileHead head;
  bool known = DecodeHead(MemFileHeadFields, payload, kWholeName, &head);
  facts->stored = std::move(head.name);
  // Nothing behind such a head can be interpreted, so the rest is consumed here; left over, it
  // would count as a size mismatch.
  if (!known) {
    facts->otherFileCount = true;
    payload->SkipRest();
    return;
  }
  payload->Skip(head.fileSize);
}

using KindFactsReader = void (*)(PayloadReader* payload, ResourceFacts* facts);

struct KindFactsRow {
  uint32_t registryIndex;
  KindFactsReader read;
};

// The kinds whose heads say something; every other type is opaque.
const KindFactsRow kKindFacts[] = {
    {kAudioSectorsType, ReadAudioSectorFacts},
    {kMemFileType, ReadMemFileFacts},
    {kMipmapType, ReadImageFacts<kMipmapHeaderSize>},
    {kScriptType, ReadScriptFacts},
    {kSoundType, ReadSoundFacts},
    {kTextureType, ReadImageFacts<kTextureHeaderSize>},
};

KindFactsReader KindFactsOf(uint32_t registryIndex) {
  for (const KindFactsRow& row : kKindFacts) {
    if (row.registryIndex == registryIndex) return row.read;
  }
  return nullptr;
}

}  // namespace

ResourceFacts ReadResourceFacts(ArchiveReader* archive, uint32_t index, uint32_t registryIndex,
                                uint32_t payloadSize, const FactsOptions& options) {
  ResourceFacts facts;
  facts.index = index;
  facts.registryIndex = registryIndex;
  const char* name = archive->currentName();
  if (strcmp(name, kNotAvailable) != 0) facts.name = name;
  CrcStream stream(archive->stream());
  uint64_t start = stream.Position();
  // The stream stands behind the entry header and its checksum.
  facts.offset = start - kEntryOverhead;
  facts.size = payloadSize;
  std::copy(std::begin(archive->entryHeader().memory), std::end(archive->entryHeader().memory),
            facts.memory);
  PayloadReader payload(&stream, payloadSize);
  KindFactsReader read = options.interpretKinds ? KindFactsOf(registryIndex) : nullptr;
  if (read != nullptr) {
    read(&payload, &facts);
    // Has to come before SkipRest below, which uses up the leftover bytes this test looks for.
    if (payload.shortfall() || payload.remaining() != 0) facts.fieldsMatchSize = false;
  }
  payload.SkipRest();
  facts.crc32 = stream.crc();
  // A stream that ends early stops short: 600 bytes passed of a payloadSize of 1000 make this
  // false.
  facts.complete = stream.Position() - start == payloadSize;
  return facts;
}

bool SelectedByName(const ResourceFacts& facts, const NamePatterns& patterns) {
  if (patterns.Empty()) return true;
  if (facts.name && patterns.MatchesAny(*facts.name)) return true;
  if (facts.stored && patterns.MatchesAny(*facts.stored)) return true;
  // The directory is not filled for other kinds; without this test a pattern that accepts empty
  // text could match it.
  if (facts.kind != KindFacts::kScript) return false;
  if (patterns.MatchesAny(facts.directory)) return true;
  for (const ScriptFileFacts& file : facts.files) {
    if (patterns.MatchesAny(file.name)) return true;
  }
  return false;
}

}  // namespace morvane
