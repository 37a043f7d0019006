// What one resource is, as the archive is walked: where it lies, what it
// weighs, the CRC-32 of its payload and what its kind's head says, read in
// one pass over the payload. The JSON listing, the comparison of two
// archives and the preview all take their facts from here, so that they
// agree on every value.
//
// This header declares only values and the reading routine: the listing
// includes it, and reaches nothing of extraction or creation through it.
#ifndef MORVANE_KINDS_RESOURCE_FACTS_H_
#define MORVANE_KINDS_RESOURCE_FACTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/dds_facts.h"
#include "format/name_pattern.h"

namespace morvane {

class ArchiveReader;

// One file of a script directory, as its record stores it.
struct ScriptFileFacts {
  std::string name;
  uint32_t size = 0;
  uint32_t hash[4] = {0, 0, 0, 0};  // the four hash words, in record order
};

// Which of the kind facts a resource has.
enum class KindFacts : uint8_t {
  kNone,     // generic, or not interpreted (-r)
  kImage,    // texture, mipmap: `dds` (absent: no valid DDS header)
  kScript,   // `files`
  kSound,    // sound, audio sectors: `dataSize`
  kMemFile,  // memory file: its stored name alone
};

struct ResourceFacts {
  // The #N that `u` takes: the place in archive order from 0, counted over
  // every resource whatever a filter shows.
  uint32_t index = 0;
  uint32_t registryIndex = 0;
  // The descriptor's name; absent where it has none ("not available").
  std::optional<std::string> name;
  // The name the payload stores (sounds, audio sectors, memory files);
  // absent for the other kinds. A script's directory name is `directory`.
  std::optional<std::string> stored;
  std::string directory;
  // Where the entry starts in the data stream, its payload size, and the
  // entry header's SlotRam, SlotVram, OtherRam, OtherVram figures.
  uint64_t offset = 0;
  uint32_t size = 0;
  uint32_t memory[4] = {0, 0, 0, 0};
  // zlib's CRC-32 of every payload byte: the bytes `e -r` writes.
  uint32_t crc32 = 0;
  // False when the data stream ended inside the payload (a damaged chunk,
  // the end of the archive): then the CRC-32 and kind facts are of the
  // bytes that arrived.
  bool complete = true;

  // Whether the kind's fields agree with the payload size: no field asked
  // for more than the payload held, and nothing is left behind them (the
  // plain listing's "Fields of resource ... do not match"). A memory file
  // whose count is not 1 has no known layout behind it: `otherFileCount`.
  bool fieldsMatchSize = true;
  bool otherFileCount = false;

  KindFacts kind = KindFacts::kNone;
  std::optional<DdsFacts> dds;
  std::vector<ScriptFileFacts> files;
  uint32_t dataSize = 0;
};

// How much of a payload ReadResourceFacts interprets.
struct FactsOptions {
  // False under -r: the payload is one opaque block, as extraction takes
  // it then, so no kind facts (`kind` stays kNone, `stored` absent).
  bool interpretKinds = true;
};

// Reads the facts of the entry that `archive` has just read (NextEntry
// gave kFound with `registryIndex` and `payloadSize`; `index` is its place
// in the walk), consuming its whole payload once: the kind's head is
// decoded with the kind's own field layout while every byte passes into
// the CRC-32. Names are kept whole. Memory: the names and one record per
// script file, which the payload's bytes bound. A head that disagrees with
// its size gives the facts it holds; nothing is printed.
[[nodiscard]] ResourceFacts ReadResourceFacts(ArchiveReader* archive, uint32_t index,
                                              uint32_t registryIndex, uint32_t payloadSize,
                                              const FactsOptions& options = FactsOptions());

// Whether `-p` selects the resource: a pattern matches its descriptor
// name or its stored name, or, for a script directory, its directory name
// or the stored name of one of its files. Every resource while `patterns`
// is empty.
bool SelectedByName(const ResourceFacts& facts, const NamePatterns& patterns);

}  // namespace morvane

#endif  // MORVANE_KINDS_RESOURCE_FACTS_H_
