#include "extract/extract_archive.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/fault_listener.h"
#include "extract/dump_writer.h"
#include "extract/extract_resource.h"
#include "format/resource_types.h"
#include "kinds/name_selection.h"
#include "paths/paths.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/replacement_file.h"
#include "report/progress.h"
#include "resource_io/copy.h"
#include "resource_io/extraction_context.h"
#include "resource_io/fault_reports.h"
#include "resource_io/output_names.h"
#include "resource_io/payload_reader.h"
#include "resource_io/standard_output.h"
#include "stream_map/stream_map_writer.h"
#include "xml/xml_build.h"

namespace morvane {

namespace {

// Opens the archive named by the input before any output is made, so that
// a missing or broken input creates, changes and truncates nothing. False
// after its message when there is no archive to read.
bool OpenInput(const ExtractOptions& options, FileSystem& files, ArchiveReader* archive,
               Reporter& reporter, bool keepRefusedDescriptor = false) {
  if (options.input == nullptr) {
    reporter.Stopped("No sds file specified!");
    return false;
  }
  if (!archive->Open(files, options.input, keepRefusedDescriptor).ok()) {
    ReportUnopenedArchive(reporter, options.input);
    return false;
  }
  return true;
}

// Appends `index` to `types` unless it is there already.
void AddOnce(uint32_t index, std::vector<uint32_t>* types) {
  if (std::find(types->begin(), types->end(), index) == types->end()) types->push_back(index);
}

// The archive's type table as the map keeps it: each type once, where the
// table first has it, without the types the filter leaves out.
std::vector<uint32_t> AcceptedTableTypes(const ExtractOptions& options,
                                         const ArchiveReader& archive) {
  std::vector<uint32_t> types;
  for (uint32_t index : archive.typeMap()) {
    if (options.selection.types.TypeAccepted(index)) AddOnce(index, &types);
  }
  return types;
}

// Hands every resource of the opened archive to ExtractResource.
void WalkArchive(const ExtractOptions& options, FileSystem& files, ArchiveReader* archive,
                 StreamMapWriter* map, FileWriter* dump, OutputNames* outputNames,
                 Reporter& reporter, ExtractionProgress* shown, bool freshFolder = false,
                 const std::string& recordPrefix = std::string()) {
  // An extractor writes as it reads, and a stored name lies inside the
  // payload: -p finds the names it selects in a walk of their own first.
  NameSelection selection;
  if (!selection
           .Find(files, options.input, options.selection.names, options.selection.types,
                 !options.raw)
           .ok()) {
    ReportUnopenedArchive(reporter, options.input);
    return;
  }
  selection.KeepOnly(options.numbers);
  // Without a filter every chunk is read, so inflating the next chunks
  // while files are written costs nothing; a filter may pass over most of
  // them by seeking.
  // A reader that cannot start the thread reads by itself: the same bytes.
  if (options.selection.types.AcceptsEveryType()) archive->StartReadAhead().IgnoreError();
  CopyBuffer buffer;
  if (!buffer.Allocate().ok()) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  // Archives record no sum of their payloads, so the line counts resources.
  uint64_t walked = 0;
  Workload work = CopyWork(buffer);
  work.resources = [&walked] { return walked; };
  uint32_t resourceCount = archive->header().resourceCount;
  work.totalResources = [resourceCount] { return resourceCount; };
  if (shown != nullptr) shown->total = resourceCount;
  // Where the caller shows the progress, no line is drawn.
  Progress progress =
      shown == nullptr ? Progress(std::move(work)) : Progress(nullptr, std::move(work), nullptr);
  buffer.set_progress(&progress);
  std::vector<uint32_t> runningNumbers(archive->typeCount(), 0);
  ExtractionContext context = {options.output,   options.input, files,    *archive,     map,
                               buffer,           *outputNames,  reporter, recordPrefix, freshFolder,
                               options.keepNames};
  uint32_t registryIndex = 0;
  uint32_t payloadSize = 0;
  EntryStep step;
  std::vector<uint32_t> firstUses;  // of the types, by the accepted resources
  while ((step = archive->NextEntry(&registryIndex, &payloadSize)) == EntryStep::kFound) {
    if (shown != nullptr) shown->walked = walked;
    if (!selection.Selects(static_cast<uint32_t>(walked++))) {
      PayloadReader(archive->stream(), payloadSize).SkipRest();
      continue;
    }
    if (options.selection.types.TypeAccepted(registryIndex)) {
      AddOnce(registryIndex, &firstUses);
      // A resource is not written under a name that memory could not hold;
      // a dump copies no names.
      if (dump == nullptr && !archive->TakeName().ok()) {
        reporter.Stopped("Out of memory!\n");
        return;
      }
    }
    ExtractResource(context, registryIndex, payloadSize, options.selection.types, options.raw, dump,
                    &runningNumbers);
  }
  if (shown != nullptr) shown->walked = walked;
  for (const Status& fault : archive->WalkFaults(step)) {
    reporter.LeftOut("%s", fault.message().c_str());
  }
  // Creation lists types in the order the records first use them; a table
  // in an order of its own, or with a type no resource uses, is kept apart.
  // A selection by name keeps the table too, so that its entries keep
  // their type ids, and with them their checksums.
  std::vector<uint32_t> table = AcceptedTableTypes(options, *archive);
  std::vector<const char*> names;
  for (uint32_t index : table) names.push_back(ResourceTypeRegistry[index].name);
  if (map != nullptr && table != firstUses && !map->AddTypes(names).ok()) {
    reporter.LeftOut("Out of memory!\n");
  }
}

// Writing the dump or the stream map over the archive being read would
// destroy it before it is read. Files are compared by device and inode, so
// that another spelling of the same path does not slip through.
bool IsInputArchive(const ExtractOptions& options, FileSystem& files, const char* path) {
  return options.input != nullptr && files.SameFile(path, options.input);
}

void ExtractToDump(const ExtractOptions& options, FileSystem& files, Reporter& reporter) {
  if (IsStandardOutputFile(files, options.output)) {
    reporter.Stopped(
        "Refusing to write sds dump \"%s\": it is standard output, where the messages go!\n",
        options.output);
    return;
  }
  if (IsInputArchive(options, files, options.output)) {
    reporter.Stopped("Refusing to write sds dump \"%s\": it is the sds being read!\n",
                     options.output);
    return;
  }
  LeftOutFaults damage(reporter);
  ArchiveReader archive(&damage);
  // The dump copies the descriptor bytes, also those of a refused one.
  if (!OpenInput(options, files, &archive, reporter, /*keepRefusedDescriptor=*/true)) return;
  // An earlier dump stays as it was until the new one is complete.
  ReplacementFile dump;
  if (!dump.Open(files, options.output).ok()) {
    reporter.Stopped("Unable to open output file \"%s\"!\n", options.output);
    return;
  }
  OutputNames unused;  // a dump writes no files of its own
  WalkArchive(options, files, &archive, nullptr, dump.file(), &unused, reporter, nullptr);
  // A dump that misses what could not be read would be taken for the
  // whole archive.
  if (archive.ReadFailed()) {
    reporter.Stopped("Unable to read sds file \"%s\"!\n", options.input);
    return;
  }
  Status written = WriteDumpEnd(dump.file(), archive);
  if (written.ok()) written = dump.Commit();
  if (!written.ok()) {
    reporter.Stopped("Unable to write output file \"%s\"!\n", options.output);
  }
}

void RefuseStreamMapName(const char* name, Reporter& reporter) {
  reporter.Stopped(
      "Refusing stream map name \"%s\": it must name a file inside the output folder!\n", name);
}

// The stream map's relative paths resolve from its own folder, so it must
// lie inside the output folder; and it must be a name a file can have, or
// the map could not be written once every resource had been.
bool StreamMapNameIsSafe(const char* name, Reporter& reporter) {
  if (!IsUnsafeFileName(name) && !CannotNameAFile(name)) return true;
  RefuseStreamMapName(name, reporter);
  return false;
}

// What an extraction into a folder could not read of the archive was left
// out, as damage is.
void ReportReadFailure(const ExtractOptions& options, const ArchiveReader& archive,
                       Reporter& reporter) {
  if (archive.ReadFailed()) {
    reporter.LeftOut("Unable to read sds file \"%s\"!\n", options.input);
  }
}

void ExtractToFolder(const ExtractOptions& options, FileSystem& files, Reporter& reporter,
                     ExtractionProgress* shown) {
  std::string mapPath;
  if (options.writeStreamMap) {
    if (!StreamMapNameIsSafe(options.streamMapName, reporter)) return;
    if (!FormatPath(&mapPath, "%s%c%s", options.output, kPathSeparator,
                    NativePath(options.streamMapName).c_str())
             .ok()) {
      // Without its map the extraction cannot run at all.
      ReportPathTooLong(reporter, mapPath);
      reporter.Note(Outcome::kStopped);
      return;
    }
    // A folder where the map would go cannot be replaced by it.
    if (files.IsFolder(mapPath)) {
      RefuseStreamMapName(options.streamMapName, reporter);
      return;
    }
    if (IsInputArchive(options, files, mapPath.c_str())) {
      reporter.Stopped("Refusing to write stream map file \"%s\": it is the sds being read!\n",
                       mapPath.c_str());
      return;
    }
  }
  LeftOutFaults damage(reporter);
  ArchiveReader archive(&damage);
  if (!OpenInput(options, files, &archive, reporter)) return;
  bool freshFolder = CreateOutputDirectories(files, options.output);
  OutputNames outputNames;
  if (!options.writeStreamMap) {
    WalkArchive(options, files, &archive, nullptr, nullptr, &outputNames, reporter, shown,
                freshFolder);
    ReportReadFailure(options, archive, reporter);
    return;
  }
  // Nothing is written before the map's folders are made: a link on their
  // way (the folders before it exist already) refuses the whole run.
  Status made = CreateFoldersLeadingTo(files, options.output, options.streamMapName);
  if (made.IsLink()) {
    ReportThroughLink(reporter, options.streamMapName);
    reporter.Note(Outcome::kStopped);
    return;
  }
  // An earlier stream map stays as it was until the new one is complete; a
  // link in its place is replaced, never written through.
  ReplacementFile mapFile;
  if (!mapFile.OpenReplacingLink(files, mapPath.c_str(), WriteMode::kText).ok()) {
    reporter.Stopped("Unable to create stream map file \"%s\"!", mapPath.c_str());
    return;
  }
  // The records go to the file as the walk goes, the file takes the
  // target's place only when the map is complete.
  StreamMapWriter map(mapFile.file());
  // No resource may overwrite the map, nor the map a resource.
  outputNames.Reserve(options.streamMapName);
  WalkArchive(options, files, &archive, &map, nullptr, &outputNames, reporter, shown, freshFolder,
              PathBackFromFolderOf(options.streamMapName));
  ReportReadFailure(options, archive, reporter);
  Status written = map.Finish();
  if (written.ok()) written = mapFile.Commit();
  if (!written.ok()) {
    reporter.Stopped("Unable to write stream map file \"%s\"!", mapPath.c_str());
  }
}

}  // namespace

void ExtractArchive(const ExtractOptions& options, FileSystem& files, Reporter& reporter) {
  ExtractArchive(options, files, reporter, nullptr);
}

void ExtractArchive(const ExtractOptions& options, FileSystem& files, Reporter& reporter,
                    ExtractionProgress* progress) {
  if (options.output == nullptr) {
    reporter.Stopped("No output path specified!\n");
    return;
  }
  if (options.split) {
    ExtractToFolder(options, files, reporter, progress);
  } else {
    ExtractToDump(options, files, reporter);
  }
}

}  // namespace morvane
