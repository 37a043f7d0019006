#include "update/update_archive.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "archive/chunk_format.h"
#include "archive/chunk_reader.h"
#include "archive/entry.h"
#include "archive/fault_listener.h"
#include "archive/stream_splicer.h"
#include "platform/file.h"
#include "report/progress.h"
#include "resource_io/change_lock.h"
#include "resource_io/copy.h"
#include "resource_io/fault_reports.h"
#include "resource_io/standard_output.h"
#include "update/archive_contents.h"
#include "update/edit_plan.h"
#include "update/edited_descriptor.h"
#include "update/edited_stream.h"
#include "update/payload_forms.h"
#include "update/payload_plan.h"

namespace morvane {

namespace {

// Reads ranges of the old data stream in rising order, for the CRC-32 of
// a script file's old contents; whole chunks between them are passed over
// unread.
class OldStream {
 public:
  OldStream(const FileReader& input, uint32_t blockTableOffset, FaultListener* faults)
      : input_(input), blockTableOffset_(blockTableOffset), faults_(faults) {}

  Result<uint32_t> Crc(uint64_t begin, uint32_t size) {
    if (reader_ == nullptr || reader_->Position() > begin) {
      Result<std::unique_ptr<ChunkReader>> opened =
          ChunkReader::Open(input_.file(), blockTableOffset_, faults_);
      if (!opened.ok()) return opened.status();
      reader_ = std::move(opened).value();
    }
    reader_->Skip(begin - reader_->Position());
    if (reader_->Position() != begin) return Status::Corruption("the old stream ends early");
    return StreamCrc(reader_.get(), size);
  }

 private:
  const FileReader& input_;
  uint32_t blockTableOffset_;
  FaultListener* faults_;
  std::unique_ptr<ChunkReader> reader_;
};

// The new payload of every rewritten entry, planned before anything is
// written; false after the message that refuses the run.
bool PlanPayloads(const UpdateOptions& options, FileSystem& files,
                  const std::vector<OldEntry>& entries, const ByEntry<ResourceChange>& changes,
                  OldStream* old, ByEntry<PayloadPlan>* plans, Reporter& reporter) {
  OldStreamCrc oldCrc = [old](uint64_t begin, uint32_t size) { return old->Crc(begin, size); };
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!changes[i].rewritten()) continue;
    PayloadPlan& plan = plans->Make(i);
    if (!PlanPayload(entries[i], changes[i], options.raw, files, oldCrc, &plan, reporter).ok()) {
      return false;
    }
    if (plan.size() > kMaxPayloadSize) {
      const char* file = changes[i].replacement;
      for (const FileChange& change : changes[i].files) {
        if (change.replacement != nullptr) file = change.replacement;
      }
      reporter.Stopped("File \"%s\" is too large for a resource!\n", file);
      return false;
    }
  }
  return true;
}

}  // namespace

void UpdateArchive(const UpdateOptions& options, FileSystem& files, Reporter& reporter) {
  if (options.input == nullptr) {
    reporter.Stopped("No sds file specified!");
    return;
  }
  if (options.edits.empty()) {
    reporter.Stopped("Nothing to change: give -w, -a, -d or -g!\n");
    return;
  }
  const char* outputPath = options.output != nullptr ? options.output : options.input;
  if (IsStandardOutputFile(files, outputPath)) {
    reporter.Stopped(
        "Refusing to create sds file \"%s\": it is standard output, where the messages go!\n",
        outputPath);
    return;
  }
  // The walk tells damage as `e` does, and ends the run at it: an archive
  // written from a damaged one would lose resources.
  // In place, the archive stays locked until the result has taken its
  // place.
  std::unique_ptr<FileLock> lock;
  if ((outputPath == options.input || files.SameFile(outputPath, options.input)) &&
      !LockForChange(files, outputPath, &lock, reporter).ok()) {
    return;
  }
  StoppingFaults damage(reporter);
  auto archive = std::make_unique<ArchiveReader>(&damage);
  if (!archive->Open(files, options.input).ok())
    return ReportUnopenedArchive(reporter, options.input);
  ArchiveContents contents;
  if (!ReadEntries(archive.get(), &contents, reporter).ok()) return;
  const std::vector<OldEntry>& entries = contents.entries;
  std::vector<uint32_t> types = archive->typeMap();
  ByEntry<ResourceChange> changes;
  AddedFigures addedFigures;
  if (!PlanEdits(options, files, outputPath, entries, &changes, &addedFigures, &types, reporter)
           .ok()) {
    return;
  }
  uint32_t blockTableOffset = archive->header().blockTableOffset;
  archive.reset();

  Result<FileReader> opened = FileReader::Open(files, options.input);
  if (!opened.ok()) return ReportUnopenedArchive(reporter, options.input);
  FileReader& input = opened.value();
  ByEntry<PayloadPlan> plans;
  {
    IgnoredFaults oldFaults;
    OldStream old(input, blockTableOffset, &oldFaults);
    if (!PlanPayloads(options, files, entries, changes, &old, &plans, reporter)) return;
  }
  // The walk found the stream whole: a fault of a later read is told by
  // the copy that meets it.
  IgnoredFaults walkFaults;
  Result<std::unique_ptr<ChunkReader>> reader =
      ChunkReader::Open(input.file(), blockTableOffset, &walkFaults);
  if (!reader.ok()) {
    reporter.Stopped("Unable to read sds data stream!\n");
    return;
  }
  std::unique_ptr<ChunkReader> source = std::move(reader).value();
  StoppingFaults failures(reporter);
  ArchiveWriter writer(&failures);
  if (!writer
           .Create(files, outputPath, static_cast<uint32_t>(types.size()), types.data(),
                   options.coding)
           .ok()) {
    reporter.Stopped("Unable to create sds file \"%s\"!\n", outputPath);
    return;
  }
  CopyBuffer buffer;
  if (!buffer.Allocate().ok()) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  StreamSplicer splicer(source.get(), writer.chunks(), source->blockSize() == kWriterBlockSize);
  // The bytes copied, through the splicer and the copy buffer, of the
  // bytes the result is made of.
  Workload work;
  work.bytes = [&splicer, &buffer] {
    return splicer.copiedBytes() + splicer.plainBytes() + buffer.copied();
  };
  work.totalBytes = [&] { return EditedStreamBytes(options, files, entries, changes, plans); };
  Progress progress(std::move(work));
  splicer.set_tick([&progress] { progress.Tick(); });
  buffer.set_progress(&progress);
  Status end = WriteEditedStream(options, files, &splicer, entries, changes, plans, addedFigures,
                                 &writer, &buffer, reporter);
  if (!end.ok() && !end.IsCorruption()) {
    reporter.Stopped("Unable to write sds file \"%s\"!\n", outputPath);
  }
  if (!end.ok()) return;
  std::string added;
  if (!writer.PrintAppendedEntries(&added).ok()) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  bool written = writer.FinishForDescriptor().ok();
  std::string figureTexts;
  for (std::string_view piece : EditedDescriptor(&contents.descriptor, entries, changes, added,
                                                 contents.addedAt, &figureTexts)) {
    written = written && writer.AppendDescriptorBytes(piece.data(), piece.size()).ok();
  }
  written = written && writer.Flush().ok();
  // The input is closed before the result takes its place.
  source.reset();
  input.Close();
  if (lock != nullptr) lock->ReleaseForReplacement();
  if (!written || !writer.Commit().ok()) {
    reporter.Stopped("Unable to write sds file \"%s\"!\n", outputPath);
  }
}

}  // namespace morvane
