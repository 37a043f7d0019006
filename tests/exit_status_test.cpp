// The exit status of every operation: 0 when it did everything asked, 1
// when it ran to its end but left something out, 2 when it could not run or
// stopped. One row per situation, run as the real binary in one folder of
// prepared inputs; each row names a line its output must hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/byte_order.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"
#include "support/system.h"
#include "support/typed_payloads.h"

namespace morvane_test {
namespace {

// Goes with status 1 in each row that expects it, as does kDescriptorCut: the tool warns and still
// runs to its end. The closing newline is part of the match, so text added after the exclamation
// mark would fail the row.
const char kStreamCut[] = "Warning: Stream not fully processed!\n";
const char kDescriptorCut[] = "Warning: Resource descriptor ends early or cannot be read!\n";
// Goes with status 2 in each row that expects it, as does kFailed: there is no usable result to
// carry on with.
const char kUnopened[] = "Check that file exists and that it is a valid sds!\n";
const char kFailed[] = "Failed to process resource! Created sds is possibly corrupt!\n";

std::string MapOf(const std::string& resources) {
  return "<StreamMap>" + resources + "</StreamMap>";
}

std::string Resource(const std::string& children) {
  return "<Resource>" + children + "</Resource>";
}

// Keeps the first `length` bytes. `length` must not exceed the size, since the end iterator would
// then lie outside the vector.
Bytes Cut(const Bytes& bytes, size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length));
}

// Reads the descriptor's position, counted from the start of the archive, out of the header, so
// the cuts in SetUp follow the layout the builder chose. The archive must hold at least 28 bytes.
uint32_t DescriptorOffset(const Bytes& archive) { return morvane::LoadU32(&archive[24]); }

// The first chunk's deflated bytes no longer start a zlib stream.
Bytes WithUninflatableFirstChunk(const SdsFixture& fixture) {
  // Needs a fixture with `deflate` set, because the offsets below are those of a deflated first
  // chunk.
  Bytes bytes = fixture.Build();
  size_t blockTable = morvane::LoadU32(&bytes[20]);
  // The deflated bytes start 46 bytes past the block table's offset. If the builder's layout
  // changes, this sum must change with it, or the flips below would damage some other field and
  // the row would test a different failure.
  size_t deflatedData = blockTable + 4 + 5 + 5 + 32;
  // Flipping every bit of the two zlib header bytes breaks both things inflate checks there. The
  // method nibble 8 becomes 7, and the 16-bit header value x becomes 65535 - x, which leaves
  // remainder 1 when divided by 31 where a valid header leaves 0.
  bytes[deflatedData] ^= 0xFF;
  bytes[deflatedData + 1] ^= 0xFF;
  return bytes;
}

// Fills a folder with good and damaged inputs, which the one test below runs the tool against row
// after row. Since the rows share that folder, they rely on the prepared inputs staying as SetUp
// wrote them.
class ExitStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The base for most archives here. Each damaged variant changes a copy, so one kind of damage
    // never leaks into another file.
    const SdsFixture whole = EveryTypeArchive(64, false);
    // Built once, so the descriptor offset read below belongs to exactly the bytes that are cut.
    const Bytes wholeBytes = whole.Build();
    WriteFile(dir_ / "good.sds", wholeBytes);
    WriteFile(dir_ / "good.dump", DumpOf(whole));
    // Cut inside the descriptor, at its start, inside its last end tag, and inside
    // the data stream, where the descriptor offset lies past the end.
    uint32_t descriptor = DescriptorOffset(wholeBytes);
    // The first three cuts keep the whole data stream, so the archive still opens and the rows
    // expect status 1 with kDescriptorCut. The fourth loses part of the stream and is expected not
    // to open at all, with status 2.
    WriteFile(dir_ / "cut-descriptor.sds", Cut(wholeBytes, descriptor + 40));
    WriteFile(dir_ / "cut-at-descriptor.sds", Cut(wholeBytes, descriptor));
    WriteFile(dir_ / "cut-end-tag.sds", Cut(wholeBytes, wholeBytes.size() - 3));
    WriteFile(dir_ / "cut-data.sds", Cut(wholeBytes, descriptor - 100));

    // Two type records share the name Table and each has one entry, so both entries ask for the
    // file name Table_0.bin. The second is saved as Table_0_1.bin, and as nothing is lost the
    // status stays 0.
    SdsFixture twoTables;
    twoTables.Type("Table").Type("Table");
    twoTables.Entry(0, RegistryVersion("Table"), ToBytes("a"), "a");
    twoTables.Entry(1, RegistryVersion("Table"), ToBytes("b"), "b");
    WriteFile(dir_ / "duplicate.sds", twoTables.Build());

    // The first name would lead out of the output folder and is refused. The plain second entry
    // gives the run something to go on with, so the refusal counts as something left out, status
    // 1, and not as a stop.
    SdsFixture unsafe;
    unsafe.Type("Texture").Type("Table");
    unsafe.Entry(0, RegistryVersion("Texture"), Filler(14), "../evil.dds");
    unsafe.Entry(1, RegistryVersion("Table"), ToBytes("kept"), "kept");
    WriteFile(dir_ / "unsafe.sds", unsafe.Build());

    SdsFixture big;
    big.Type("Table");
    // 60000 bytes is twice the limit set by `smallFiles`, so writing the payload fails both as an
    // extracted file, which gives status 1, and inside a dump, which gives status 2.
    big.Entry(0, RegistryVersion("Table"), RandomBytes(60000, 5), "big");
    WriteFile(dir_ / "big.sds", big.Build());
    // An archive inside the folder it is extracted into, under the name of
    // its first extracted file.
    std::filesystem::create_directories(dir_ / "self");
    WriteFile(dir_ / "self/Table_0.bin", twoTables.Build());

    SdsFixture walkEnds = whole;
    // A bad checksum on the fourth entry ends the walk over the stream there, with good entries
    // before it. Listing, extracting and dumping must each report this.
    walkEnds.entries[3].badChecksum = true;
    WriteFile(dir_ / "walk-ends.sds", walkEnds.Build());

    SdsFixture streamEnds = whole;
    // The last entry claims 530 bytes while the stream holds 40 of them, hence the 490 in the
    // expected warnings. It has to be the last entry: a larger size on an earlier one would reach
    // into the entries after it.
    streamEnds.entries.back().sizeOverride = 30 + 500;
    WriteFile(dir_ / "stream-ends.sds", streamEnds.Build());

    SdsFixture fields;
    fields.Type("Sound");
    Bytes bankCut = SoundPayload("sfx/wind", Filler(100));
    // Drops 95 of the 100 bank bytes after the payload was built, so its fields describe more than
    // is there. The warning still names "sfx/wind", the name inside the payload, and not the
    // entry's own name "wind".
    bankCut.resize(bankCut.size() - 95);
    fields.Entry(0, RegistryVersion("Sound"), bankCut, "wind");
    WriteFile(dir_ / "fields.sds", fields.Build());

    SdsFixture deflated = whole;
    // Must be set before the archive is built, as the helper flips bytes inside a deflated chunk.
    deflated.deflate = true;
    WriteFile(dir_ / "uninflatable.sds", WithUninflatableFirstChunk(deflated));

    // A regular file standing where a folder is needed makes each path below "plain/" impossible
    // to create. Extracting there ends with status 2 at Stream.xml, but with -n it ends with
    // status 1 at the extracted files.
    WriteFile(dir_ / "plain", "a regular file, no folder");
    Bytes brokenDump = DumpOf(whole);
    // The first 40 bytes leave a dump that begins properly but has lost its end record.
    brokenDump.resize(40);
    WriteFile(dir_ / "broken.dump", brokenDump);

    std::filesystem::create_directories(dir_ / "maps");
    WriteFile(dir_ / "maps/a.bin", "A");
    WriteFile(dir_ / "maps/main.lua", "print()");
    // 1ull << 32 is 4294967296, one more than a 32-bit size can hold. The file is sparse so that
    // it need not take up 4 GiB of disk. If it cannot be made, the fatal assertion leaves SetUp
    // and the test body does not run.
    ASSERT_TRUE(MakeSparseFile(dir_ / "maps/huge.bin", 1ull << 32));
    // `good` is a finished resource element, while `script` holds only the children of one. That
    // lets missing-script.xml append a second Script before the element is closed.
    const std::string good = Resource("<Type>Table</Type><Path>a.bin</Path>");
    const std::string script =
        "<Type>Script</Type><Path>dir</Path>"
        "<Script><Name>dir/main.lua</Name><Path>main.lua</Path></Script>";
    WriteFile(dir_ / "maps/good.xml", MapOf(good + Resource(script)));
    // Like the other faulty maps built on `good`, this one puts a valid resource first, so the
    // fault is met after creation has already begun.
    WriteFile(dir_ / "maps/missing-source.xml",
              MapOf(good + Resource("<Type>Table</Type><Path>gone.bin</Path>")));
    WriteFile(dir_ / "maps/missing-script.xml",
              MapOf(Resource(script + "<Script><Name>dir/gone.lua</Name>"
                                      "<Path>gone.lua</Path></Script>")));
    // A Sound with neither name nor path is an incorrect definition and stops creation with status
    // 2, unlike a source file that cannot be found, which is skipped with status 1.
    WriteFile(dir_ / "maps/incorrect.xml", MapOf(good + Resource("<Type>Sound</Type>")));
    // 256 characters is one more than the 255 the expected message allows.
    WriteFile(dir_ / "maps/refused.xml",
              MapOf(good + Resource("<Type>Sound</Type><Name>" + std::string(256, 'n') +
                                    "</Name><Path>a.bin</Path>")));
    WriteFile(dir_ / "maps/too-large.xml",
              MapOf(good + Resource("<Type>Table</Type><Path>huge.bin</Path>")));
    WriteFile(dir_ / "maps/malformed.xml", "<StreamMap><Resource></Oops>");
  }

  // The folder each run works in, so the relative paths in the rows' arguments resolve here.
  TempDir dir_;
};

// To cover a new situation, add a row, and prepare its input in SetUp if it needs one. A new
// output name must also join the cleanup list at the end of the loop.
TEST_F(ExitStatusTest, EverySituationEndsWithItsStatus) {
  RunLimits smallFiles;
  // Lies between the small files, which must still be written, and the 60000-byte payload of
  // big.sds, which must not.
  smallFiles.fileSizeLimit = 30000;
  const struct {
    const char* situation;
    std::vector<std::string> args;
    int status;
    // Matched as a substring, so a row may give only the part of a message that matters, such as
    // "would not fit an sds entry".
    std::string line;  // held by the output; empty: the banner alone
    // A fileSizeLimit of 0 or more marks a row that depends on a capped file size.
    RunLimits limits;
  } cases[] = {
      // Everything done.
      {"whole archive", {"l", "good.sds"}, 0, "# Resource Types: 8", {}},
      {"whole archive, quiet", {"l", "-q", "good.sds"}, 0, "# Resource Types: 8", {}},
      {"whole archive, quiet as -l", {"l", "-l", "good.sds"}, 0, "# Resource Types: 8", {}},
      {"whole archive", {"e", "-o", "out", "good.sds"}, 0, "", {}},
      {"whole archive", {"e", "-s", "-o", "out.dump", "good.sds"}, 0, "", {}},
      {"whole map", {"c", "-o", "new.sds", "maps/good.xml"}, 0, "", {}},
      {"whole dump", {"c", "-s", "-o", "new.sds", "good.dump"}, 0, "", {}},
      {"a duplicate name saved under a new one",
       {"e", "-o", "dup", "duplicate.sds"},
       0,
       "Duplicate file name \"Table_0.bin\", saved as \"Table_0_1.bin\"!\n",
       {}},

      // Something left out.
      {"unsafe file name",
       {"e", "-o", "out", "unsafe.sds"},
       1,
       "Refusing unsafe file name \"../evil.dds\"!\n",
       {}},
      {"a file that is the input",
       {"e", "-o", "self", "self/Table_0.bin"},
       1,
       "Refusing file name \"Table_0.bin\": it is the sds being read!\n",
       {}},
      {"files that cannot be opened",
       {"e", "-n", "-o", "plain/out", "good.sds"},
       1,
       std::string("Unable to open \"plain/out") + kSeparator + "Table_0.bin\"!\n",
       {}},
      {"a file that cannot be written",
       {"e", "-o", "out", "big.sds"},
       1,
       std::string("Unable to write \"out") + kSeparator + "Table_0.bin\"!\n",
       smallFiles},
      {"a source file missing",
       {"c", "-o", "new.sds", "maps/missing-source.xml"},
       1,
       "Unable to open file \"gone.bin\". Ingoring...\n",
       {}},
      {"a script file missing",
       {"c", "-o", "new.sds", "maps/missing-script.xml"},
       1,
       "Unable to open script \"gone.lua\". Ingoring...\n",
       {}},
      {"a walk that ends early", {"l", "walk-ends.sds"}, 1, kStreamCut, {}},
      {"a walk that ends early", {"l", "-q", "walk-ends.sds"}, 1, kStreamCut, {}},
      {"a walk that ends early", {"e", "-o", "out", "walk-ends.sds"}, 1, kStreamCut, {}},
      {"a walk that ends early", {"e", "-s", "-o", "out.dump", "walk-ends.sds"}, 1, kStreamCut, {}},
      {"a data stream that ends inside the last resource",
       {"l", "-q", "stream-ends.sds"},
       1,
       "Warning: Data stream ends 490 bytes before the end of the last resource!\n",
       {}},
      {"a data stream that ends inside the last resource",
       {"e", "-o", "out", "stream-ends.sds"},
       1,
       "Warning: Data stream ends 490 bytes before the end of the last resource!\n",
       {}},
      {"a data stream that ends inside the last resource",
       {"e", "-s", "-o", "out.dump", "stream-ends.sds"},
       1,
       "Warning: Data stream ends 490 bytes before the end of the last resource!\n",
       {}},
      {"fields that disagree with the payload size",
       {"l", "fields.sds"},
       1,
       "Warning: Fields of resource \"sfx/wind\" do not match its payload size!\n",
       {}},
      {"fields that disagree with the payload size",
       {"e", "-o", "out", "fields.sds"},
       1,
       "Warning: Fields of resource \"sfx/wind\" do not match its payload size!\n",
       {}},
      {"a chunk that fails to decompress",
       {"l", "uninflatable.sds"},
       1,
       "Error: Stream not fully decompressed!\n",
       {}},
      {"a chunk that fails to decompress",
       {"e", "-s", "-o", "out.dump", "uninflatable.sds"},
       1,
       "Error: Stream not fully decompressed!\n",
       {}},
      {"cut inside the descriptor", {"l", "cut-descriptor.sds"}, 1, kDescriptorCut, {}},
      {"cut inside the descriptor", {"l", "-q", "cut-descriptor.sds"}, 1, kDescriptorCut, {}},
      {"cut inside the descriptor",
       {"e", "-o", "out", "cut-descriptor.sds"},
       1,
       kDescriptorCut,
       {}},
      {"cut inside the descriptor",
       {"e", "-s", "-o", "out.dump", "cut-descriptor.sds"},
       1,
       kDescriptorCut,
       {}},
      {"cut at the descriptor", {"l", "cut-at-descriptor.sds"}, 1, kDescriptorCut, {}},
      {"cut at the descriptor", {"e", "-o", "out", "cut-at-descriptor.sds"}, 1, kDescriptorCut, {}},
      {"cut inside the last end tag", {"l", "-q", "cut-end-tag.sds"}, 1, kDescriptorCut, {}},
      {"cut inside the last end tag",
       {"e", "-s", "-o", "out.dump", "cut-end-tag.sds"},
       1,
       kDescriptorCut,
       {}},
      {"a filter option without i or e",
       {"l", "-fx", "Texture", "good.sds"},
       1,
       "Unexpected option argument x!\n",
       {}},

      // Could not run, or stopped.
      {"no operation", {}, 2, "Usage: morvane <operation> [options] <input>\n", {}},
      {"no input", {"l"}, 2, "Usage: morvane <operation> [options] <input>\n", {}},
      {"unknown operation", {"x", "good.sds"}, 2, "Unknown operation x", {}},
      {"unknown option", {"l", "-y", "good.sds"}, 2, "Unknown option y!", {}},
      {"option without its value", {"e", "-o"}, 2, "Option -o needs a value!\n", {}},
      {"compression level out of range",
       {"c", "-z", "13", "-o", "new.sds", "Stream.xml"},
       2,
       "Invalid compression level 13! Give a level from 1 to 12.\n",
       {}},
      {"unknown type name",
       {"l", "-fi", "Nothing", "good.sds"},
       2,
       "Unknown resource type Nothing!\n",
       {}},
      {"no archive named", {"l", "-q"}, 2, "No sds file specified!", {}},
      {"no output named", {"e", "good.sds"}, 2, "No output path specified!\n", {}},
      {"no map named", {"c", "-o", "new.sds"}, 2, "No stream map file specified!\n", {}},
      {"archive that cannot be opened", {"l", "missing.sds"}, 2, kUnopened, {}},
      {"archive that cannot be opened", {"l", "-q", "missing.sds"}, 2, kUnopened, {}},
      {"archive that cannot be opened", {"e", "-o", "out", "missing.sds"}, 2, kUnopened, {}},
      {"archive that cannot be opened",
       {"e", "-s", "-o", "out.dump", "missing.sds"},
       2,
       kUnopened,
       {}},
      // v stops before it serves anything.
      {"archive that cannot be opened", {"v", "-b", "missing.sds"}, 2, kUnopened, {}},
      {"no archive named", {"v", "-b"}, 2, "No sds file specified!", {}},
      {"port out of range",
       {"v", "-t", "70000", "good.sds"},
       2,
       "Invalid port 70000! Give a port from 1 to 65535.\n",
       {}},
      {"argument after the input",
       {"v", "-b", "good.sds", "more"},
       2,
       "Unexpected argument \"more\" after the input!\n",
       {}},
      // A cut before the descriptor offset leaves no archive to open.
      {"cut inside the data stream", {"l", "cut-data.sds"}, 2, kUnopened, {}},
      {"cut inside the data stream", {"e", "-o", "out", "cut-data.sds"}, 2, kUnopened, {}},
      {"map that cannot be loaded",
       {"c", "-o", "new.sds", "missing.xml"},
       2,
       "Error loading stream map!\nFailed to open file\nLine 0",
       {}},
      {"map that does not parse",
       {"c", "-o", "new.sds", "maps/malformed.xml"},
       2,
       "Error loading stream map!\n",
       {}},
      {"dump that cannot be opened",
       {"c", "-s", "-o", "new.sds", "missing.dump"},
       2,
       "Unable to open sds dump \"missing.dump\"!",
       {}},
      {"dump refused as broken",
       {"c", "-s", "-o", "new.sds", "broken.dump"},
       2,
       "Sds dump \"broken.dump\" ends without an end record!\n",
       {}},
      {"dump that cannot be created",
       {"e", "-s", "-o", "plain/out.dump", "good.sds"},
       2,
       "Unable to open output file \"plain/out.dump\"!\n",
       {}},
      {"stream map that cannot be created",
       {"e", "-o", "plain/out", "good.sds"},
       2,
       std::string("Unable to create stream map file \"plain/out") + kSeparator + "Stream.xml\"!",
       {}},
      {"archive that cannot be created",
       {"c", "-o", "plain/new.sds", "maps/good.xml"},
       2,
       "Unable to create sds file \"plain/new.sds\"!\n",
       {}},
      {"archive that cannot be created",
       {"c", "-s", "-o", "plain/new.sds", "good.dump"},
       2,
       "Unable to create sds file \"plain/new.sds\"!\n",
       {}},
      {"dump that cannot be written",
       {"e", "-s", "-o", "out.dump", "big.sds"},
       2,
       "Unable to write output file \"out.dump\"!\n",
       smallFiles},
      {"dump that would be its own input",
       {"e", "-s", "-o", "good.sds", "good.sds"},
       2,
       "Refusing to write sds dump \"good.sds\": it is the sds being read!\n",
       {}},
      {"archive that would be its own input",
       {"c", "-o", "maps/good.xml", "maps/good.xml"},
       2,
       "Refusing to create sds file \"maps/good.xml\": it is the input \"maps/good.xml\"!\n",
       {}},
      {"archive that would be its own input",
       {"c", "-s", "-o", "good.dump", "good.dump"},
       2,
       "Refusing to create sds file \"good.dump\": it is the input \"good.dump\"!\n",
       {}},
      {"incorrect definition", {"c", "-o", "new.sds", "maps/incorrect.xml"}, 2, kFailed, {}},
      {"refused resource",
       {"c", "-o", "new.sds", "maps/refused.xml"},
       2,
       "Sound resource names must not be longer than 255 characters!\n",
       {}},
      {"resource past 4 GiB",
       {"c", "-o", "new.sds", "maps/too-large.xml"},
       2,
       "would not fit an sds entry: payloads stay below 4 GiB!\n",
       {}},
  };
  for (const auto& c : cases) {
    // Situations repeat, as "whole archive" does, so the arguments are added to tell which row
    // failed.
    SCOPED_TRACE(std::string(c.situation) + ": " + ::testing::PrintToString(c.args));
#ifdef _WIN32
    // Without a limit the write would succeed and the expected status would be wrong, so the row
    // is skipped before anything runs and leaves nothing to clean up.
    if (c.limits.fileSizeLimit >= 0) {
      printf("not on Windows: %s (no limit caps the size of a file a process writes)\n",
             c.situation);
      continue;
    }
#endif
    ToolResult result = RunTool(c.args, dir_.path(), c.limits);
    // EXPECT and not ASSERT, so one failing row does not keep the later ones from running.
    EXPECT_EQ(result.exitCode, c.status) << result.out;
    if (c.line.empty()) {
      // Compared for equality, so a run that did everything may not print a single warning beyond
      // the banner.
      EXPECT_EQ(result.out, kBanner);
    } else {
      EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
    }
    // With an error code, remove_all reports a failure there and does not throw, so trouble in
    // cleaning up cannot end the test.
    std::error_code ignored;
    // Each row starts without the outputs of the one before, or a leftover file could change what
    // it prints. The folder "self" is not cleared, which is fine while a single row extracts into
    // it.
    for (const char* output : {"out", "dup", "new.sds", "out.dump"}) {
      std::filesystem::remove_all(dir_ / output, ignored);
    }
  }
}

}  // namespace
}  // namespace morvane_test
