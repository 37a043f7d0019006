#include "resources/script.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/byte_order.h"
#include "archive/entry.h"
#include "descriptor/descriptor.h"
#include "format/resource_types.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "resources/build_context.h"
#include "resources/crc32.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/generic.h"
#include "resources/head_bytes.h"
#include "resources/output_names.h"
#include "resources/stream_map.h"
#include "resources/stream_map_writer.h"
#include "xml/xml_build.h"

namespace morvane {

namespace {

// The four hash words and the name length, read as one block.
constexpr uint32_t kFileRecordHeadSize = 18;
constexpr uint32_t kHashSize = 16;
// A file record without its name and contents: the block and the size.
constexpr uint64_t kFileRecordOverhead = kFileRecordHeadSize + 4;
// The directory name's length and the file count.
constexpr uint64_t kDirectoryOverhead = 6;
constexpr int64_t kMissingFile = -1;

std::string ReadDirectoryName(PayloadReader* payload, uint32_t maxKept) {
  uint16_t length = 0;
  std::string directory;
  payload->ReadU16(&length);
  payload->ReadName(length, &directory, maxKept);
  return directory;
}

// Reads the next file record's block, name and size; false when the
// payload has no room for the block.
bool ReadFileRecordHead(PayloadReader* payload, uint32_t maxKept,
                        uint8_t (&head)[kFileRecordHeadSize], std::string* name, uint32_t* size) {
  if (!payload->ReadExact(head, kFileRecordHeadSize)) return false;
  payload->ReadName(LoadU16(head + kHashSize), name, maxKept);
  *size = 0;
  payload->ReadU32(size);
  return true;
}

// Names are stored behind 16-bit lengths; longer ones are refused before
// anything of the resource is written.
constexpr size_t kMaxScriptNameLength = UINT16_MAX;

uint16_t StoredLength(const char* text) {
  return static_cast<uint16_t>(text != nullptr ? strlen(text) : 0);
}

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

// What one file of the resource holds when it is measured.
struct MeasuredFile {
  int64_t size = kMissingFile;
  uint32_t hash[4] = {0, 0, 0, 0};
};

// The CRC-32 of the whole file; false when it cannot be read to its end.
bool FileCrc(File* file, int64_t size, uint32_t* crc) {
  Crc32 sum;
  uint8_t piece[1 << 16];
  int64_t remaining = size;
  while (remaining > 0) {
    size_t want = remaining < static_cast<int64_t>(sizeof(piece)) ? static_cast<size_t>(remaining)
                                                                  : sizeof(piece);
    size_t read = file->Read(piece, want);
    sum.Update(piece, read);
    if (read < want) return false;
    remaining -= static_cast<int64_t>(read);
  }
  *crc = sum.value();
  return true;
}

// Measures the file, and keeps the entry's hash words when they were made
// for what the file holds now: its CRC-32 is still the recorded one, or
// none was recorded. A changed file gets zero words, as creation from a
// map has always written.
MeasuredFile MeasureFile(const BuildContext& context, const ScriptEntry& entry) {
  MeasuredFile measured;
  std::string path = SourcePath(context, entry.path);
  File file;
  if (!context.files.IsRegularFile(path) || !file.Open(context.files, path.c_str(), "rb")) {
    return measured;
  }
  int64_t size = file.Size();
  if (size < 0) return measured;
  measured.size = size;
  uint32_t crc = 0;
  bool keep = entry.hasHash && (!entry.hasCrc || (FileCrc(&file, size, &crc) && crc == entry.crc));
  if (keep) memcpy(measured.hash, entry.hash, sizeof(measured.hash));
  return measured;
}

// Copies exactly `size` bytes of the file, which held them when it was
// measured.
bool CopyScriptFile(BuildContext& context, const char* name, uint32_t size) {
  File file;
  return file.Open(context.files, SourcePath(context, name).c_str(), "rb") &&
         CopyFromFile(size, &file, context.archive.stream(), &context.buffer) ==
             CopyResult::kComplete;
}

// The Script element of one file; Hash and Crc only when one of its hash
// words (the first 16 bytes of `head`) is not zero.
bool AddScriptElement(StreamMapWriter* map, const std::string& name, const std::string& path,
                      const uint8_t (&head)[kFileRecordHeadSize], uint32_t crc) {
  const uint32_t hash[4] = {LoadU32(head), LoadU32(head + 4), LoadU32(head + 8),
                            LoadU32(head + 12)};
  if ((hash[0] | hash[1] | hash[2] | hash[3]) == 0) {
    return map->AddScript(name.c_str(), path.c_str());
  }
  char hashText[33];
  char crcText[9];
  snprintf(hashText, sizeof(hashText), "%08" PRIX32 "%08" PRIX32 "%08" PRIX32 "%08" PRIX32, hash[0],
           hash[1], hash[2], hash[3]);
  snprintf(crcText, sizeof(crcText), "%08" PRIX32, crc);
  return map->AddScript(name.c_str(), path.c_str(), hashText, crcText);
}

}  // namespace

bool ListScript(PayloadReader* payload, Reporter& reporter) {
  std::string directory = ReadDirectoryName(payload, kMaxStoredNameLength);
  uint32_t fileCount = 0;
  payload->ReadU32(&fileCount);
  reporter.Say("Directory %s, # Files: %u\n", directory.c_str(), fileCount);
  uint8_t head[kFileRecordHeadSize];
  std::string name;
  uint32_t size = 0;
  // A count larger than the records the payload holds ends at the payload.
  for (uint32_t i = 0;
       i < fileCount && ReadFileRecordHead(payload, kMaxStoredNameLength, head, &name, &size);
       ++i) {
    reporter.Say("  -- File %s, Size: %u,\n     Hash: %08X %08X %08X %08X\n", name.c_str(), size,
                 LoadU32(head), LoadU32(head + 4), LoadU32(head + 8), LoadU32(head + 12));
    payload->Skip(size);
  }
  FinishPayload(payload, directory.c_str(), reporter);
  return true;
}

bool ExtractScript(ExtractionContext& context, const ExtractedResource& resource) {
  PayloadReader& payload = resource.payload;
  std::string directory = ReadDirectoryName(&payload, kWholeName);
  StreamMapWriter* map = context.map;
  if (map != nullptr) {
    // The directory's descriptor name, where the descriptor gives one.
    const char* name = context.archive.currentName();
    if (!map->StartRecord("Script") ||
        (strcmp(name, kNotAvailable) != 0 && !map->AddValue("Name", name)) ||
        !map->AddValue("Path", directory.c_str())) {
      context.reporter.LeftOut("Out of memory!\n");
      return false;
    }
  }
  uint32_t fileCount = 0;
  payload.ReadU32(&fileCount);
  uint8_t head[kFileRecordHeadSize];
  std::string name;
  uint32_t size = 0;
  for (uint32_t i = 0;
       i < fileCount && ReadFileRecordHead(&payload, kWholeName, head, &name, &size); ++i) {
    OutputFile output = PrepareOutputFile(context, LastPathComponent(name));
    Crc32 crc;
    WriteOutputFile(context, output, &payload, size, &crc);
    // The element follows the file, so that the hash words go with the
    // CRC-32 of the contents they were made for: creation keeps them only
    // for the same contents.
    if (RecordsFile(context, output) &&
        !AddScriptElement(map, name, output.recordPath, head, crc.value())) {
      context.reporter.LeftOut("Out of memory!\n");
      return false;
    }
  }
  if (!AddRecordTail(context, nullptr)) {
    context.reporter.LeftOut("Out of memory!\n");
    return false;
  }
  FinishPayload(&payload, directory.c_str(), context.reporter);
  return true;
}

bool BuildScript(BuildContext& context, const ResourceDefinition& definition) {
  if (!CheckNames(definition, context.reporter)) return false;
  // Every file is measured once; the payload size and the records both
  // follow these sizes.
  uint16_t directoryLength = StoredLength(definition.path);
  uint64_t payloadSize = kDirectoryOverhead + directoryLength;
  std::vector<MeasuredFile> files;
  files.reserve(definition.scripts.size());
  for (const ScriptEntry& entry : definition.scripts) {
    files.push_back(MeasureFile(context, entry));
    payloadSize += kFileRecordOverhead + StoredLength(entry.name);
    if (files.back().size != kMissingFile) payloadSize += static_cast<uint64_t>(files.back().size);
  }
  const char* name = definition.name != nullptr ? definition.name : kNotAvailable;
  if (payloadSize > kMaxPayloadSize) ReportTooLarge(context.reporter, definition.path);
  if (payloadSize > kMaxPayloadSize ||
      !context.archive
           .AppendEntry(kScriptType, definition.memory, static_cast<uint32_t>(payloadSize), name)
           .ok()) {
    context.reporter.LeftOut("Unable to create script resource!\n");
    return true;
  }
  // From here on the entry header is written: a stream that refuses bytes
  // (it has said why) leaves the entry without its payload.
  StreamWriter* stream = context.archive.stream();
  if (!HeadBytes()
           .U16(directoryLength)
           .Raw(definition.path, directoryLength)
           .U32(static_cast<uint32_t>(definition.scripts.size()))
           .WriteTo(stream)) {
    return false;
  }
  for (size_t i = 0; i < definition.scripts.size(); ++i) {
    const ScriptEntry& entry = definition.scripts[i];
    const MeasuredFile& file = files[i];
    uint16_t nameLength = StoredLength(entry.name);
    HeadBytes record;
    for (uint32_t word : file.hash) record.U32(word);
    record.U16(nameLength).Raw(entry.name, nameLength);
    if (file.size == kMissingFile) {
      context.reporter.LeftOut("Unable to open script \"%s\". Ingoring...\n", entry.path);
      if (!record.U32(0).WriteTo(stream)) return false;
      continue;
    }
    uint32_t size = static_cast<uint32_t>(file.size);
    if (!record.U32(size).WriteTo(stream)) return false;
    if (!CopyScriptFile(context, entry.path, size)) {
      context.reporter.Stopped("Unable to create resource from file \"%s\"!\n", entry.path);
      return false;
    }
  }
  return true;
}

}  // namespace morvane
