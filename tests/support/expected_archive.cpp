/*
 * Builds the bytes an archive should hold through SdsFixture, and reads a folder into a map from
 * name to content, so that tests can compare whole results at once.
 */
#include "support/expected_archive.h"

#include <algorithm>

#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {

std::string ExpectedArchive(const std::vector<std::string>& types,
                            const std::vector<BuiltResource>& resources) {
  SdsFixture fixture;
  fixture.writerEnding = true;
  for (const std::string& type : types) fixture.Type(type);
  for (const BuiltResource& resource : resources) {
    // An entry refers to its type by position in `types`: with {"A", "B"}, a resource of type "B"
    // gets id 1.
    uint32_t id =
        static_cast<uint32_t>(std::find(types.begin(), types.end(), resource.type) - types.begin());
    fixture.Entry(id, RegistryVersion(resource.type), ToBytes(resource.payload), resource.name);
    for (int i = 0; i < 4; ++i) fixture.entries.back().memory[i] = resource.memory[i];
  }
  Bytes bytes = fixture.Build();
  return std::string(bytes.begin(), bytes.end());
}

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // When one archive is the beginning of the other, the loop stops at the shorter size: sizes 3
  // and 5 with equal first bytes give offset 3.
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at offset " << at;
}

FileMap FilesIn(const std::string& directory) {
  FileMap files;
  for (const std::string& name : ListFiles(directory)) {
    files[name] = ReadFile(directory + "/" + name);
  }
  return files;
}

}  // namespace morvane_test
