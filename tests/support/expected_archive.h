// What the end-to-end tests expect of created archives and extracted
// folders, built independently of the tool's own writer.
#ifndef MORVANE_TESTS_SUPPORT_EXPECTED_ARCHIVE_H_
#define MORVANE_TESTS_SUPPORT_EXPECTED_ARCHIVE_H_

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace morvane_test {

struct BuiltResource {
  std::string type;
  std::string name;  // descriptor name
  std::string payload;
  std::array<uint32_t, 4> memory = {0, 0, 0, 0};  // in the entry and the descriptor
};

// The archive that `c -c 0` writes for these resources, its type table
// holding `types` in this order.
std::string ExpectedArchive(const std::vector<std::string>& types,
                            const std::vector<BuiltResource>& resources);

// Compares two archives without printing kilobytes when they differ.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

// Every regular file below `directory`, by its relative name, with its
// content.
using FileMap = std::map<std::string, std::string>;
FileMap FilesIn(const std::string& directory);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_EXPECTED_ARCHIVE_H_
