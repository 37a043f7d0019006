// What every extractor works with. ExtractArchive owns all of it for the
// whole run; ExtractResource hands it, with the resource at hand, to the
// extractor of the resource's kind (resources/kinds.h).
#ifndef MORVANE_RESOURCES_EXTRACTION_CONTEXT_H_
#define MORVANE_RESOURCES_EXTRACTION_CONTEXT_H_

#include <cstdint>
#include <string>

#include "archive/archive_reader.h"
#include "platform/file_system.h"
#include "report/reporter.h"
#include "resources/copy.h"
#include "resources/output_names.h"
#include "resources/payload_reader.h"
#include "resources/stream_map_writer.h"

namespace morvane {

struct ExtractionContext {
  const char* outputPath;  // the folder every file goes into
  // The archive being read, which no output may take the place of;
  // nullptr: none.
  const char* inputPath;
  FileSystem& files;       // where every output goes
  ArchiveReader& archive;  // currentName() names the resource at hand
  StreamMapWriter* map;    // nullptr when no map is written
  CopyBuffer& buffer;
  OutputNames& outputNames;  // every file name this run has used
  Reporter& reporter;        // every message of the run
  // Put in front of every file name the stream map records, so that the
  // name resolves from the map's own folder (PathBackFromFolderOf the map's
  // name); empty when the map lies in the output folder itself.
  std::string recordPrefix;
  // The output folder was made by this run: nothing stands in it that the
  // run did not write, so no name in it can lead to the archive being read.
  bool freshFolder = false;
  // Files take the names the archive stores where they can (-k).
  bool keepNames = false;
};

// The resource at hand: its entry has just been read.
struct ExtractedResource {
  uint32_t registryIndex;
  uint32_t runningNumber;  // resources of its archive type dispatched before it
  PayloadReader& payload;  // the payload, which the extractor consumes
};

// One file that an extractor is about to write.
struct OutputFile {
  std::string name;        // inside the output folder
  std::string recordPath;  // the name as the stream map records it
  std::string path;        // the full path; empty when the file is refused
  bool renamed = false;
  bool unsafe = false;       // refused because the name could leave the folder
  bool isInput = false;      // refused because it is the archive being read
  bool throughLink = false;  // refused because a link stands on its way

  bool refused() const { return path.empty(); }
};

// The name to hand PrepareOutputFile for a file of which the archive
// stores `storedName`: under -k its KeptPath, where extraction takes that
// as it stands (TakenUnchanged) and the path it forms in the output folder
// is not too long; else `otherwise`, the name it has without -k, so that a
// name -k cannot keep is saved as before instead of refused.
std::string WantedName(const ExtractionContext& context, const std::string& storedName,
                       const std::string& otherwise);

// Settles the file that an extractor writes for the wanted `name` (a file
// name inside the output folder). Refuses a name that could leave the
// output folder and a path too long to form; renames a name that this run
// has already used to the first free numbered form and marks it used;
// creates the folders the name leads into, and refuses the name when a
// link stands where one of them goes (no link below the output folder is
// ever followed). Reports each case: a refusal leaves the file out, a new
// name loses nothing.
OutputFile PrepareOutputFile(ExtractionContext& context, const std::string& name);

// True when the extractor adds the stream map record (or the Script
// element) of `output`. A file refused as unsafe gets none: it was not
// extracted, and a creation from the map must not look for it anywhere.
// Nor does a file refused as the archive being read: a creation would find
// the archive itself under its name and pack it as the resource. Every
// other file is recorded, also one that could not be written. A file
// refused for a link on its way gets none either: it was not extracted.
bool RecordsFile(const ExtractionContext& context, const OutputFile& output);

// Reports the file that extraction refuses to write because a link stands
// where one of the folders of `name` (as the archive stores it) goes.
void ReportThroughLink(Reporter& reporter, const std::string& name);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_EXTRACTION_CONTEXT_H_
