// The entries of an archive as `u` reads them before it changes anything:
// where each lies in the data stream and in the descriptor, and the layout
// of its payload.
#ifndef MORVANE_TRANSFER_ARCHIVE_CONTENTS_H_
#define MORVANE_TRANSFER_ARCHIVE_CONTENTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/entry.h"
#include "report/reporter.h"
#include "transfer/payload_layout.h"

namespace morvane {

struct OldEntry {
  uint64_t start = 0;  // data-stream position of its header, past 4 GiB in a large stream
  uint32_t registryIndex = 0;
  EntryHeader header;
  std::string name;  // descriptor name
  size_t descriptorStart = 0, descriptorEnd = 0;
  PayloadLayout layout;

  uint64_t payloadStart() const { return start + kEntryOverhead; }
  uint32_t payloadSize() const { return header.size - kEntryOverhead; }
  uint64_t end() const { return start + header.size; }
};

// Walks every entry of the open archive, reading the layout of each
// payload. False, after the walk's faults (the lines `e` gives), for a
// damaged archive.
[[nodiscard]] bool ReadEntries(ArchiveReader* archive, std::vector<OldEntry>* entries,
                               Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_ARCHIVE_CONTENTS_H_
