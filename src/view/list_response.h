// The JSON the page reads of the archive: the whole list in one compact
// response, columns rather than one object per row, so that 100,000
// resources arrive in a few megabytes and are parsed at once; and the
// facts of one resource, asked for when it is selected.
#ifndef MORVANE_VIEW_LIST_RESPONSE_H_
#define MORVANE_VIEW_LIST_RESPONSE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "format/type_filter.h"
#include "platform/status.h"
#include "view/archive_index.h"

namespace morvane {

// {"archive": its file name, "warnings": [lines], "types": [the names of
// the registry, by index], "imageTypes": [the registry indices whose
// preview is their image], "count": N, and one array of N values each:
// "type" (index into "types"), "name" (descriptor name or null), "stored"
// (stored name or null), "size" (payload bytes), "chunks" (0 stored, 1
// deflated, 2 both), "script" (a script directory's directory and file
// names, null for other kinds), "firstTypes" (the registry indices the page's type
// filter starts with, as -fi and -fe give them; null for every type),
// "firstNames" (the patterns of -p the name filter starts with; [] for
// none)}. A row's index in the arrays is its #N.
std::string ListJson(const ArchiveIndex& index, const std::string& archiveName,
                     const TypeFilter& firstFilter = TypeFilter(),
                     const std::vector<std::string>& firstNames = {});

// The facts of resource `number`: {"index", "type", "typeId", "version",
// "offset" (of its entry header in the data stream), "entrySize",
// "payloadSize", "checksum", "memory": [SlotRam, SlotVram, OtherRam,
// OtherVram], "name", "stored", "chunks", "descriptor" (its entry in the
// descriptor, or null), and for a script directory "directory" and
// "files": [{"name", "size", "hash"}] as `l` lists them}. NotFound for a
// number beyond the list.
Result<std::string> FactsJson(const ArchiveIndex& index, size_t number);

}  // namespace morvane

#endif  // MORVANE_VIEW_LIST_RESPONSE_H_
