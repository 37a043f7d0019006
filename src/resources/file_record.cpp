/*
 * Writes one extracted file's entry into the stream map: the type name opens it, the optional
 * children follow, and a tail with the source name and memory figures closes it. Each step runs
 * only while the earlier ones succeeded. Without a map nothing is written and the result is Ok.
 */
#include "resources/file_record.h"

#include <cinttypes>
#include <cstdio>

#include "resources/stream_map.h"
#include "resources/stream_map_writer.h"

namespace morvane {

namespace {

Status AddOptional(StreamMapWriter* map, const char* element, const char* text) {
  return text == nullptr ? Status::Ok() : map->AddValue(element, text);
}

// All four figures, as unsigned decimals, when one of them is not zero.
Status AddMemoryFigures(StreamMapWriter* map, const uint32_t memory[4]) {
  // The OR is zero only when all four are, so {0, 0, 5, 0} still writes four elements, zeros
  // included.
  if ((memory[0] | memory[1] | memory[2] | memory[3]) == 0) return Status::Ok();
  for (int i = 0; i < 4; ++i) {
    // A uint32_t takes at most ten digits, so 16 bytes hold it and its terminator.
    char figure[16];
    snprintf(figure, sizeof(figure), "%" PRIu32, memory[i]);
    Status added = map->AddValue(kMemoryFigureElements[i], figure);
    if (!added.ok()) return added;
  }
  return Status::Ok();
}

}  // namespace

Status AddFileRecord(ExtractionContext& context, const FileRecord& record) {
  StreamMapWriter* map = context.map;
  if (map == nullptr) return Status::Ok();
  Status added = map->StartRecord(record.typeName);
  if (added.ok()) added = AddOptional(map, "Name", record.name);
  if (added.ok()) added = AddOptional(map, "Path", record.path);
  if (added.ok()) added = AddOptional(map, "Header", record.header);
  if (added.ok()) added = AddRecordTail(context, record.sourceName);
  if (!added.ok()) context.reporter.LeftOut("Out of memory!\n");
  return added;
}

Status AddRecordTail(ExtractionContext& context, const char* sourceName) {
  if (context.map == nullptr) return Status::Ok();
  Status added = AddOptional(context.map, "SourceDataDescription", sourceName);
  return added.ok() ? AddMemoryFigures(context.map, context.archive.entryHeader().memory) : added;
}

const char* SourceNameApartFrom(const ExtractionContext& context, const std::string& storedName) {
  const char* name = context.archive.currentName();
  // nullptr makes AddOptional leave the element out.
  return storedName == name ? nullptr : name;
}

}  // namespace morvane
