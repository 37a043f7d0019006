// Sets the tool's chunk inflater against zlib alone, which judged every
// chunk before libdeflate came in: on each deflated chunk of an archive,
// both must take it or both refuse it, and give the same bytes.
#ifndef MORVANE_TESTS_SUPPORT_INFLATE_CHECK_H_
#define MORVANE_TESTS_SUPPORT_INFLATE_CHECK_H_

#include <string>
#include <vector>

#include "support/sds_builder.h"

namespace morvane_test {

struct InflateComparison {
  size_t chunks = 0;  // deflated chunks compared
  std::vector<std::string> differences;
};

// Walks the block table at `blockTable` in `file` (read byte by byte here)
// as far as its chunks are whole and fit their blocks, as the reader would
// meet them, and compares both inflaters on every deflated chunk.
void CompareInflaters(const Bytes& file, size_t blockTable, const std::string& label,
                      InflateComparison* comparison);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_INFLATE_CHECK_H_
