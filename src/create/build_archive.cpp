#include "create/build_archive.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/earlier_archive.h"
#include "archive/fault_listener.h"
#include "create/dump_reader.h"
#include "kinds/build_resource.h"
#include "paths/paths.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "report/progress.h"
#include "resource_io/build_context.h"
#include "resource_io/change_lock.h"
#include "resource_io/copy.h"
#include "resource_io/fault_reports.h"
#include "resource_io/standard_output.h"
#include "stream_map/stream_map.h"

namespace morvane {

namespace {

// Ends the creation. Only a complete archive (`complete`: no resource
// stopped it) that was finished and whose file took every byte takes the
// place of the output file; any other is discarded, so that the file that
// was there before stays as it was. A file that did not take every byte,
// or could not be put in place, is reported.
void EndArchive(const CreateOptions& options, ArchiveWriter* archive, bool finished, bool complete,
                FileLock* lock, Reporter& reporter) {
  bool written = finished && archive->Flush().ok();
  if (lock != nullptr) lock->ReleaseForReplacement();
  if (written && complete) written = archive->Commit().ok();
  if (!written) reporter.Stopped("Unable to write sds file \"%s\"!\n", options.output);
  archive->Abandon();
}

// A resource that could not be written whole. When the archive's file
// refused its bytes, the resource is not to blame: EndArchive names the
// archive, and nothing is left that could be corrupt.
void ReportFailedResource(const ArchiveWriter& archive, Reporter& reporter) {
  if (archive.OutputRefused()) {
    reporter.Note(Outcome::kStopped);
    return;
  }
  reporter.Stopped("Failed to process resource! Created sds is possibly corrupt!\n");
}

// Starts the new archive at the output path with the run's chunk coding;
// false, told, when it cannot be created.
bool CreateOutput(const CreateOptions& options, FileSystem& files,
                  const std::vector<uint32_t>& types, ArchiveWriter* archive, Reporter& reporter) {
  Status created = archive->Create(files, options.output, static_cast<uint32_t>(types.size()),
                                   types.data(), options.coding);
  if (!created.ok()) reporter.Stopped("Unable to create sds file \"%s\"!\n", options.output);
  return created.ok();
}

// The stream map's folder, which the paths of its records start from, so
// that they name files next to it: the input path up to its last
// separator, resolved from the starting directory. Empty when that cannot
// be had or is no folder (a bare map name has no separator to cut at); the
// paths then start from the current directory.
std::string MapFolder(FileSystem& files, const char* inputPath,
                      const std::string& startingDirectory) {
  if (startingDirectory.empty() || startingDirectory.size() > kMaxPathLength) return std::string();
  std::string folder = inputPath;
  // A map in a root ("/Stream.xml", "C:\Stream.xml") lies in that root.
  size_t root = PathRootLength(folder);
  size_t cut = folder.size();
  while (cut > root && !IsPathSeparator(folder[cut - 1])) --cut;
  if (cut > root) {
    folder.resize(cut - 1);
  } else if (root > 0) {
    folder.resize(root);
  }
  std::string resolved = ResolvePath(folder.c_str(), startingDirectory);
  return files.IsFolder(resolved) ? resolved : std::string();
}

// A file that must not be one of the inputs: the output, which creating
// the archive truncates before any input is read, or the earlier archive
// of -u, which is read while they are. Compared by identity (device and
// inode), not by name.
struct GuardedFile {
  FileIdentity identity;
  const char* refusal;  // the message, with the guarded path and the input
  const char* path;
};

// True, after the message, when `input` (found at `path`) is `guarded`.
bool IsOwnInput(FileSystem& files, const GuardedFile& guarded, const char* input,
                const std::string& path, Reporter& reporter) {
  Result<FileIdentity> identity = files.IdentityOf(path);
  if (!identity.ok() || !(identity.value() == guarded.identity)) return false;
  reporter.Stopped(guarded.refusal, guarded.path, input);
  return true;
}

// IsOwnInput for every source file the map's records name, looked up as
// the builders will: from the map's folder.
bool MapNamesGuarded(FileSystem& files, const StreamMapReader& map, const std::string& mapFolder,
                     const GuardedFile& guarded, Reporter& reporter) {
  StreamMapReader walk = map.Fork();
  ResourceDefinition definition;
  for (;;) {
    StreamMapReader::Step step = walk.Next(&definition);
    if (step == StreamMapReader::Step::kEnd || step == StreamMapReader::Step::kFailed) break;
    if (definition.path != nullptr &&
        IsOwnInput(files, guarded, definition.path,
                   PathInFolder(mapFolder, NativePath(definition.path)), reporter)) {
      return true;
    }
    for (const ScriptEntry& script : definition.scripts) {
      if (IsOwnInput(files, guarded, script.path, PathInFolder(mapFolder, NativePath(script.path)),
                     reporter)) {
        return true;
      }
    }
  }
  return false;
}

constexpr const char kOutputIsInput[] =
    "Refusing to create sds file \"%s\": it is the input \"%s\"!\n";
constexpr const char kEarlierIsInput[] =
    "Refusing to build over sds file \"%s\": it is the input \"%s\"!\n";

// The guarded files of the run that exist: the output, and the earlier
// archive of -u.
std::vector<GuardedFile> GuardedFiles(const CreateOptions& options, FileSystem& files) {
  std::vector<GuardedFile> guarded;
  Result<FileIdentity> output = files.IdentityOf(options.output);
  if (output.ok()) guarded.push_back({output.value(), kOutputIsInput, options.output});
  if (options.earlierArchive != nullptr) {
    Result<FileIdentity> earlier = files.IdentityOf(options.earlierArchive);
    if (earlier.ok()) guarded.push_back({earlier.value(), kEarlierIsInput, options.earlierArchive});
  }
  return guarded;
}

// Whether a guarded file is the stream map or a file that the map names.
bool GuardedIsMapInput(const CreateOptions& options, FileSystem& files, const StreamMapReader& map,
                       const std::string& mapFolder, Reporter& reporter) {
  for (const GuardedFile& guarded : GuardedFiles(options, files)) {
    if (IsOwnInput(files, guarded, options.input, options.input, reporter) ||
        MapNamesGuarded(files, map, mapFolder, guarded, reporter)) {
      return true;
    }
  }
  return false;
}

// Opens the earlier archive of -u before anything is written; nullptr in
// `*earlier` without -u. When it is the output, it is locked first, into
// `*lock`, until the new archive has taken its place. False after the
// message when another run holds the lock or it is no whole archive.
bool OpenEarlier(const CreateOptions& options, FileSystem& files,
                 std::unique_ptr<EarlierArchive>* earlier, std::unique_ptr<FileLock>* lock,
                 Reporter& reporter) {
  if (options.earlierArchive == nullptr) return true;
  if (files.SameFile(options.earlierArchive, options.output) &&
      !LockForChange(files, options.output, lock, reporter).ok()) {
    return false;
  }
  Result<std::unique_ptr<EarlierArchive>> opened =
      EarlierArchive::Open(files, options.earlierArchive);
  if (!opened.ok()) {
    ReportUnopenedArchive(reporter, options.earlierArchive);
    return false;
  }
  *earlier = std::move(opened).value();
  return true;
}

// A map that cannot be read whole stops the creation before it starts.
void ReportUnreadMap(const XmlLoadError& error, bool outOfMemory, Reporter& reporter) {
  if (outOfMemory) {
    reporter.Stopped("Out of memory!\n");
  } else {
    reporter.Stopped("Error loading stream map!\n%s\nLine %u", error.description, error.row);
  }
}

void BuildFromStreamMap(const CreateOptions& options, FileSystem& files,
                        const std::string& startingDirectory, Reporter& reporter) {
  StreamMapReader map;
  XmlLoadError error;
  Status loaded = map.Load(files, options.input, &error);
  if (!loaded.ok()) {
    ReportUnreadMap(error, loaded.IsOutOfMemory(), reporter);
    return;
  }
  // The first walk takes the types for the archive's type table, and finds
  // every error of the text before anything is written.
  const std::string mapFolder = MapFolder(files, options.input, startingDirectory);
  std::vector<uint32_t> types;
  std::optional<std::string> unknownType;
  if (!CollectMapTypes(files, map, mapFolder, &types, &unknownType).ok()) {
    ReportUnreadMap(map.error(), map.outOfMemory(), reporter);
    return;
  }
  if (unknownType.has_value()) {
    reporter.Stopped("Unknown resource type %s!\n", unknownType->c_str());
    return;
  }
  if (GuardedIsMapInput(options, files, map, mapFolder, reporter)) return;
  std::unique_ptr<FileLock> lock;
  std::unique_ptr<EarlierArchive> earlier;
  if (!OpenEarlier(options, files, &earlier, &lock, reporter)) return;
  StoppingFaults failures(reporter);
  ArchiveWriter archive(&failures);
  archive.ReuseChunksOf(earlier.get());
  if (!CreateOutput(options, files, types, &archive, reporter)) return;
  CopyBuffer buffer;
  bool complete = true;
  if (!buffer.Allocate().ok()) {
    reporter.Stopped("Out of memory!\n");
    complete = false;
  } else {
    BuildContext context = {archive, buffer, reporter, mapFolder, files};
    // The bytes copied, of the sizes of the files the map names.
    Workload work = CopyWork(buffer);
    work.totalBytes = [&files, &map, &mapFolder] { return MapSourceBytes(files, map, mapFolder); };
    Progress progress(std::move(work));
    buffer.set_progress(&progress);
    ResourceDefinition definition;
    map.Rewind();
    for (;;) {
      StreamMapReader::Step step = map.Next(&definition);
      if (step == StreamMapReader::Step::kEnd) break;
      if (step == StreamMapReader::Step::kFailed) {
        // The first walk read the whole text: only memory can run out now.
        reporter.Stopped("Out of memory!\n");
        complete = false;
        break;
      }
      if (!BuildResource(context, definition, step == StreamMapReader::Step::kRecord).ok()) {
        ReportFailedResource(archive, reporter);
        complete = false;
        break;
      }
    }
  }
  bool finished = archive.Finish().ok();
  // The earlier archive may be the output, which it must not hold open
  // when the new one takes its place.
  earlier.reset();
  EndArchive(options, &archive, finished, complete, lock.get(), reporter);
}

void BuildFromDump(const CreateOptions& options, FileSystem& files, Reporter& reporter) {
  Result<FileReader> opened = files.IsRegularFile(options.input)
                                  ? FileReader::Open(files, options.input)
                                  : Status::NotFound(options.input);
  if (!opened.ok()) {
    reporter.Stopped("Unable to open sds dump \"%s\"!", options.input);
    return;
  }
  FileReader& dump = opened.value();
  for (const GuardedFile& guarded : GuardedFiles(options, files)) {
    if (IsOwnInput(files, guarded, options.input, options.input, reporter)) return;
  }
  std::vector<uint32_t> types;
  uint32_t records = 0;
  if (!CollectDumpTypes(&dump, options.input, &types, reporter, &records).ok()) return;
  std::unique_ptr<FileLock> lock;
  std::unique_ptr<EarlierArchive> earlier;
  if (!OpenEarlier(options, files, &earlier, &lock, reporter)) return;
  StoppingFaults failures(reporter);
  ArchiveWriter archive(&failures);
  archive.ReuseChunksOf(earlier.get(), records);
  if (!CreateOutput(options, files, types, &archive, reporter)) return;
  CopyBuffer buffer;
  if (!buffer.Allocate().ok()) {
    reporter.Stopped("Out of memory!\n");
    EndArchive(options, &archive, archive.Finish().ok(), false, lock.get(), reporter);
    return;
  }
  // How far the dump has been read, of its size.
  Progress progress(ReadingOf(&dump));
  buffer.set_progress(&progress);
  if (!CopyDumpRecords(&dump, options.input, &archive, &buffer, reporter).ok()) {
    ReportFailedResource(archive, reporter);
    EndArchive(options, &archive, archive.Finish().ok(), false, lock.get(), reporter);
    return;
  }
  // The dump's own descriptor bytes take the place of the new descriptor.
  bool finished =
      archive.FinishForDescriptor().ok() && CopyDumpDescriptor(&dump, &archive, &buffer).ok();
  earlier.reset();
  EndArchive(options, &archive, finished, true, lock.get(), reporter);
}

}  // namespace

void BuildArchive(const CreateOptions& options, FileSystem& files, Reporter& reporter) {
  std::string startingDirectory = files.CurrentFolder();
  if (options.output == nullptr) {
    reporter.Stopped("No output path specified!\n");
    return;
  }
  if (options.input == nullptr) {
    reporter.Stopped("No stream map file specified!\n");
    return;
  }
  if (IsStandardOutputFile(files, options.output)) {
    reporter.Stopped(
        "Refusing to create sds file \"%s\": it is standard output, where the messages go!\n",
        options.output);
    return;
  }
  if (options.split) {
    BuildFromStreamMap(options, files, startingDirectory, reporter);
  } else {
    BuildFromDump(options, files, reporter);
  }
}

}  // namespace morvane
