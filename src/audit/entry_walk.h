// The walk of a test over every entry of a data stream: each entry header
// and its checksum, each typed payload head against its size, and every
// chunk on the way (StreamScan). A damaged entry header or chunk does not
// end it: it goes on behind the damage at the next place where an entry
// header and its checksum hold, searched byte by byte, so the work stays
// linear in the stream. Entries found after such a search are counted in
// a run of their own (a segment), since how many entries the damage hid
// is unknown.
#ifndef MORVANE_AUDIT_ENTRY_WALK_H_
#define MORVANE_AUDIT_ENTRY_WALK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "archive/entry.h"
#include "audit/stream_scan.h"

namespace morvane {

// An entry whose header and checksum hold.
struct FoundEntry {
  uint64_t offset = 0;  // of its entry header in the data stream
  uint32_t registryIndex = 0;
  EntryHeader header;
};

// Which resource a fault belongs to: the `ordinal`-th entry of segment
// `segment`, none the walk could tell (kUnknownResource), or the data
// stream as a whole (kOfTheStream).
constexpr int64_t kUnknownResource = -1;
constexpr int64_t kOfTheStream = -2;
struct WalkFault {
  size_t segment = 0;
  int64_t ordinal = -1;
  uint32_t registryIndex = 0;  // kNoType where the entry header was not read
  uint64_t offset = 0;         // data-stream offset the fault lies at
  std::string what;
};

struct WalkResult {
  std::vector<std::vector<FoundEntry>> segments;  // the first starts at the first entry
  std::vector<WalkFault> faults;                  // in stream order
  bool reachedEnd = false;                        // the end marker, in the last segment
  uint64_t chunks = 0;
};

struct WalkSettings {
  uint32_t resourceCount = 0;            // the header's count
  const std::vector<uint32_t>* typeMap;  // archive type id → registry index
  bool checkHeads = true;                // decode each typed payload head
};

// Walks `scan` to its end.
WalkResult WalkEntries(StreamScan* scan, const WalkSettings& settings);

}  // namespace morvane

#endif  // MORVANE_AUDIT_ENTRY_WALK_H_
