#include "update/edited_stream.h"

#include <string>

#include "archive/entry.h"
#include "format/resource_types.h"
#include "kinds/build_resource.h"
#include "kinds/kind_support.h"
#include "platform/file.h"
#include "resource_io/build_context.h"
#include "resource_io/copy.h"
#include "stream_map/stream_map.h"

namespace morvane {

namespace {

// Copies the range of the old stream from `begin` to `end`; the old
// stream's damage (Corruption) is told here.
Status CopyOld(StreamSplicer* splicer, uint64_t begin, uint64_t end, Reporter& reporter) {
  Status copied = splicer->Copy(begin, end);
  if (!copied.IsCorruption()) return copied;
  reporter.Stopped("%s", copied.message().c_str());
  reporter.Stopped("Warning: Stream not fully processed!\n");
  return copied;
}

// An edit file that failed, after its message: no damage of the old stream.
Status EditFileFailed(const char* file) { return Status::IoError(std::string(file)); }

// Writes a rewritten entry: its header with the new size and figures, its
// checksum, then the pieces of its payload.
Status WriteRewritten(const OldEntry& entry, const ResourceChange& change, const PayloadPlan& plan,
                      FileSystem& files, StreamSplicer* splicer, ArchiveWriter* archive,
                      CopyBuffer* buffer, Reporter& reporter) {
  EntryHeader header = entry.header;
  header.typeId = entry.registryIndex;
  header.size = static_cast<uint32_t>(plan.size()) + kEntryOverhead;
  if (change.memory.has_value()) {
    for (size_t i = 0; i < change.memory->size(); ++i) header.memory[i] = (*change.memory)[i];
  }
  Status appended = archive->AppendCopiedEntry(header);
  if (!appended.ok()) return appended;
  for (const PayloadPiece& piece : plan.pieces()) {
    if (piece.source == PayloadPiece::Source::kArchive) {
      Status copied = CopyOld(splicer, piece.begin, piece.end, reporter);
      if (!copied.ok()) return copied;
    } else if (piece.source == PayloadPiece::Source::kBytes) {
      Status written =
          archive->stream()->Write(piece.bytes.data(), static_cast<uint32_t>(piece.bytes.size()));
      if (!written.ok()) return written;
    } else {
      Result<FileReader> file = FileReader::Open(files, piece.file);
      if (!file.ok()) {
        reporter.Stopped("Unable to open file \"%s\"!\n", piece.file);
        return EditFileFailed(piece.file);
      }
      Status copied = CopyFromFile(static_cast<uint32_t>(piece.fileSize), &file.value(),
                                   archive->stream(), buffer);
      // A write that fails is the archive's, which the operation names.
      if (copied.IsCorruption()) {
        reporter.Stopped("Unable to read file \"%s\"!\n", piece.file);
        return EditFileFailed(piece.file);
      }
      if (!copied.ok()) return copied;
      if (!SourceEndsHere(&file.value())) {
        ReportNotReadToItsEnd(reporter, file.value(), piece.file);
        return EditFileFailed(piece.file);
      }
    }
  }
  return Status::Ok();
}

}  // namespace

Status WriteEditedStream(const UpdateOptions& options, FileSystem& files, StreamSplicer* splicer,
                         const std::vector<OldEntry>& entries,
                         const ByEntry<ResourceChange>& changes, const ByEntry<PayloadPlan>& plans,
                         const AddedFigures& addedFigures, ArchiveWriter* archive,
                         CopyBuffer* buffer, Reporter& reporter) {
  // Entries that stay as they are, one after the other, are copied as one
  // range, so that a stored chunk across the boundary between two of them
  // is copied too.
  uint64_t keptFrom = 0, keptTo = 0;
  auto copyKept = [&] {
    Status copied =
        keptFrom == keptTo ? Status::Ok() : CopyOld(splicer, keptFrom, keptTo, reporter);
    keptFrom = keptTo;
    return copied;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const OldEntry& entry = entries[i];
    if (!changes[i].removed && !changes[i].rewritten()) {
      if (keptFrom == keptTo) keptFrom = entry.start;
      keptTo = entry.end();
      archive->CountCopiedEntry(entry.header.memory);
      continue;
    }
    Status step = copyKept();
    if (step.ok() && changes[i].rewritten()) {
      step = WriteRewritten(entry, changes[i], plans[i], files, splicer, archive, buffer, reporter);
    }
    if (!step.ok()) return step;
  }
  Status kept = copyKept();
  if (!kept.ok()) return kept;
  const std::string noFolder;
  BuildContext context = {*archive, *buffer, reporter, noFolder, files};
  for (size_t i = 0; i < options.edits.size(); ++i) {
    const ResourceEdit& edit = options.edits[i];
    if (edit.kind != ResourceEdit::Kind::kAdd) continue;
    ResourceDefinition definition;
    definition.type = LookupType(edit.type);
    definition.name = edit.name;
    definition.path = edit.file;
    definition.flags = options.raw ? kRawFlag : 0;
    auto figures = addedFigures.find(i);
    if (figures != addedFigures.end()) {
      for (size_t f = 0; f < figures->second.size(); ++f) definition.memory[f] = figures->second[f];
    }
    Status built = BuildResource(context, definition, /*correct=*/true);
    // A builder's own failure is no damage of the old stream.
    if (built.IsCorruption()) return Status::IoError(built.message());
    if (!built.ok()) return built;
  }
  return Status::Ok();
}

uint64_t EditedStreamBytes(const UpdateOptions& options, FileSystem& files,
                           const std::vector<OldEntry>& entries,
                           const ByEntry<ResourceChange>& changes,
                           const ByEntry<PayloadPlan>& plans) {
  uint64_t total = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (changes[i].removed) continue;
    if (!changes[i].rewritten()) {
      total += entries[i].header.size;
      continue;
    }
    for (const PayloadPiece& piece : plans[i].pieces()) {
      if (piece.source != PayloadPiece::Source::kBytes) total += piece.size();
    }
  }
  for (const ResourceEdit& edit : options.edits) {
    if (edit.kind == ResourceEdit::Kind::kAdd) total += files.RegularFileSize(edit.file);
  }
  return total;
}

}  // namespace morvane
