#include "transfer/payload_forms.h"

#include <cstring>
#include <string>

#include "archive/entry.h"
#include "platform/file.h"
#include "resources/copy.h"
#include "resources/kinds.h"
#include "resources/payload_head.h"
#include "resources/script.h"

namespace morvane {

namespace {

// The header bytes in front of an image, which a new image keeps; 0 for
// every other kind, and for an image payload too short to hold them (it is
// extracted whole).
uint32_t ImageHeaderSize(const OldEntry& entry) {
  uint32_t size = KindOf(entry.registryIndex).edit.imageHeaderSize;
  return entry.payloadSize() >= size ? size : 0;
}

// The bytes the edit file at `path` holds, counted when it reports no size
// (SourceFileSize); 0 when it cannot be read, which the copy of its bytes
// then tells.
uint64_t FileSize(FileSystem& files, const char* path) {
  Result<FileReader> file = FileReader::Open(files, path);
  if (!file.ok()) return 0;
  Result<uint64_t> size = SourceFileSize(&file.value(), kMaxPayloadSize);
  return size.ok() ? size.value() : 0;
}

// The head a file of `size` bytes gets in front of it, in the kind's own
// layout with the stored name the resource keeps.
std::string HeadFor(const OldEntry& entry, uint32_t size) {
  HeadMaker make = KindOf(entry.registryIndex).edit.headFor;
  return make != nullptr ? make(entry.layout.storedName, size) : std::string();
}

void PlanWhole(const OldEntry& entry, const char* file, bool raw, FileSystem& files,
               PayloadPlan* plan) {
  uint64_t size = FileSize(files, file);
  if (!raw) {
    plan->Archive(entry.payloadStart(), entry.payloadStart() + ImageHeaderSize(entry));
    // A size past 32 bits makes the plan too large, which refuses it.
    if (entry.layout.hasStoredName) plan->Bytes(HeadFor(entry, static_cast<uint32_t>(size)));
  }
  plan->File(file, size);
}

// Whether the new contents of a script file are the old ones, by CRC-32.
bool SameContents(const OldEntry& entry, const ScriptRecord& record, const char* file,
                  FileSystem& files, const OldStreamCrc& oldCrc, bool* same, Reporter& reporter) {
  Result<FileReader> opened = FileReader::Open(files, file);
  Result<uint32_t> newCrc =
      opened.ok() ? FileCrc(&opened.value(), FileSize(files, file)) : opened.status();
  if (!newCrc.ok()) {
    reporter.Stopped("Unable to read file \"%s\"!\n", file);
    return false;
  }
  Result<uint32_t> crc =
      oldCrc(entry.payloadStart() + record.contentBegin, record.contentEnd - record.contentBegin);
  if (!crc.ok()) {
    reporter.Stopped("Unable to read sds data stream!\n");
    return false;
  }
  *same = crc.value() == newCrc.value();
  return true;
}

bool PlanScript(const OldEntry& entry, const ResourceChange& change, FileSystem& files,
                const OldStreamCrc& oldCrc, PayloadPlan* plan, Reporter& reporter) {
  const uint64_t base = entry.payloadStart();
  const PayloadLayout& layout = entry.layout;
  const std::vector<ScriptRecord>& records = layout.records();
  ScriptDirectoryHead directory = layout.script->directory;
  for (const FileChange& file : change.files) directory.fileCount -= file.removed ? 1 : 0;
  if (directory.fileCount == layout.script->directory.fileCount) {
    plan->Archive(base, base + layout.headEnd);
  } else {
    plan->Bytes(EncodeHead(ScriptDirectoryHeadFields, directory).bytes());
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const ScriptRecord& record = records[i];
    const FileChange& file = change.files[i];
    if (file.removed) continue;
    if (file.replacement == nullptr) {
      plan->Archive(base + record.begin, base + record.contentEnd);
      continue;
    }
    bool same = false;
    if (!SameContents(entry, record, file.replacement, files, oldCrc, &same, reporter)) {
      return false;
    }
    ScriptFileHead head = record.head;
    uint64_t size = FileSize(files, file.replacement);
    head.size = static_cast<uint32_t>(size);
    if (!same) memset(head.hash, 0, sizeof(head.hash));
    plan->Bytes(EncodeHead(ScriptFileHeadFields, head).bytes());
    plan->File(file.replacement, size);
  }
  // Whatever follows the last record stays behind it.
  uint32_t recordsEnd = records.empty() ? layout.headEnd : records.back().contentEnd;
  plan->Archive(base + recordsEnd, entry.end());
  return true;
}

}  // namespace

bool HasFileForm(const OldEntry& entry) {
  if (!KindOf(entry.registryIndex).edit.hasFileForm) return false;
  return !entry.layout.hasStoredName || entry.layout.known;
}

Status PlanPayload(const OldEntry& entry, const ResourceChange& change, bool raw, FileSystem& files,
                   const OldStreamCrc& oldCrc, PayloadPlan* plan, Reporter& reporter) {
  if (change.replacement != nullptr) {
    PlanWhole(entry, change.replacement, raw, files, plan);
    return Status::Ok();
  }
  if (change.files.empty()) {
    plan->Archive(entry.payloadStart(), entry.end());
    return Status::Ok();
  }
  if (PlanScript(entry, change, files, oldCrc, plan, reporter)) return Status::Ok();
  return Status::IoError("a file or the old bytes cannot be read");
}

}  // namespace morvane
