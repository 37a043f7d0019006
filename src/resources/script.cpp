#include "resources/script.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/byte_order.h"
#include "archive/entry.h"
#include "descriptor/descriptor.h"
#include "format/resource_types.h"
#include "platform/file.h"
#include "platform/status.h"
#include "resources/build_context.h"
#include "resources/copy.h"
#include "resources/crc32.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/kind_support.h"
#include "resources/output_names.h"
#include "resources/payload_head.h"
#include "resources/payload_layout.h"
#include "resources/resource_facts.h"
#include "resources/stream_map.h"
#include "resources/stream_map_writer.h"

namespace morvane {

namespace {

// Names are stored behind 16-bit lengths; longer ones are refused before
// anything of the resource is written.
constexpr size_t kMaxScriptNameLength = UINT16_MAX;

std::string TextOf(const char* text) { return text != nullptr ? text : ""; }

bool TooLong(const char* text) { return text != nullptr && strlen(text) > kMaxScriptNameLength; }

// False, after the message, when a name would not fit its length field.
bool CheckNames(const ResourceDefinition& definition, Reporter& reporter) {
  if (TooLong(definition.path)) {
    reporter.Stopped("Script directory names must not be longer than 65535 characters!\n");
    return false;
  }
  for (const ScriptEntry& entry : definition.scripts) {
    if (TooLong(entry.name)) {
      reporter.Stopped("Script file names must not be longer than 65535 characters!\n");
      return false;
    }
  }
  return true;
}

// What one file of the resource holds when it is measured: its size (an
// error when it cannot be opened) and the hash words its record gets.
struct MeasuredFile {
  Result<uint64_t> size = Status::NotFound("not measured");
  uint32_t hash[4] = {0, 0, 0, 0};
};

// Measures the file, and keeps the entry's hash words when they were made
// for what the file holds now: its CRC-32 is still the recorded one, or
// none was recorded. A changed file gets zero words, as creation from a
// map has always written.
MeasuredFile MeasureFile(const BuildContext& context, const ScriptEntry& entry) {
  MeasuredFile measured;
  std::string path = SourcePath(context, entry.path);
  if (!context.files.IsRegularFile(path)) {
    measured.size = Status::NotFound(path);
    return measured;
  }
  Result<FileReader> opened = FileReader::Open(context.files, path);
  if (!opened.ok()) {
    measured.size = opened.status();
    return measured;
  }
  FileReader& file = opened.value();
  Result<uint64_t> size = SourceFileSize(&file, kMaxPayloadSize);
  if (!size.ok()) {
    measured.size = size.status();
    return measured;
  }
  measured.size = size.value();
  auto sameCrc = [&] {
    Result<uint32_t> crc = FileCrc(&file, size.value());
    return crc.ok() && crc.value() == entry.crc;
  };
  bool keep = entry.hasHash && (!entry.hasCrc || sameCrc());
  if (keep) memcpy(measured.hash, entry.hash, sizeof(measured.hash));
  return measured;
}

// Copies exactly `size` bytes of the file, which held them when it was
// measured, and no more were there.
Status CopyScriptFile(BuildContext& context, const char* name, uint32_t size) {
  Result<FileReader> file = FileReader::Open(context.files, SourcePath(context, name));
  if (!file.ok()) return file.status();
  Status copied = CopyFromFile(size, &file.value(), context.archive.stream(), &context.buffer);
  if (copied.ok() && !SourceEndsHere(&file.value())) {
    return Status::IoError(std::string(name) + ": not read to its end");
  }
  return copied;
}

// The Script element of one file; Hash and Crc only when one of its hash
// words is not zero.
Status AddScriptElement(StreamMapWriter* map, const ScriptFileHead& file, const std::string& path,
                        uint32_t crc) {
  const uint32_t hash[4] = {LoadU32(file.hash), LoadU32(file.hash + 4), LoadU32(file.hash + 8),
                            LoadU32(file.hash + 12)};
  if ((hash[0] | hash[1] | hash[2] | hash[3]) == 0) {
    return map->AddScript(file.name.c_str(), path.c_str());
  }
  char hashText[33];
  char crcText[9];
  snprintf(hashText, sizeof(hashText), "%08" PRIX32 "%08" PRIX32 "%08" PRIX32 "%08" PRIX32, hash[0],
           hash[1], hash[2], hash[3]);
  snprintf(crcText, sizeof(crcText), "%08" PRIX32, crc);
  return map->AddScript(file.name.c_str(), path.c_str(), hashText, crcText);
}

}  // namespace

Status ListScript(PayloadReader* payload, const char* /*descriptorName*/, Reporter& reporter) {
  ScriptDirectoryHead directory;
  DecodeHead(ScriptDirectoryHeadFields, payload, kMaxStoredNameLength, &directory);
  reporter.Say("Directory %s, # Files: %u\n", directory.directory.c_str(), directory.fileCount);
  // A count larger than the records the payload holds ends at the payload.
  for (uint32_t i = 0; i < directory.fileCount; ++i) {
    ScriptFileHead file;
    if (!DecodeHead(ScriptFileHeadFields, payload, kMaxStoredNameLength, &file)) break;
    reporter.Say("  -- File %s, Size: %u,\n     Hash: %08X %08X %08X %08X\n", file.name.c_str(),
                 file.size, LoadU32(file.hash), LoadU32(file.hash + 4), LoadU32(file.hash + 8),
                 LoadU32(file.hash + 12));
    payload->Skip(file.size);
  }
  FinishPayload(payload, directory.directory.c_str(), reporter);
  return Status::Ok();
}

namespace {

// The record's start: its Type, the directory's descriptor name, where
// the descriptor gives one, and its Path.
Status StartScriptRecord(ExtractionContext& context, const ScriptDirectoryHead& directory) {
  StreamMapWriter* map = context.map;
  if (map == nullptr) return Status::Ok();
  const char* name = context.archive.currentName();
  Status added = map->StartRecord("Script");
  if (added.ok() && strcmp(name, kNotAvailable) != 0) added = map->AddValue("Name", name);
  return added.ok() ? map->AddValue("Path", directory.directory.c_str()) : added;
}

// Writes every file of the directory, each followed by its Script element,
// then the record's tail. A failure only when the map cannot be printed.
Status ExtractScriptFiles(ExtractionContext& context, const ScriptDirectoryHead& directory,
                          PayloadReader& payload) {
  Status added = StartScriptRecord(context, directory);
  if (!added.ok()) return added;
  for (uint32_t i = 0; i < directory.fileCount; ++i) {
    ScriptFileHead file;
    if (!DecodeHead(ScriptFileHeadFields, &payload, kWholeName, &file)) break;
    OutputFile output =
        PrepareOutputFile(context, WantedName(context, file.name, LastPathComponent(file.name)));
    Crc32 crc;
    WriteOutputFile(context, output, &payload, file.size, &crc);
    // The element follows the file, so that the hash words go with the
    // CRC-32 of the contents they were made for: creation keeps them only
    // for the same contents.
    if (RecordsFile(context, output)) {
      added = AddScriptElement(context.map, file, output.recordPath, crc.value());
      if (!added.ok()) return added;
    }
  }
  return AddRecordTail(context, nullptr);
}

}  // namespace

Status ExtractScript(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  ScriptDirectoryHead directory;
  DecodeHead(ScriptDirectoryHeadFields, &payload, kWholeName, &directory);
  Status extracted = ExtractScriptFiles(context, directory, payload);
  if (!extracted.ok()) {
    context.reporter.LeftOut("Out of memory!\n");
    return extracted;
  }
  FinishPayload(&payload, directory.directory.c_str(), context.reporter);
  return Status::Ok();
}

Status BuildScript(BuildContext& context, const ResourceDefinition& definition) {
  if (!CheckNames(definition, context.reporter)) return Status::Invalid(std::string());
  // Every file is measured once; the payload size and the records both
  // follow these sizes.
  ScriptDirectoryHead directory = {TextOf(definition.path),
                                   static_cast<uint32_t>(definition.scripts.size())};
  HeadWriter directoryHead = EncodeHead(ScriptDirectoryHeadFields, directory);
  uint64_t payloadSize = directoryHead.size();
  std::vector<MeasuredFile> files;
  std::vector<HeadWriter> fileHeads;
  files.reserve(definition.scripts.size());
  fileHeads.reserve(definition.scripts.size());
  for (const ScriptEntry& entry : definition.scripts) {
    files.push_back(MeasureFile(context, entry));
    const MeasuredFile& measured = files.back();
    ScriptFileHead file;
    for (int word = 0; word < 4; ++word) StoreU32(file.hash + 4 * word, measured.hash[word]);
    file.name = TextOf(entry.name);
    // A file that cannot be opened stays in the resource with no contents.
    file.size = measured.size.ok() ? static_cast<uint32_t>(measured.size.value()) : 0;
    fileHeads.push_back(EncodeHead(ScriptFileHeadFields, file));
    payloadSize += fileHeads.back().size();
    if (measured.size.ok()) payloadSize += measured.size.value();
  }
  const char* name = definition.name != nullptr ? definition.name : kNotAvailable;
  if (payloadSize > kMaxPayloadSize) ReportTooLarge(context.reporter, definition.path);
  if (payloadSize > kMaxPayloadSize ||
      !context.archive
           .AppendEntry(kScriptType, definition.memory, static_cast<uint32_t>(payloadSize), name,
                        definition.KeeperOf(name))
           .ok()) {
    context.reporter.LeftOut("Unable to create script resource!\n");
    return Status::Ok();
  }
  // From here on the entry header is written: a stream that refuses bytes
  // (it has said why) leaves the entry without its payload.
  StreamWriter* stream = context.archive.stream();
  Status written = directoryHead.WriteTo(stream);
  if (!written.ok()) return written;
  for (size_t i = 0; i < definition.scripts.size(); ++i) {
    const ScriptEntry& entry = definition.scripts[i];
    if (!files[i].size.ok()) {
      context.reporter.LeftOut("Unable to open script \"%s\". Ingoring...\n", entry.path);
      written = fileHeads[i].WriteTo(stream);
      if (!written.ok()) return written;
      continue;
    }
    written = fileHeads[i].WriteTo(stream);
    if (written.ok()) {
      written = CopyScriptFile(context, entry.path, static_cast<uint32_t>(files[i].size.value()));
      // The archive refusing bytes is the operation's to tell.
      if (!written.ok() && !context.archive.OutputRefused()) {
        context.reporter.Stopped("Unable to create resource from file \"%s\"!\n", entry.path);
      }
    }
    if (!written.ok()) return written;
  }
  return Status::Ok();
}

void ReadScriptLayout(PayloadReader* payload, PayloadLayout* layout) {
  const uint32_t size = payload->remaining();
  // How far into the payload the reader stands.
  auto offset = [&] { return size - payload->remaining(); };
  layout->script = std::make_unique<ScriptLayout>();
  ScriptLayout& script = *layout->script;
  DecodeHead(ScriptDirectoryHeadFields, payload, kWholeName, &script.directory);
  layout->headEnd = offset();
  for (uint32_t i = 0; i < script.directory.fileCount; ++i) {
    ScriptRecord record;
    record.begin = offset();
    if (!DecodeHead(ScriptFileHeadFields, payload, kWholeName, &record.head)) break;
    record.contentBegin = offset();
    if (payload->shortfall() || payload->remaining() < record.head.size) break;
    payload->Skip(record.head.size);
    record.contentEnd = offset();
    script.records.push_back(std::move(record));
  }
  // Records are rebuilt only where every one the head counts is whole.
  if (script.records.size() != script.directory.fileCount) layout->known = false;
}

void ReadScriptFacts(PayloadReader* payload, ResourceFacts* facts) {
  facts->kind = KindFacts::kScript;
  ScriptDirectoryHead directory;
  DecodeHead(ScriptDirectoryHeadFields, payload, kWholeName, &directory);
  facts->directory = std::move(directory.directory);
  // A count larger than the records the payload holds ends at the payload,
  // as the listing's walk does.
  for (uint32_t i = 0; i < directory.fileCount; ++i) {
    ScriptFileHead file;
    if (!DecodeHead(ScriptFileHeadFields, payload, kWholeName, &file)) break;
    ScriptFileFacts entry;
    entry.name = std::move(file.name);
    entry.size = file.size;
    for (int word = 0; word < 4; ++word) entry.hash[word] = LoadU32(file.hash + 4 * word);
    facts->files.push_back(std::move(entry));
    payload->Skip(file.size);
  }
}

}  // namespace morvane
