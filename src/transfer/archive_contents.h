// The entries of an archive as `u` reads them before it changes anything:
// where each lies in the data stream and in the descriptor, and the layout
// of its payload.
#ifndef MORVANE_TRANSFER_ARCHIVE_CONTENTS_H_
#define MORVANE_TRANSFER_ARCHIVE_CONTENTS_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/entry.h"
#include "platform/status.h"
#include "report/reporter.h"
#include "resources/payload_layout.h"

namespace morvane {

struct OldEntry {
  uint64_t start = 0;  // data-stream position of its header, past 4 GiB in a large stream
  uint32_t registryIndex = 0;
  EntryHeader header;
  std::string_view name;                            // descriptor name, held by the ArchiveContents
  uint32_t descriptorStart = 0, descriptorEnd = 0;  // a descriptor keeps to 32 bits
  PayloadLayout layout;

  uint64_t payloadStart() const { return start + kEntryOverhead; }
  uint32_t payloadSize() const { return header.size - kEntryOverhead; }
  uint64_t end() const { return start + header.size; }
};

// The entries and the descriptor text they were read with. A name is
// held where the text holds it, so that neither a long name nor a great
// many of them are held twice; only names decoded from entities are kept
// apart.
struct ArchiveContents {
  std::vector<OldEntry> entries;
  std::string descriptor;  // as read
  // Where the descriptor's entry for a resource added behind the last
  // goes (ArchiveReader::NextDescriptorEntryStart).
  std::optional<size_t> addedAt;

  ArchiveContents() = default;
  ArchiveContents(const ArchiveContents&) = delete;
  ArchiveContents& operator=(const ArchiveContents&) = delete;

 private:
  friend Status ReadEntries(ArchiveReader*, ArchiveContents*, Reporter&);
  std::deque<std::string> decodedNames_;  // never move once made
};

// Walks every entry of the open archive, reading the layout of each
// payload, then takes the descriptor text over from the archive. The first
// of the walk's faults, after all of them (the lines `e` gives), for a
// damaged archive; OutOfMemory after its message.
[[nodiscard]] Status ReadEntries(ArchiveReader* archive, ArchiveContents* contents,
                                 Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_ARCHIVE_CONTENTS_H_
