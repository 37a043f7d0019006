// The table of resource types that follows the archive header.
#ifndef MORVANE_ARCHIVE_TYPE_TABLE_H_
#define MORVANE_ARCHIVE_TYPE_TABLE_H_

#include <cstdint>
#include <vector>

#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

// Reads the table at `offset` into `typeMap` (archive type id → registry
// index). Corruption for a name the registry lacks, a table value that
// differs from the registry, or a count the rest of the file cannot hold.
[[nodiscard]] Status ReadTypeTable(FileReader* file, uint32_t offset,
                                   std::vector<uint32_t>* typeMap);

// Writes the table for `count` registry indices at the file's position and
// fills `typeMap` (registry index → archive type id, kNoType when absent).
// Invalid for an index beyond the registry; the file's own failure (IoError,
// NoSpace) when it refuses bytes.
[[nodiscard]] Status WriteTypeTable(FileWriter* file, uint32_t count, const uint32_t* indices,
                                    std::vector<uint32_t>* typeMap);

}  // namespace morvane

#endif  // MORVANE_ARCHIVE_TYPE_TABLE_H_
