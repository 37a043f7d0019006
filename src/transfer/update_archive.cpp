#include "transfer/update_archive.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/archive_writer.h"
#include "archive/chunk_format.h"
#include "archive/chunk_reader.h"
#include "archive/fault_listener.h"
#include "archive/stream_splicer.h"
#include "format/resource_types.h"
#include "platform/file.h"
#include "resources/build_context.h"
#include "resources/copy.h"
#include "resources/fault_reports.h"
#include "resources/kinds.h"
#include "resources/texture.h"
#include "transfer/build_resource.h"
#include "transfer/standard_output.h"

namespace morvane {

namespace {

// The faults of the walk are told by the walk's own end.
class QuietFaults final : public FaultListener {
 public:
  void Failed(const Status&) override {}
};

// One entry of the archive as read.
struct OldEntry {
  uint32_t start = 0;  // data-stream position of its header
  uint32_t registryIndex = 0;
  EntryHeader header;
  std::string name;  // descriptor name
  size_t descriptorStart = 0, descriptorEnd = 0;
  // What the run does with it: nothing, removes it, or its new content.
  bool removed = false;
  const char* replacement = nullptr;
  // The head bytes of the old payload that a replacement keeps: a
  // texture's or mipmap's header.
  uint32_t keptHead = 0;
};

// The header bytes in front of an image, which a new image keeps; 0 for
// every other kind, and for an image payload too short to hold them (it is
// extracted whole).
uint32_t ImageHeaderSize(const OldEntry& entry) {
  uint32_t size = entry.registryIndex == kTextureType  ? kTextureHeaderSize
                  : entry.registryIndex == kMipmapType ? kMipmapHeaderSize
                                                       : 0;
  return entry.header.size - kEntryOverhead >= size ? size : 0;
}

// Walks every entry of the open archive. False, after the walk's faults,
// for a damaged archive.
bool ReadEntries(ArchiveReader* archive, std::vector<OldEntry>* entries, Reporter& reporter) {
  EntryStep step;
  for (;;) {
    uint32_t start = archive->stream()->Position();
    OldEntry entry;
    uint32_t payloadSize = 0;
    step = archive->NextEntry(&entry.registryIndex, &payloadSize);
    if (step != EntryStep::kFound) break;
    entry.start = start;
    entry.header = archive->entryHeader();
    if (!archive->TakeName().ok()) {
      reporter.Stopped("Out of memory!\n");
      return false;
    }
    entry.name = archive->currentName();
    entry.descriptorStart = archive->descriptor().entryStart();
    entry.descriptorEnd = archive->descriptor().entryEnd();
    archive->stream()->Skip(payloadSize);
    entries->push_back(std::move(entry));
  }
  std::vector<Status> faults = archive->WalkFaults(step);
  if (step == EntryStep::kDamaged && faults.empty()) {
    faults.push_back(Status::Corruption("Unable to read sds data stream!\n"));
  }
  for (const Status& fault : faults) reporter.Stopped("%s", fault.message().c_str());
  return faults.empty();
}

// The entry that `name` names: "#N" counts from 0 in archive order, any
// other name is matched in full against the descriptor names. False after
// the message when it names none or several.
bool FindEntry(const std::vector<OldEntry>& entries, const char* name, size_t* found,
               Reporter& reporter) {
  if (name[0] == '#' && name[1] != '\0' && strspn(name + 1, "0123456789") == strlen(name + 1)) {
    unsigned long long number = strtoull(name + 1, nullptr, 10);
    if (number < entries.size()) {
      *found = static_cast<size_t>(number);
      return true;
    }
  }
  unsigned matches = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) {
      if (matches == 0) *found = i;
      ++matches;
    }
  }
  if (matches == 1) return true;
  if (matches == 0) {
    reporter.Stopped("No resource named \"%s\"!\n", name);
  } else {
    reporter.Stopped("Name \"%s\" matches %u resources; choose one with #N!\n", name, matches);
  }
  return false;
}

bool SameFile(FileSystem& files, const char* a, const char* b) {
  FileIdentity first, second;
  return files.GetFileIdentity(a, &first) && files.GetFileIdentity(b, &second) && first == second;
}

// Checks one edit file before anything is written.
bool CheckEditFile(const Settings& settings, FileSystem& files, const char* outputPath,
                   const char* file, Reporter& reporter) {
  if (!files.IsRegularFile(file)) {
    reporter.Stopped("Unable to open file \"%s\"!\n", file);
    return false;
  }
  if (SameFile(files, file, settings.inputPath) || SameFile(files, file, outputPath)) {
    reporter.Stopped("Refusing to update sds file \"%s\": it is the input \"%s\"!\n", outputPath,
                     file);
    return false;
  }
  return true;
}

// Marks what each edit does, and the types the added resources need.
// False after the message that refuses the run.
bool PlanEdits(const Settings& settings, FileSystem& files, const char* outputPath,
               std::vector<OldEntry>* entries, std::vector<uint32_t>* types, Reporter& reporter) {
  for (const ResourceEdit& edit : settings.edits) {
    if (edit.kind == ResourceEdit::Kind::kAdd) {
      uint32_t index = LookupType(edit.type);
      if (index == kNoType) {
        reporter.Stopped("Unknown resource type %s!\n", edit.type);
        return false;
      }
      if (index == kScriptType && !settings.rawProcessing) {
        reporter.Stopped("A Script cannot be added with u; create the archive with c!\n");
        return false;
      }
      if (!CheckEditFile(settings, files, outputPath, edit.file, reporter)) return false;
      bool known = false;
      for (uint32_t type : *types) known = known || type == index;
      if (!known) types->push_back(index);
      continue;
    }
    size_t found = 0;
    if (!FindEntry(*entries, edit.name, &found, reporter)) return false;
    OldEntry& entry = (*entries)[found];
    if (entry.removed || entry.replacement != nullptr) {
      reporter.Stopped("Resource \"%s\" is changed by an earlier edit!\n", edit.name);
      return false;
    }
    if (edit.kind == ResourceEdit::Kind::kDelete) {
      entry.removed = true;
      continue;
    }
    if (!settings.rawProcessing) entry.keptHead = ImageHeaderSize(entry);
    if (!settings.rawProcessing && entry.keptHead == 0 && entry.registryIndex != kTextureType &&
        entry.registryIndex != kMipmapType &&
        KindOf(entry.registryIndex).registryIndex != kNoType) {
      reporter.Stopped("Resource \"%s\" is replaced only as its whole payload; give -r!\n",
                       edit.name);
      return false;
    }
    if (!CheckEditFile(settings, files, outputPath, edit.file, reporter)) return false;
    if (files.RegularFileSize(edit.file) > kMaxPayloadSize - entry.keptHead) {
      reporter.Stopped("File \"%s\" is too large for a resource!\n", edit.file);
      return false;
    }
    entry.replacement = edit.file;
  }
  return true;
}

// The old descriptor with the entries of removed resources cut out, each
// with the blanks in front of it and its line end, and the `added`
// entries in front of the root's end.
std::string EditedDescriptor(std::string_view text, const std::vector<OldEntry>& entries,
                             const std::string& added) {
  std::string edited;
  size_t from = 0;
  for (const OldEntry& entry : entries) {
    if (!entry.removed || entry.descriptorEnd <= entry.descriptorStart) continue;
    size_t start = entry.descriptorStart;
    size_t end = entry.descriptorEnd;
    while (start > from && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
    if (start == 0 || text[start - 1] == '\n') {
      if (end < text.size() && text[end] == '\r') ++end;
      if (end < text.size() && text[end] == '\n') ++end;
    }
    edited.append(text.substr(from, start - from));
    from = end;
  }
  edited.append(text.substr(from));
  if (added.empty()) return edited;
  size_t rootEnd = edited.rfind("</xml>");
  if (rootEnd != std::string::npos) {
    while (rootEnd > 0 && (edited[rootEnd - 1] == ' ' || edited[rootEnd - 1] == '\t')) --rootEnd;
    edited.insert(rootEnd, added);
    return edited;
  }
  size_t empty = edited.rfind("<xml />");
  if (empty != std::string::npos) {
    edited.replace(empty, 7, "<xml>\n" + added + "</xml>");
    return edited;
  }
  return edited + added;
}

// Writes the new content of a replaced entry: its header with the new
// size, its checksum, the head bytes it keeps, then the file.
bool WriteReplacement(const OldEntry& entry, FileSystem& files, StreamSplicer* splicer,
                      ArchiveWriter* archive, CopyBuffer* buffer, Reporter& reporter) {
  File file;
  if (!file.Open(files, entry.replacement, "rb")) {
    reporter.Stopped("Unable to open file \"%s\"!\n", entry.replacement);
    return false;
  }
  uint64_t size = files.RegularFileSize(entry.replacement);
  EntryHeader header = entry.header;
  header.typeId = entry.registryIndex;
  header.size = static_cast<uint32_t>(size) + entry.keptHead + kEntryOverhead;
  if (!archive->AppendCopiedEntry(header).ok()) return false;
  uint32_t head = entry.start + kEntryOverhead;
  if (!splicer->Copy(head, head + entry.keptHead).ok()) {
    reporter.Stopped("Unable to read sds data stream!\n");
    return false;
  }
  if (CopyFromFile(static_cast<uint32_t>(size), &file, archive->stream(), buffer) !=
      CopyResult::kComplete) {
    reporter.Stopped("Unable to read file \"%s\"!\n", entry.replacement);
    return false;
  }
  return true;
}

// The data stream of the result: each old entry copied, left out or
// replaced, then the added resources. False after a message.
bool WriteEntries(const Settings& settings, FileSystem& files, ChunkReader* source,
                  const std::vector<OldEntry>& entries, ArchiveWriter* archive, CopyBuffer* buffer,
                  Reporter& reporter) {
  StreamSplicer splicer(source, archive->chunks(), source->blockSize() == kWriterBlockSize);
  for (const OldEntry& entry : entries) {
    if (entry.removed) continue;
    if (entry.replacement != nullptr) {
      if (!WriteReplacement(entry, files, &splicer, archive, buffer, reporter)) return false;
      continue;
    }
    if (!splicer.Copy(entry.start, entry.start + entry.header.size).ok()) {
      reporter.Stopped("Unable to read sds data stream!\n");
      return false;
    }
    archive->CountCopiedEntry(entry.header.memory);
  }
  const std::string noFolder;
  BuildContext context = {*archive, *buffer, reporter, noFolder, files};
  for (const ResourceEdit& edit : settings.edits) {
    if (edit.kind != ResourceEdit::Kind::kAdd) continue;
    ResourceDefinition definition;
    definition.type = LookupType(edit.type);
    definition.name = edit.name;
    definition.path = edit.file;
    definition.flags = settings.rawProcessing ? kRawFlag : 0;
    if (!BuildResource(context, definition, /*correct=*/true)) return false;
  }
  return true;
}

}  // namespace

void UpdateArchive(const Settings& settings, FileSystem& files, Reporter& reporter) {
  if (settings.inputPath == nullptr) {
    reporter.Stopped("No sds file specified!");
    return;
  }
  const char* outputPath =
      settings.outputPath != nullptr ? settings.outputPath : settings.inputPath;
  if (IsStandardOutputFile(files, outputPath)) {
    reporter.Stopped(
        "Refusing to create sds file \"%s\": it is standard output, where the messages go!\n",
        outputPath);
    return;
  }
  QuietFaults walkFaults;
  auto archive = std::make_unique<ArchiveReader>(&walkFaults);
  if (!archive->Open(files, settings.inputPath).ok()) {
    reporter.Stopped(
        "Unable open sds \"%s\"!\nCheck that file exists and that it is a valid sds!\n",
        settings.inputPath);
    return;
  }
  std::vector<OldEntry> entries;
  if (!ReadEntries(archive.get(), &entries, reporter)) return;
  std::vector<uint32_t> types = archive->typeMap();
  if (!PlanEdits(settings, files, outputPath, &entries, &types, reporter)) return;
  std::string descriptor(archive->descriptor().descriptorText());
  uint32_t blockTableOffset = archive->header().blockTableOffset;
  archive.reset();

  File input;
  if (!input.Open(files, settings.inputPath, "rb")) {
    reporter.Stopped(
        "Unable open sds \"%s\"!\nCheck that file exists and that it is a valid sds!\n",
        settings.inputPath);
    return;
  }
  Result<std::unique_ptr<ChunkReader>> opened =
      ChunkReader::Open(input.readable(), blockTableOffset, &walkFaults);
  if (!opened.ok()) {
    reporter.Stopped("Unable to read sds data stream!\n");
    return;
  }
  std::unique_ptr<ChunkReader> source = std::move(opened).value();
  StoppingFaults failures(reporter);
  ArchiveWriter writer(&failures);
  writer.SetDeflateLevel(settings.deflateLevel);
  if (!writer
           .Create(files, outputPath, static_cast<uint32_t>(types.size()), types.data(),
                   settings.maxCompressionRatio)
           .ok()) {
    reporter.Stopped("Unable to create sds file \"%s\"!\n", outputPath);
    return;
  }
  CopyBuffer buffer;
  if (!buffer.Allocate()) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  if (!WriteEntries(settings, files, source.get(), entries, &writer, &buffer, reporter)) {
    reporter.Stopped("Unable to write sds file \"%s\"!\n", outputPath);
    return;
  }
  std::string added;
  if (!writer.PrintAppendedEntries(&added)) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  std::string edited = EditedDescriptor(descriptor, entries, added);
  bool written = writer.FinishForDescriptor().ok() &&
                 writer.AppendDescriptorBytes(edited.data(), edited.size()).ok() &&
                 writer.Flush().ok();
  // The input is closed before the result takes its place.
  source.reset();
  input.Close();
  if (!written || !writer.Commit().ok()) {
    reporter.Stopped("Unable to write sds file \"%s\"!\n", outputPath);
  }
}

}  // namespace morvane
