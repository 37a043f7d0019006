// Where the parts of a stored payload lie, as `u` needs them to give a
// resource new content in the form `e` writes it: the stored name and the
// end of the head of the kinds that keep a name of their own, and the file
// records of a script directory. Each kind reads its own (its row's
// LayoutReader in kinds/kinds.h) with its own head layout.
#ifndef MORVANE_KINDS_PAYLOAD_LAYOUT_H_
#define MORVANE_KINDS_PAYLOAD_LAYOUT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kinds/script.h"
#include "resource_io/payload_reader.h"

namespace morvane {

// One file record of a script directory; offsets count from the start of
// the payload.
struct ScriptRecord {
  ScriptFileHead head;  // its hash words, stored name and size
  uint32_t begin = 0;   // of its hash words
  uint32_t contentBegin = 0;
  uint32_t contentEnd = 0;
};

// A script directory: its head, and its records in payload order, as far
// as the payload holds them whole.
struct ScriptLayout {
  ScriptDirectoryHead directory;
  std::vector<ScriptRecord> records;
};

struct PayloadLayout {
  // Sound, audio sectors, memory file: the name the payload stores.
  std::string storedName;
  bool hasStoredName = false;
  // The head could be read as the kind lays it out (a memory file of
  // another file count than 1 cannot).
  bool known = true;
  // Where the data behind the head begins.
  uint32_t headEnd = 0;
  // Only a script directory has one: an archive of many resources of other
  // kinds keeps no room for it in each.
  std::unique_ptr<ScriptLayout> script;

  // The script's records; none for any other kind.
  const std::vector<ScriptRecord>& records() const;
};

// Reads the layout of a payload of the type at `registryIndex` and
// consumes the whole payload. Contents are passed over, never read; a
// payload cut short gives the parts it holds.
PayloadLayout ReadPayloadLayout(uint32_t registryIndex, PayloadReader* payload);

}  // namespace morvane

#endif  // MORVANE_KINDS_PAYLOAD_LAYOUT_H_
