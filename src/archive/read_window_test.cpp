#include "archive/read_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace morvane {
namespace {

// A file of `size` bytes (byte i is i % 251) that counts the reads made.
class CountingFile : public RandomAccessFile {
 public:
  explicit CountingFile(size_t size) : bytes_(size) {
    for (size_t i = 0; i < size; ++i) bytes_[i] = static_cast<uint8_t>(i % 251);
  }
  size_t ReadAt(uint64_t offset, void* destination, size_t size) const override {
    ++reads;
    if (offset >= bytes_.size()) return 0;
    size_t n = std::min<size_t>(size, bytes_.size() - offset);
    memcpy(destination, bytes_.data() + offset, n);
    return n;
  }
  Result<uint64_t> Size() const override { return static_cast<uint64_t>(bytes_.size()); }
  bool ReadFailed() const override { return false; }
  mutable int reads = 0;

 private:
  std::vector<uint8_t> bytes_;
};

TEST(ReadWindowTest, ViewsComeFromAsFewReadsAsTheWindowAllows) {
  CountingFile file(1000);
  ReadWindow window(&file, 100);
  ASSERT_TRUE(window.Init().ok());
  const struct {
    uint64_t offset;
    size_t size;
    size_t available;  // bytes the view holds
    int reads;         // reads of the file so far
  } cases[] = {
      {0, 10, 10, 1},                         // the first view reads a window
      {10, 90, 90, 1},                        // up to its last byte, from the same read
      {5, 20, 20, 1},                         // back inside it
      {95, 10, 10, 2},                        // across its end: a new window from there
      {195, 0, 0, 2},                         // nothing at its very end
      {300, 100, 100, 3}, {950, 100, 50, 4},  // the file ends first
      {960, 30, 30, 4},   {1000, 5, 0, 5},    // past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    size_t available = 12345;
    const uint8_t* bytes = window.View(c.offset, c.size, &available);
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(file.reads, c.reads);
    for (size_t i = 0; i < available; ++i) {
      ASSERT_EQ(bytes[i], static_cast<uint8_t>((c.offset + i) % 251)) << i;
    }
  }
}

}  // namespace
}  // namespace morvane
