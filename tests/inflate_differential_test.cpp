// The fuzz corpora and regressions of the archive readers, inflated chunk by
// chunk by the tool's inflater and by zlib alone: the same outcome and the
// same bytes for every chunk, so that every input gives what it gave before
// libdeflate inflated the chunks.
#include <gtest/gtest.h>

#include <string>

#include "support/inflate_check.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

TEST(InflateDifferentialTest, FuzzCorporaInflateAsWithZlib) {
  InflateComparison comparison;
  size_t archives = 0;
  for (const char* folder : {"fuzz/corpus/list", "fuzz/corpus/extract", "fuzz/regressions/list",
                             "fuzz/regressions/extract"}) {
    const std::string directory = std::string(MORVANE_TEST_SOURCE_DIR) + "/" + folder;
    for (const std::string& name : ListFiles(directory)) {
      Bytes file = ToBytes(ReadFile(directory + "/" + name));
      if (file.size() < 24) continue;
      ++archives;
      uint32_t blockTable = uint32_t{file[20]} | uint32_t{file[21]} << 8 |
                            uint32_t{file[22]} << 16 | uint32_t{file[23]} << 24;
      CompareInflaters(file, blockTable, std::string(folder) + "/" + name, &comparison);
    }
  }
  EXPECT_GE(archives, 8u);
  EXPECT_GT(comparison.chunks, 0u);
  for (const std::string& difference : comparison.differences) ADD_FAILURE() << difference;
}

}  // namespace
}  // namespace morvane_test
