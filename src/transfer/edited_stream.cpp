/*
 * Writes the data stream of an edited archive from the old one. WriteEditedStream walks the old
 * entries in order: runs of unchanged ones are copied as ranges, rewritten ones are put together
 * from the pieces of their plan, and removed ones are left out; added resources are built last,
 * behind all old entries. `entries`, `changes` and `plans` are read by the same index, so they
 * must run in parallel. The first step that does not end in kWritten ends the walk with its
 * result. EditedStreamBytes goes over the same inputs for a byte total and writes nothing.
 */
#include "transfer/edited_stream.h"

#include <string>

#include "archive/entry.h"
#include "format/resource_types.h"
#include "platform/file.h"
#include "resources/build_context.h"
#include "resources/copy.h"
#include "resources/kind_support.h"
#include "resources/stream_map.h"
#include "transfer/build_resource.h"

namespace morvane {

namespace {

// Copies the range of the old stream from `begin` to `end`.
EditedStreamEnd CopyOld(StreamSplicer* splicer, uint64_t begin, uint64_t end, Reporter& reporter) {
  Status copied = splicer->Copy(begin, end);
  if (copied.ok()) return EditedStreamEnd::kWritten;
  // Only damage in the old stream is reported here and ends in kOldDamaged; for another failure
  // this function prints nothing and returns kFailed.
  if (copied.code() != Status::Code::kCorruption) return EditedStreamEnd::kFailed;
  reporter.Stopped("%s", copied.message().c_str());
  reporter.Stopped("Warning: Stream not fully processed!\n");
  return EditedStreamEnd::kOldDamaged;
}

// Writes a rewritten entry: its header with the new size and figures, its
// checksum, then the pieces of its payload.
EditedStreamEnd WriteRewritten(const OldEntry& entry, const ResourceChange& change,
                               const PayloadPlan& plan, FileSystem& files, StreamSplicer* splicer,
                               ArchiveWriter* archive, CopyBuffer* buffer, Reporter& reporter) {
  // Starting from the old header carries over every field not set below. The type id becomes the
  // registry index, the form in which CopyDumpRecords also hands entries to AppendCopiedEntry.
  EntryHeader header = entry.header;
  header.typeId = entry.registryIndex;
  // The plan counts payload bytes alone, while the header's size includes the overhead: a 100-byte
  // plan gives 100 + kEntryOverhead. The plan must fit 32 bits by the time it gets here.
  header.size = static_cast<uint32_t>(plan.size()) + kEntryOverhead;
  if (change.memory.has_value()) {
    for (size_t i = 0; i < change.memory->size(); ++i) header.memory[i] = (*change.memory)[i];
  }
  if (!archive->AppendCopiedEntry(header).ok()) return EditedStreamEnd::kFailed;
  for (const PayloadPiece& piece : plan.pieces()) {
    if (piece.source == PayloadPiece::Source::kArchive) {
      EditedStreamEnd copied = CopyOld(splicer, piece.begin, piece.end, reporter);
      if (copied != EditedStreamEnd::kWritten) return copied;
    } else if (piece.source == PayloadPiece::Source::kBytes) {
      if (!archive->stream()
               ->Write(piece.bytes.data(), static_cast<uint32_t>(piece.bytes.size()))
               .ok()) {
        return EditedStreamEnd::kFailed;
      }
    } else {
      File file;
      if (!file.Open(files, piece.file, "rb")) {
        reporter.Stopped("Unable to open file \"%s\"!\n", piece.file);
        return EditedStreamEnd::kFailed;
      }
      // The header with the planned size is already written, so the file must still yield exactly
      // that many bytes; a shorter one ends the operation.
      CopyResult copied =
          CopyFromFile(static_cast<uint32_t>(piece.fileSize), &file, archive->stream(), buffer);
      // A write that fails is the archive's, which the operation names.
      if (copied == CopyResult::kSourceShort) {
        reporter.Stopped("Unable to read file \"%s\"!\n", piece.file);
      }
      if (copied != CopyResult::kComplete) return EditedStreamEnd::kFailed;
      // A file with bytes left beyond the planned size would otherwise be stored cut off, without
      // a word.
      if (!SourceEndsHere(&file)) {
        ReportNotReadToItsEnd(reporter, file, piece.file);
        return EditedStreamEnd::kFailed;
      }
    }
  }
  return EditedStreamEnd::kWritten;
}

}  // namespace

EditedStreamEnd WriteEditedStream(const UpdateOptions& options, FileSystem& files,
                                  StreamSplicer* splicer, const std::vector<OldEntry>& entries,
                                  const ByEntry<ResourceChange>& changes,
                                  const ByEntry<PayloadPlan>& plans,
                                  const AddedFigures& addedFigures, ArchiveWriter* archive,
                                  CopyBuffer* buffer, Reporter& reporter) {
  // Entries that stay as they are, one after the other, are copied as one
  // range, so that a stored chunk across the boundary between two of them
  // is copied too.
  uint64_t keptFrom = 0, keptTo = 0;
  auto copyKept = [&] {
    // Equal bounds mean that nothing is pending. Moving keptFrom up to keptTo afterwards empties
    // the range, so the next unchanged entry opens a new one.
    EditedStreamEnd copied = keptFrom == keptTo ? EditedStreamEnd::kWritten
                                                : CopyOld(splicer, keptFrom, keptTo, reporter);
    keptFrom = keptTo;
    return copied;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const OldEntry& entry = entries[i];
    if (!changes[i].removed && !changes[i].rewritten()) {
      // With entries at 0-100 and 100-250 unchanged and the one at 250-300 rewritten, the range
      // grows to 0-250 and is copied in one call when the third is reached.
      if (keptFrom == keptTo) keptFrom = entry.start;
      keptTo = entry.end();
      // A range copy does not pass through AppendCopiedEntry, so the entry's memory figures are
      // given to the archive here.
      archive->CountCopiedEntry(entry.header.memory);
      continue;
    }
    // The pending range goes first to keep archive order. For an entry that is only removed this
    // is the whole step: its bytes fall between two ranges.
    EditedStreamEnd step = copyKept();
    if (step == EditedStreamEnd::kWritten && changes[i].rewritten()) {
      step = WriteRewritten(entry, changes[i], plans[i], files, splicer, archive, buffer, reporter);
    }
    if (step != EditedStreamEnd::kWritten) return step;
  }
  // A run that reaches the last entry has no changed entry behind it to trigger its copy.
  EditedStreamEnd kept = copyKept();
  if (kept != EditedStreamEnd::kWritten) return kept;
  const std::string noFolder;
  BuildContext context = {*archive, *buffer, reporter, noFolder, files};
  // The index counts all edits, not just the additions, because addedFigures is looked up by it:
  // in a list of one removal and one addition, the addition's figures are under 1.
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
    if (!BuildResource(context, definition, /*correct=*/true)) return EditedStreamEnd::kFailed;
  }
  return EditedStreamEnd::kWritten;
}

// An unchanged entry counts with its full size, header included; a rewritten one only with its
// archive and file pieces, not its new header or in-memory bytes. An unchanged entry of 130, a
// rewritten one with 20 in-memory bytes and a 500-byte file, and an added file of 50 give 680.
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
