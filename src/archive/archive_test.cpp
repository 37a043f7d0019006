/*
 * Exercises the archive reader and writer against known bytes: damaged containers are opened and
 * walked, and written archives are compared with layouts assembled by hand. The reader tests make
 * small edits to one two-type fixture, so they depend on fixed offsets into its header and type
 * table. The writer tests drive Create, the appends, the finishing call and Commit in that order,
 * then inspect the file or read it back through the reader. Where entry bytes are compared
 * directly, the chunks are stored undeflated. Write failures are staged on top of an in-memory
 * file system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "archive/byte_order.h"
#include "format/resource_types.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "platform/system_file_system.h"
#include "support/chunk_codings.h"
#include "support/recording_faults.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"

namespace morvane {
namespace {

using morvane_test::Bytes;
using morvane_test::ByteWriter;
using morvane_test::Coding;
using morvane_test::EndMarker;
using morvane_test::RecordingFaults;
using morvane_test::SdsFixture;
using morvane_test::TempDir;

// Largest deflated ÷ plain ratio at which a chunk is kept deflated. For a full block of 16384
// bytes that means at most 14729 bytes; a larger result is stored plain.
constexpr float kDefaultRatio = 0.899f;

// The four bytes from `offset` must lie inside `bytes`; nothing here checks the range.
uint32_t U32At(const Bytes& bytes, size_t offset) { return LoadU32(&bytes[offset]); }

// Leaves the checksums as they were. That is enough for the type table and block table, which the
// body checksum does not cover; a field in bytes 16 to 67 needs PutBodyField, or the checksum no
// longer fits it.
void PutU32(Bytes* bytes, size_t offset, uint32_t value) { StoreU32(&(*bytes)[offset], value); }

// Sets a header body field and keeps the body checksum right.
void PutBodyField(Bytes* bytes, size_t offset, uint32_t value) {
  // The field goes in before the hash is taken. The checksum at 68 covers the 52 body bytes from
  // 16 to 67, so a refusal after this call comes from the field's value and not from a stale
  // checksum.
  PutU32(bytes, offset, value);
  PutU32(bytes, 68, morvane_test::ReferenceFnv1(bytes->data() + 16, 52));
}

// Texture (table value 0) and IndexBufferPool (3), one entry of each.
SdsFixture TwoTypeFixture() {
  // Several tests rely on the exact shape: the type order fixes the offsets below, and the last
  // payload, "ibp", is the 3 bytes that the walk test counts on.
  SdsFixture fixture;
  fixture.Type("Texture", 0).Type("IndexBufferPool", 3);
  fixture.Entry(0, 2, morvane_test::ToBytes("texel"), "tex");
  fixture.Entry(1, 2, morvane_test::ToBytes("ibp"), "pool");
  return fixture;
}

using Mutation = std::function<void(Bytes*)>;

// Writes TwoTypeFixture, changed by `mutate`, and returns its path.
std::string WriteFixture(const TempDir& dir, const Mutation& mutate) {
  // The damage is applied to the finished bytes, so nothing built into the fixture is recalculated
  // after it. The file name is fixed: a second call in the same directory overwrites the first
  // fixture.
  Bytes bytes = TwoTypeFixture().Build();
  mutate(&bytes);
  std::string path = dir / "fixture.sds";
  morvane_test::WriteFile(path, bytes);
  return path;
}

// Offsets in TwoTypeFixture's type table.
constexpr size_t kTypeCount = 72;
// The type table starts at 72, right after the 16-byte prefix, the 52-byte body and its 4-byte
// checksum. Its count takes 4 bytes, so the first type begins at 76.
constexpr size_t kFirstTypeId = 76;
// A type is stored as id, name length, name and table value. The id and length take 4 bytes each:
// 76 + 8 = 84.
constexpr size_t kFirstTypeName = 84;
// "Texture" has 7 characters and no terminator, which puts the value at 91, not on a 4-byte
// boundary.
constexpr size_t kFirstTableValue = kFirstTypeName + 7;
// The next type follows the 4-byte value directly, at 95.
constexpr size_t kSecondTypeId = kFirstTableValue + 4;

TEST(ArchiveReaderTest, OpenChecksEveryPartOfTheContainer) {
  // One edit per case, with the expected outcome of Open. Body fields are changed through
  // PutBodyField so that the offset itself is tested; the checksum cases change a byte directly to
  // leave the two in disagreement. Limits are tried on both sides, such as a block size of 16 MiB
  // and one byte more.
  struct Case {
    const char* what;
    Mutation mutate;
    bool opens;
  } cases[] = {
      {"valid archive", [](Bytes*) {}, true},
      {"empty file", [](Bytes* b) { b->clear(); }, false},
      {"ends inside the prefix", [](Bytes* b) { b->resize(10); }, false},
      {"ends inside the header body", [](Bytes* b) { b->resize(40); }, false},
      {"ends inside the type table", [](Bytes* b) { b->resize(kFirstTypeName + 3); }, false},
      {"wrong magic", [](Bytes* b) { (*b)[2] = 'X'; }, false},
      {"wrong version", [](Bytes* b) { PutU32(b, 4, 20); }, false},
      {"platform not PC", [](Bytes* b) { (*b)[8] = 'X'; }, false},
      {"wrong prefix checksum", [](Bytes* b) { (*b)[12] ^= 1; }, false},
      {"body checksum one bit off", [](Bytes* b) { (*b)[68] ^= 0x10; }, false},
      {"body one bit off", [](Bytes* b) { (*b)[64] ^= 0x01; }, false},
      // Fixed and reserved words are kept as read, never examined.
      {"other fixed words",
       [](Bytes* b) {
         // Covers the five words at 44, 48, 52, 56 and 60. The loop stops before 64, which holds
         // resourceCount and is not one of the fixed or reserved words.
         for (size_t at = 44; at < 64; at += 4) PutBodyField(b, at, 0xA5A5A5A5);
       },
       true},
      // Type names are case-sensitive.
      {"type name not in the registry", [](Bytes* b) { (*b)[kFirstTypeName] = 't'; }, false},
      {"Texture with table value 1", [](Bytes* b) { PutU32(b, kFirstTableValue, 1); }, false},
      {"type count the file cannot hold", [](Bytes* b) { PutU32(b, kTypeCount, 1000); }, false},
      {"type table offset beyond the end", [](Bytes* b) { PutBodyField(b, 16, 1u << 30); }, false},
      {"block table magic uEzl", [](Bytes* b) { (*b)[U32At(*b, 20)] = 'u'; }, false},
      {"block table offset beyond the end", [](Bytes* b) { PutBodyField(b, 20, 1u << 30); }, false},
      {"block size of 16 MiB", [](Bytes* b) { PutU32(b, U32At(*b, 20) + 4, 16u << 20); }, true},
      {"block size above 16 MiB", [](Bytes* b) { PutU32(b, U32At(*b, 20) + 4, (16u << 20) + 1); },
       false},
      {"descriptor offset at the end",
       [](Bytes* b) { PutBodyField(b, 24, static_cast<uint32_t>(b->size())); }, true},
      {"descriptor offset beyond the end",
       [](Bytes* b) { PutBodyField(b, 24, static_cast<uint32_t>(b->size() + 1)); }, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // A new listener and reader for each case, so that nothing left by a refused archive can
    // affect the next one.
    RecordingFaults faults;
    ArchiveReader archive(&faults);
    EXPECT_EQ(archive.Open(SystemFileSystem(), WriteFixture(dir, c.mutate).c_str()).ok(), c.opens)
        << c.what;
    // A refused Open must also leave the reader closed, not half open with the parts that had
    // already passed.
    EXPECT_EQ(archive.is_open(), c.opens) << c.what;
  }
  RecordingFaults faults;
  ArchiveReader archive(&faults);
  // A missing file is told apart from a damaged one by its status, so the code is checked here and
  // not just the failure.
  EXPECT_TRUE(archive.Open(SystemFileSystem(), (dir / "missing.sds").c_str()).IsNotFound());
}

// Caps the address space of the calling (child) process. Skipped under
// AddressSanitizer, which reserves far more address space for itself.
TEST(ArchiveReaderTest, CountsFromTheFileDoNotDriveAllocations) {
  // These counts are far beyond what the small fixture holds. A reader that reserved room for 2^28
  // types before looking at the file's size would need at least 1 GiB even at 4 bytes a type.
  struct Case {
    const char* what;
    Mutation mutate;
  } cases[] = {
      {"type count 2^32 - 1", [](Bytes* b) { PutU32(b, kTypeCount, 0xFFFFFFFF); }},
      {"type count 2^28", [](Bytes* b) { PutU32(b, kTypeCount, 1u << 28); }},
      {"block size 2^32 - 1", [](Bytes* b) { PutU32(b, U32At(*b, 20) + 4, 0xFFFFFFFF); }},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // The fixture is written by the parent, before the limit applies, so the child does nothing
    // but open it. The child exits with 0 when Open refuses and with 1 when it succeeds, the
    // reverse of what a glance suggests.
    std::string path = WriteFixture(dir, c.mutate);
    // In a child with 1 GiB of address space: an allocation driven by the
    // count would end it with an uncaught bad_alloc instead of a refusal.
    EXPECT_EXIT(
        {
          morvane_test::LimitAddressSpace(1u << 30);
          RecordingFaults faults;
          ArchiveReader archive(&faults);
          morvane_test::ExitImmediately(archive.Open(SystemFileSystem(), path.c_str()).ok() ? 1
                                                                                            : 0);
        },
        testing::ExitedWithCode(0), "")
        << c.what;
  }
}

TEST(ArchiveReaderTest, TypeTableMapsArchiveTypeIdsByPosition) {
  TempDir dir;
  // The stored ids are not examined: the position is the archive type id.
  std::string path = WriteFixture(dir, [](Bytes* b) {
    // 5 and 9 are neither the positions 0 and 1 nor valid for each other, so a reader that used
    // the stored ids would map the entries wrongly.
    PutU32(b, kFirstTypeId, 5);
    PutU32(b, kSecondTypeId, 9);
  });
  RecordingFaults faults;
  ArchiveReader archive(&faults);
  ASSERT_TRUE(archive.Open(SystemFileSystem(), path.c_str()).ok());
  StreamReader* stream = archive.stream();
  // Position 0 yields the registry index of Texture and position 1 yields 12, whatever ids are
  // stored.
  EXPECT_EQ(archive.typeMap(), (std::vector<uint32_t>{kTextureType, 12}));
  uint32_t index = 0, size = 0;
  ASSERT_EQ(archive.NextEntry(&index, &size), EntryStep::kFound);
  EXPECT_EQ(index, kTextureType);
  // NextEntry leaves the stream at the payload, so the payload has to be skipped or read before
  // the next entry header can be found.
  stream->Skip(size);
  ASSERT_EQ(archive.NextEntry(&index, &size), EntryStep::kFound);
  EXPECT_EQ(index, 12u);  // IndexBufferPool
}

// The lines a walk ends with, in order, for archives damaged each way; the
// walk skips every payload, as a quiet listing does.
TEST(ArchiveReaderTest, WalkFaultsTellEachDamageInOrder) {
  const std::string early = "Warning: Stream not fully processed!\n";
  const std::string cut =
      "Warning: Data stream ends 5 bytes before the end of the last resource!\n";
  const std::string descriptor = "Warning: Resource descriptor ends early or cannot be read!\n";
  // Taken from an unchanged fixture; the cases that cut the descriptor drop the last 3 characters
  // of this text.
  const std::string whole = TwoTypeFixture().DescriptorText();
  const struct {
    const char* what;
    // -1 leaves the fixture's own count. The fixture holds two entries, so a count of 3 makes the
    // walk run out of data one entry early.
    int64_t resourceCount;
    // The size field counts 30 bytes of overhead plus the payload, so the true value for "ibp" is
    // 33. The damaged case stores 38, which promises the 5 missing bytes that the expected message
    // names.
    int64_t lastSize;  // the last entry's size field, when >= 0
    std::string descriptorText;
    std::vector<std::string> lines;
  } cases[] = {
      {"whole", -1, -1, whole, {}},
      {"more entries counted than held", 3, -1, whole, {early}},
      {"the last payload claims 5 bytes more", -1, 30 + 3 + 5, whole, {cut}},
      {"a descriptor cut short", -1, -1, whole.substr(0, whole.size() - 3), {descriptor}},
      {"both", 3, -1, whole.substr(0, whole.size() - 3), {early, descriptor}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SdsFixture fixture = TwoTypeFixture();
    // The overrides must be set before Build, which turns them into bytes.
    fixture.resourceCount = c.resourceCount;
    fixture.entries.back().sizeOverride = c.lastSize;
    fixture.descriptor = c.descriptorText;
    std::string path = dir / "walk.sds";
    morvane_test::WriteFile(path, fixture.Build());
    RecordingFaults faults;
    ArchiveReader archive(&faults);
    ASSERT_TRUE(archive.Open(SystemFileSystem(), path.c_str()).ok());
    uint32_t index = 0, size = 0;
    // Declared outside the loop because WalkFaults needs the step that ended the walk.
    EntryStep step;
    while ((step = archive.NextEntry(&index, &size)) == EntryStep::kFound) {
      archive.stream()->Skip(size);
      EXPECT_NE(archive.currentName(), nullptr);  // names are taken, as a listing does
    }
    std::vector<std::string> lines;
    // The faults are compared as a whole list, so both their order and the absence of further
    // lines are checked. With two kinds of damage, the data stream is reported before the
    // descriptor.
    for (const Status& fault : archive.WalkFaults(step)) {
      EXPECT_TRUE(fault.IsCorruption());
      lines.push_back(fault.message());
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(faults.count(), 0);  // a walk's end is for the operation to tell
  }
}

TEST(ArchiveWriterTest, CreateWithoutResourcesWritesTheWholeLayout) {
  TempDir dir;
  std::string path = dir / "empty.sds";
  const uint32_t types[] = {kTextureType, 12};
  {
    RecordingFaults faults;
    ArchiveWriter archive(&faults);
    ASSERT_TRUE(
        archive.Create(SystemFileSystem(), path.c_str(), 2, types, Coding(kDefaultRatio)).ok());
    EXPECT_TRUE(archive.HasType(kTextureType));
    EXPECT_TRUE(archive.HasType(12));
    EXPECT_FALSE(archive.HasType(kSoundType));
    // An index past the end of the registry must be answered with false, not looked up in the map.
    EXPECT_FALSE(archive.HasType(kResourceTypeCount));
    // Only a finished archive takes the place of the file.
    EXPECT_FALSE(archive.Commit().ok());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The refused Commit has abandoned the archive, so a second Create is needed before Finish can
    // succeed.
    ASSERT_TRUE(
        archive.Create(SystemFileSystem(), path.c_str(), 2, types, Coding(kDefaultRatio)).ok());
    EXPECT_TRUE(archive.Finish().ok());
    EXPECT_TRUE(archive.Commit().ok());
  }

  ByteWriter typeTable;
  // The ids are the positions 0 and 1, while the last word of each type is its table value, 0 and
  // 3. The table takes 4 + 19 + 27 = 50 bytes.
  typeTable.U32(2).U32(0).U32(7).Text("Texture").U32(0);
  typeTable.U32(1).U32(15).Text("IndexBufferPool").U32(3);
  ByteWriter blockTable;
  // With no data in the stream two end markers are expected; the tests that append entries expect
  // one after their chunk.
  blockTable.Text("UEzl")
      .Raw(morvane_test::StreamHeader(16384, 4))
      .Raw(EndMarker())
      .Raw(EndMarker());
  // 72 + 50 = 122 for these two types, as the block table follows the type table without padding.
  uint32_t blockTableOffset = 72 + static_cast<uint32_t>(typeTable.bytes().size());
  ByteWriter body;
  body.U32(72).U32(blockTableOffset);
  // The descriptor begins directly behind the block table, so its offset is the sum of the two.
  body.U32(blockTableOffset + static_cast<uint32_t>(blockTable.bytes().size()));
  body.U32(0).U32(0).U32(0).U32(0);        // memory totals
  body.U32(1).U32(0x37393337).U32(11065);  // fixed words
  body.U32(0).U32(0).U32(0);               // reserved words, resourceCount
  ByteWriter file;
  // The lengths are given because the strings hold zero bytes, at which a plain literal would end.
  file.Text(std::string("SDS\0", 4)).U32(19).Text(std::string("PC\0\0", 4)).U32(0x5FFB74F3);
  file.Raw(body.bytes()).U32(morvane_test::ReferenceFnv1(body.bytes().data(), 52));
  file.Raw(typeTable.bytes()).Raw(blockTable.bytes()).Text(morvane_test::DescriptorFor({}));

  EXPECT_EQ(morvane_test::ReadFile(path), std::string(file.bytes().begin(), file.bytes().end()));
}

// The reason a write fails reaches the caller of the writer: a full device
// stays NoSpace through the buffered file, the chunk writer and the
// replacement file, so that the operation can tell it from a refusal.
TEST(ArchiveWriterTest, AFailureKeepsItsReason) {
  const struct {
    const char* what;
    // Stages one fault before Create runs. The fault may surface in a later call than the one that
    // caused it, since writes are buffered, so the test does not say which step has to fail.
    std::function<void(FaultInjectingFileSystem&)> stage;
    Status::Code code;
  } cases[] = {
      {"full device", [](FaultInjectingFileSystem& f) { f.FillAfter(1000); },
       Status::Code::kNoSpace},
      {"refused create",
       [](FaultInjectingFileSystem& f) { f.Fail(FaultyCall::kCreate, 0, "a.sds"); },
       Status::Code::kIoError},
      {"refused write", [](FaultInjectingFileSystem& f) { f.Fail(FaultyCall::kWrite, 0, "a.sds"); },
       Status::Code::kIoError},
      {"refused rename", [](FaultInjectingFileSystem& f) { f.Fail(FaultyCall::kRename, 0, ""); },
       Status::Code::kIoError},
  };
  const uint32_t types[] = {12};
  const uint32_t memory[4] = {0, 0, 0, 0};
  // Random bytes hardly deflate, so the archive is sure to grow past the 1000 bytes that the full
  // device still takes.
  const Bytes payload = morvane_test::RandomBytes(300000, 9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memoryFiles;
    FaultInjectingFileSystem files(memoryFiles);
    c.stage(files);
    RecordingFaults faults;
    ArchiveWriter archive(&faults);
    Status status = archive.Create(files, "a.sds", 1, types, Coding(kDefaultRatio));
    // Each step runs only while the status is ok, so the first failure is carried unchanged to the
    // check at the end.
    if (status.ok()) status = archive.AppendEntry(12, memory, 300000, "a");
    if (status.ok()) status = archive.stream()->Write(payload.data(), 300000);
    if (status.ok()) status = archive.Finish();
    if (status.ok()) status = archive.Commit();
    EXPECT_EQ(status.code(), c.code) << status.message();
    // Shows that the staged fault was really reached; otherwise a failure from another cause could
    // pass for it.
    EXPECT_TRUE(files.fired());
    // Asked of the file system underneath, past the fault layer: a failed archive must not appear
    // under the target name.
    EXPECT_FALSE(memoryFiles.IsRegularFile("a.sds"));
  }
}

TEST(ArchiveWriterTest, AppendEntryWritesHeaderChecksumAndTotals) {
  TempDir dir;
  std::string path = dir / "entries.sds";
  const uint32_t types[] = {kTextureType, 12};
  // The figures are chosen to overflow: 0xFFFFFFFF + 2 wraps to 1 in the first total and 3 +
  // 0xFFFFFFFF wraps to 2 in the last.
  const uint32_t textureMemory[4] = {0xFFFFFFFF, 1, 2, 3};
  const uint32_t poolMemory[4] = {2, 0, 0, 0xFFFFFFFF};
  Bytes payload = morvane_test::RandomBytes(1000, 3);
  {
    RecordingFaults faults;
    ArchiveWriter archive(&faults);
    // -c 0: every chunk stored, so the entry bytes stand plainly in the file.
    ASSERT_TRUE(archive.Create(SystemFileSystem(), path.c_str(), 2, types, Coding(0.0f)).ok());
    StreamWriter* stream = archive.stream();
    // Refused before anything is written: a type that Create was not given,
    // a payload whose entry size would wrap around.
    EXPECT_EQ(archive.AppendEntry(kSoundType, poolMemory, 0, "sound").code(),
              Status::Code::kInvalid);
    // The smallest payload that wraps: 0xFFFFFFFF - 29 plus the 30 bytes of overhead is exactly
    // 2^32, which would be stored as 0.
    EXPECT_EQ(archive.AppendEntry(kTextureType, poolMemory, 0xFFFFFFFF - 29, "huge").code(),
              Status::Code::kInvalid);
    ASSERT_TRUE(archive.AppendEntry(kTextureType, textureMemory, 1000, "tex").ok());
    ASSERT_TRUE(stream->Write(payload.data(), 1000).ok());
    ASSERT_TRUE(archive.AppendEntry(12, poolMemory, 0, "pool").ok());
    EXPECT_TRUE(archive.Finish().ok());
    EXPECT_FALSE(archive.Finish().ok());  // only an archive being written ends
    EXPECT_TRUE(archive.Commit().ok());
  }
  Bytes file = morvane_test::ToBytes(morvane_test::ReadFile(path));
  // Totals wrap modulo 2^32; resourceCount counts both entries.
  EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 44),
            (ByteWriter().U32(1).U32(1).U32(2).U32(2).bytes()));
  // Two, not four: the refused appends must not have been counted.
  EXPECT_EQ(U32At(file, 64), 2u);

  morvane_test::FixtureEntry texture;
  // The position of the type in `types`, not its registry index; the pool entry below gets 1 for
  // the same reason.
  texture.typeId = 0;
  texture.version = 2;
  texture.payload = payload;
  for (int i = 0; i < 4; ++i) texture.memory[i] = textureMemory[i];
  morvane_test::FixtureEntry pool;
  pool.typeId = 1;
  pool.version = 2;
  for (int i = 0; i < 4; ++i) pool.memory[i] = poolMemory[i];
  Bytes entries = morvane_test::Concat({EntryBytes(texture), EntryBytes(pool)});
  // 1000 payload bytes plus 30 of overhead.
  EXPECT_EQ(U32At(entries, 4), 1030u);
  // Both entries together are far smaller than a 16384-byte block, so they share a single stored
  // chunk.
  Bytes expected =
      morvane_test::Concat({morvane_test::ToBytes("UEzl"), morvane_test::StreamHeader(16384),
                            morvane_test::StoredChunk(entries), EndMarker()});
  // The data stream is what lies between the block table offset at 20 and the descriptor offset at
  // 24.
  EXPECT_EQ(Bytes(file.begin() + U32At(file, 20), file.begin() + U32At(file, 24)), expected);

  RecordingFaults faults;
  ArchiveReader archive(&faults);
  ASSERT_TRUE(archive.Open(SystemFileSystem(), path.c_str()).ok());
  uint32_t index = 0, size = 0;
  ASSERT_EQ(archive.NextEntry(&index, &size), EntryStep::kFound);
  // The reader hands back the payload size, with the 30 bytes of overhead already taken off the
  // stored 1030.
  EXPECT_EQ(size, 1000u);
}

// A dump record goes in as it stands: its size, version and memory figures
// kept, the archive's type id and a new checksum in place of the registry
// index and the dump's checksum; the descriptor is the caller's bytes.
TEST(ArchiveWriterTest, CopiedEntriesKeepTheirFieldsAndTheDescriptorIsTheCallers) {
  TempDir dir;
  std::string path = dir / "copied.sds";
  const uint32_t types[] = {kTextureType, 12};
  EntryHeader copied;
  copied.typeId = 12;  // a registry index, as a dump stores it
  copied.size = 30 + 3;
  copied.version = 77;  // not the registry's: kept as the dump has it
  for (int i = 0; i < 4; ++i) copied.memory[i] = 5 + i;
  const std::string descriptor = "<xml>copied</xml>";
  {
    RecordingFaults faults;
    ArchiveWriter archive(&faults);
    ASSERT_TRUE(archive.Create(SystemFileSystem(), path.c_str(), 2, types, Coding(0.0f)).ok());
    ASSERT_TRUE(archive.AppendCopiedEntry(copied).ok());
    ASSERT_TRUE(archive.stream()->Write("abc", 3).ok());
    EntryHeader foreign = copied;
    foreign.typeId = kSoundType;  // not in the type table: nothing written
    EXPECT_EQ(archive.AppendCopiedEntry(foreign).code(), Status::Code::kInvalid);
    // Descriptor bytes are refused while the data stream is still open, because their place in the
    // file is not yet known.
    EXPECT_EQ(archive.AppendDescriptorBytes("x", 1).code(), Status::Code::kInvalid);
    ASSERT_TRUE(archive.FinishForDescriptor().ok());
    // Split in two to show that successive calls continue where the last one ended.
    ASSERT_TRUE(archive.AppendDescriptorBytes(descriptor.data(), 5).ok());
    ASSERT_TRUE(archive.AppendDescriptorBytes(descriptor.data() + 5, descriptor.size() - 5).ok());
    ASSERT_TRUE(archive.Commit().ok());
  }
  Bytes file = morvane_test::ToBytes(morvane_test::ReadFile(path));
  EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 44),
            (ByteWriter().U32(5).U32(6).U32(7).U32(8).bytes()));
  // The foreign entry was refused before it could be counted.
  EXPECT_EQ(U32At(file, 64), 1u);
  morvane_test::FixtureEntry entry;
  // Registry index 12 is second in `types`, so it is stored as 1.
  entry.typeId = 1;
  entry.version = 77;
  entry.payload = morvane_test::ToBytes("abc");
  for (int i = 0; i < 4; ++i) entry.memory[i] = 5 + i;
  Bytes expected =
      morvane_test::Concat({morvane_test::ToBytes("UEzl"), morvane_test::StreamHeader(16384),
                            morvane_test::StoredChunk(EntryBytes(entry)), EndMarker()});
  EXPECT_EQ(Bytes(file.begin() + U32At(file, 20), file.begin() + U32At(file, 24)), expected);
  // Runs to the end of the file: nothing may follow the caller's descriptor.
  EXPECT_EQ(std::string(file.begin() + U32At(file, 24), file.end()), descriptor);
}

TEST(ArchiveWriterTest, WrittenArchivesReadBack) {
  struct Resource {
    uint32_t type;
    Bytes payload;
    std::string name;
  };
  // A mix of payloads: 40000 zeros that deflate well and span several blocks, random bytes that do
  // not, an empty one and a tiny one. The second name holds characters that XML must escape, and
  // Texture occurs twice to show that entries share one type.
  const Resource resources[] = {
      {kTextureType, Bytes(40000, 0), "textures/wall.dds"},
      {kSoundType, morvane_test::RandomBytes(20000, 4), "A & <B>"},
      {12, Bytes(), "empty"},
      {kTextureType, morvane_test::RandomBytes(7, 5), "not available"},
  };
  const uint32_t types[] = {kTextureType, kSoundType, 12};
  const uint32_t memory[4] = {1, 2, 3, 4};
  TempDir dir;
  std::string path = dir / "round.sds";
  {
    RecordingFaults faults;
    ArchiveWriter archive(&faults);
    ASSERT_TRUE(
        archive.Create(SystemFileSystem(), path.c_str(), 3, types, Coding(kDefaultRatio)).ok());
    StreamWriter* stream = archive.stream();
    for (const Resource& r : resources) {
      uint32_t size = static_cast<uint32_t>(r.payload.size());
      ASSERT_TRUE(archive.AppendEntry(r.type, memory, size, r.name.c_str()).ok());
      // For the empty resource this writes 0 bytes, and data() may then be null.
      ASSERT_TRUE(stream->Write(r.payload.data(), size).ok());
    }
    ASSERT_TRUE(archive.Finish().ok());
    ASSERT_TRUE(archive.Commit().ok());
  }
  RecordingFaults faults;
  ArchiveReader archive(&faults);
  ASSERT_TRUE(archive.Open(SystemFileSystem(), path.c_str()).ok());
  StreamReader* stream = archive.stream();
  for (const Resource& r : resources) {
    uint32_t index = 0, size = 0;
    ASSERT_EQ(archive.NextEntry(&index, &size), EntryStep::kFound) << r.name;
    EXPECT_EQ(index, r.type);
    // The name comes from the descriptor and the type from the data stream, so this also shows
    // that the two stay in step.
    EXPECT_STREQ(archive.currentName(), r.name.c_str());
    Bytes payload(size);
    EXPECT_EQ(stream->Read(payload.data(), size), size);
    EXPECT_EQ(payload, r.payload) << r.name;
  }
  uint32_t index = 0, size = 0;
  // A clean end is its own step, distinct from damage, and must bring no faults with it.
  EXPECT_EQ(archive.NextEntry(&index, &size), EntryStep::kEnd);
  EXPECT_TRUE(archive.WalkFaults(EntryStep::kEnd).empty());
  EXPECT_EQ(faults.count(), 0);
}

}  // namespace
}  // namespace morvane
