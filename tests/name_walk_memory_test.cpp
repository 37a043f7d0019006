// Memory that runs out while the descriptor's names are read, part by part
// as the walk asks for them: the run stops with "Out of memory!" and
// status 2, never with a resource listed or written under a name it does
// not have. The failure is staged through the XML parser's allocation
// functions, which only the descriptor's reading uses in these runs; the
// runs go in process on a file system in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory_file_system.h"
#include "support/run_in_process.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

using morvane::MemoryFileSystem;

// Counts the parser's allocations; fails every one after the first
// `allowed` of them.
struct ParserAllocations {
  static size_t made;
  static size_t allowed;

  static void* Allocate(size_t size) {
    if (made >= allowed) return nullptr;
    ++made;
    return malloc(size);
  }
  static void Deallocate(void* block) { free(block); }
};
size_t ParserAllocations::made = 0;
size_t ParserAllocations::allowed = 0;

// Lets the parser allocate `allowed` times while it lives.
class ScopedParserAllocations {
 public:
  explicit ScopedParserAllocations(size_t allowed) {
    ParserAllocations::made = 0;
    ParserAllocations::allowed = allowed;
    pugi::set_memory_management_functions(ParserAllocations::Allocate,
                                          ParserAllocations::Deallocate);
  }
  ~ScopedParserAllocations() { pugi::set_memory_management_functions(malloc, free); }
  ScopedParserAllocations(const ScopedParserAllocations&) = delete;
  ScopedParserAllocations& operator=(const ScopedParserAllocations&) = delete;

  size_t made() const { return ParserAllocations::made; }
};

// Enough resources that the descriptor is read in several parts.
constexpr int kResources = 3000;

std::string Archive() {
  SdsFixture archive;
  archive.Type("XML");
  for (int i = 0; i < kResources; ++i) {
    archive.Entry(0, RegistryVersion("XML"), ToBytes("<c" + std::to_string(i) + "/>"),
                  "cfg/entry_" + std::to_string(i));
  }
  return Text(archive.Build());
}

// The files under `folder` of `files`, with their bytes, paths from it.
void Collect(const MemoryFileSystem& files, const std::string& folder, const std::string& prefix,
             std::vector<std::pair<std::string, std::string>>* found) {
  for (const std::string& name : files.Names(folder)) {
    if (name.back() == kSeparator) {
      Collect(files, folder + kSeparator + name.substr(0, name.size() - 1), prefix + name, found);
      continue;
    }
    morvane::Result<std::string> bytes = files.ReadFile(folder + kSeparator + name);
    found->emplace_back(prefix + name, bytes.ok() ? bytes.value() : std::string());
  }
}

TEST(NameWalkMemoryTest, MemoryThatRunsOutStopsTheWalkWithOutOfMemory) {
  const std::string archive = Archive();
  const std::string stopped = "Out of memory!\n";
  const std::vector<std::vector<std::string>> runs = {
      {"l", "in.sds"},
      {"e", "-o", "out", "in.sds"},
      {"u", "-d", "cfg/entry_7", "-o", "new.sds", "in.sds"},
  };
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args[0]);
    MemoryFileSystem whole;
    whole.WriteFile("in.sds", archive);
    size_t needed = 0;
    InProcessResult full;
    {
      ScopedParserAllocations counting(SIZE_MAX);
      full = RunInProcess(args, whole);
      needed = counting.made();
    }
    ASSERT_EQ(full.exitCode, 0) << full.out;
    ASSERT_GT(needed, 4u);  // the parts of the text, one document each
    std::vector<std::pair<std::string, std::string>> wholeFiles;
    Collect(whole, "out", "", &wholeFiles);

    // From the first part on, half way through, and at the last allocation.
    for (size_t allowed : {size_t{0}, needed / 2, needed - 1}) {
      SCOPED_TRACE(allowed);
      MemoryFileSystem files;
      files.WriteFile("in.sds", archive);
      InProcessResult result;
      {
        ScopedParserAllocations failing(allowed);
        result = RunInProcess(args, files);
      }
      EXPECT_EQ(result.exitCode, 2);
      ASSERT_GE(result.out.size(), stopped.size());
      const std::string head = result.out.substr(0, result.out.size() - stopped.size());
      EXPECT_EQ(result.out.substr(head.size()), stopped) << result.out;
      // What came before the stop is what a whole run prints first: no
      // resource under "not available", no damage told.
      EXPECT_EQ(full.out.compare(0, head.size(), head), 0) << result.out;
      EXPECT_EQ(result.out.find("not available"), std::string::npos);
      // Every file written is one the whole run writes, with its bytes.
      std::vector<std::pair<std::string, std::string>> written;
      Collect(files, "out", "", &written);
      for (const auto& file : written) {
        if (file.first == "Stream.xml") continue;
        EXPECT_NE(std::find(wholeFiles.begin(), wholeFiles.end(), file), wholeFiles.end())
            << file.first;
      }
      EXPECT_FALSE(files.ReadFile("new.sds").ok());
    }
  }
}

}  // namespace
}  // namespace morvane_test
