#include "create/dump_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/archive_writer.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/file.h"
#include "platform/memory_file_system.h"
#include "support/chunk_codings.h"
#include "support/recording_faults.h"

namespace morvane {
namespace {

// The descriptor bytes behind a dump's end record go into the new archive
// as they are; a write the archive refuses on the way is returned, not
// dropped, and the archive then never takes the place of the earlier file.
TEST(SdsDumpTest, CopyDumpDescriptorReturnsAWriteTheArchiveRefuses) {
  const std::string descriptor = "<xml><ResourceInfo/></xml>";
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    MemoryFileSystem memory;
    memory.WriteFile("a.dump", descriptor);
    memory.WriteFile("new.sds", "earlier");
    FaultInjectingFileSystem files(memory);
    FileReader dump = std::move(FileReader::Open(files, "a.dump")).value();
    ASSERT_TRUE(dump.is_open());
    CopyBuffer buffer;
    ASSERT_TRUE(buffer.Allocate().ok());
    morvane_test::RecordingFaults faults;
    ArchiveWriter archive(&faults);
    ASSERT_TRUE(archive.Create(files, "new.sds", 0, nullptr, morvane_test::Coding(0.0f)).ok());
    ASSERT_TRUE(archive.FinishForDescriptor().ok());
    if (refused) files.Fail(FaultyCall::kWrite, 1);
    Status copied = CopyDumpDescriptor(&dump, &archive, &buffer);
    EXPECT_EQ(copied.ok(), !refused);
    EXPECT_EQ(files.fired(), refused);
    EXPECT_EQ(archive.Commit().ok(), !refused);
    Result<std::string> read = memory.ReadFile("new.sds");
    ASSERT_TRUE(read.ok());
    const std::string& written = read.value();
    if (refused) {
      EXPECT_EQ(written, "earlier");
    } else {
      ASSERT_GT(written.size(), descriptor.size());
      EXPECT_EQ(written.substr(written.size() - descriptor.size()), descriptor);
    }
    EXPECT_EQ(faults.count(), 0);
  }
}

}  // namespace
}  // namespace morvane
