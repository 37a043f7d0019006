// Files dropped on the program in a file manager, which starts it with
// their absolute paths as its only arguments. Each file is handled after
// its kind, and what it gives is put beside it under a name that nothing
// has yet: dropping never overwrites.
#ifndef MORVANE_CLI_DROPPED_FILES_H_
#define MORVANE_CLI_DROPPED_FILES_H_

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// True when there is at least one argument after the program's name and
// every one is the absolute path of an existing regular file of `files`. An
// operation ("c", "list") or an option is never such a path.
bool AreDroppedFiles(FileSystem& files, int argc, char** argv);

// What a dropped file is taken for, known by its first bytes: an archive
// by its signature, a stream map by the '<' that starts an XML text (after
// a byte order mark and blanks); any other file is taken for an sds dump.
enum class DroppedKind { kArchive, kStreamMap, kDump };
DroppedKind KindOfDroppedFile(FileSystem& files, const std::string& path);

// Where the output of the dropped file at `path` goes, before a free name
// is found: an archive is extracted into a folder beside it named after it
// without its extension ("mods/city.sds" into "mods/city"), a stream map
// is packed into an archive beside its folder named after that folder
// ("mods/city/Stream.xml" into "mods/city.sds"), a dump into an archive
// beside it ("mods/city.dump" into "mods/city.sds"). `suffix` receives the
// part that follows the number of a free name (".sds", or nothing for a
// folder).
std::string DroppedOutputStem(const std::string& path, DroppedKind kind, std::string* suffix);

// `stem` + `suffix` when nothing by that name exists, else the first free
// of `stem`_1 + `suffix`, `stem`_2 + `suffix`, ...; an empty text when
// none is free.
std::string FreeName(FileSystem& files, const std::string& stem, const std::string& suffix);

// Handles each file of `paths` in turn, every message to `reporter`, and
// tells after each what was written.
void HandleDroppedFiles(FileSystem& files, const std::vector<std::string>& paths,
                        Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_CLI_DROPPED_FILES_H_
