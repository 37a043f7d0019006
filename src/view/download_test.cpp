/*
 * Checks the names and bytes that downloads get, first SafeFileName alone and then MakeDownload on
 * an archive held in memory. The second test reads that archive into an index once and asks it for
 * several resources and forms, then for files and an image it cannot give.
 */
#include "view/download.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_file_system.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"

namespace morvane {
namespace {

using morvane_test::Text;

// The work goes byte by byte, so a letter of two UTF-8 bytes becomes two underscores. In ".."
// replacing the first dot is enough, since "_." no longer names the parent folder.
TEST(DownloadTest, SafeFileNameKeepsThePlainLastPartAlone) {
  const struct {
    const char* name;
    const char* safe;
  } cases[] = {
      {"textures/city/wall 03.dds", "wall 03.dds"},
      {"..\\..\\windows\\win.ini", "win.ini"},
      {"../../../../etc/passwd", "passwd"},
      {"a\"b;c\r\nSet-Cookie: x", "a_b_c__Set-Cookie_ x"},
      {"caf\xC3\xA9.lua", "caf__.lua"},
      {".hidden", "_hidden"},
      {"..", "_."},
      {"dir/", "download"},
      {"", "download"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.name), c.safe) << c.name;
}

TEST(DownloadTest, GivesEachFormUnderTheNameEGivesIt) {
  MemoryFileSystem files;
  files.WriteFile("a.sds", Text(morvane_test::EveryTypeArchive(64, false).Build()));
  ArchiveIndex index;
  ASSERT_TRUE(index.Read(files, "a.sds").ok());
  // Resources 0 and 1 are both named tex.dds, and the MIP_ prefix keeps their files apart. The
  // number in Table_0 counts within the type, so resource 6 gets 0 as the first Table. `file`
  // matters for kScriptFile alone.
  const struct {
    uint32_t number;
    DownloadForm form;
    uint32_t file;
    const char* name;
    const char* body;  // nullptr: not checked here
  } cases[] = {
      {0, DownloadForm::kAsExtracted, 0, "tex.dds", "DDS texture image"},
      {1, DownloadForm::kAsExtracted, 0, "MIP_tex.dds", "DDS mip"},
      {2, DownloadForm::kAsExtracted, 0, "wind.fsb", nullptr},
      {4, DownloadForm::kScriptFile, 1, "util.lua", "return {}"},
      {6, DownloadForm::kAsExtracted, 0, "Table_0.bin", "first table"},
      {7, DownloadForm::kAsExtracted, 0, "XML_0.bin", "<a b=\"1\"/>"},
  };
  for (const auto& c : cases) {
    Result<Download> made = MakeDownload(index, c.number, c.form, c.file);
    ASSERT_TRUE(made.ok()) << made.status().message();
    const Download& download = made.value();
    EXPECT_EQ(download.fileName, c.name);
    if (c.body != nullptr) {
      EXPECT_EQ(download.body, c.body) << c.name;
    }
  }
  // The directory holds files 0 and 1, so 2 is the first number refused.
  Status noFile = MakeDownload(index, 4, DownloadForm::kScriptFile, 2).status();
  EXPECT_TRUE(noFile.IsNotFound());
  EXPECT_EQ(noFile.message(), "The resource has no such script file.");
  EXPECT_FALSE(MakeDownload(index, 6, DownloadForm::kScriptFile, 0).ok());
  // The fixture's texture does not hold a valid DDS header, so no PNG can be made. Searching with
  // rfind from position 0 tests for a prefix and leaves the detail after the colon open.
  const std::string reason = MakeDownload(index, 0, DownloadForm::kPng, 0).status().message();
  EXPECT_EQ(reason.rfind("Its image has no valid DDS header: ", 0), 0u) << reason;
}

}  // namespace
}  // namespace morvane
