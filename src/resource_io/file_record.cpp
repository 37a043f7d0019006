/*
 * Writes the stream map's record of an extracted resource, if the run keeps a map. AddFileRecord
 * starts the record, adds the optional elements and ends with AddRecordTail. Each step runs only
 * if the one before it succeeded.
 */
#include "resource_io/file_record.h"

#include <cinttypes>
#include <cstdio>

#include "stream_map/stream_map.h"
#include "stream_map/stream_map_writer.h"

namespace morvane {

namespace {

// A null text leaves the element out and counts as success; an empty text is still added.
bool AddOptional(StreamMapWriter* map, const char* element, const char* text) {
  return text == nullptr || map->AddValue(element, text);
}

// All four figures, as unsigned decimals, when one of them is not zero.
bool AddMemoryFigures(StreamMapWriter* map, const uint32_t memory[4]) {
  if ((memory[0] | memory[1] | memory[2] | memory[3]) == 0) return true;
  for (int i = 0; i < 4; ++i) {
    // Room enough: the largest figure, 4294967295, takes 10 digits and the terminating zero.
    char figure[16];
    snprintf(figure, sizeof(figure), "%" PRIu32, memory[i]);
    if (!map->AddValue(kMemoryFigureElements[i], figure)) return false;
  }
  return true;
}

}  // namespace

bool AddFileRecord(ExtractionContext& context, const FileRecord& record) {
  StreamMapWriter* map = context.map;
  if (map == nullptr) return true;
  if (map->StartRecord(record.typeName) && AddOptional(map, "Name", record.name) &&
      AddOptional(map, "Path", record.path) && AddOptional(map, "Header", record.header) &&
      AddRecordTail(context, record.sourceName)) {
    return true;
  }
  // A failure at any step ends here, and elements added before it are not taken back.
  context.reporter.LeftOut("Out of memory!\n");
  return false;
}

// Reports nothing itself: the caller must act on false.
bool AddRecordTail(ExtractionContext& context, const char* sourceName) {
  return context.map == nullptr ||
         (AddOptional(context.map, "SourceDataDescription", sourceName) &&
          AddMemoryFigures(context.map, context.archive.entryHeader().memory));
}

// Null when both names are equal, so that AddOptional then writes no SourceDataDescription.
// Otherwise the pointer is the archive's own, not a copy.
const char* SourceNameApartFrom(const ExtractionContext& context, const std::string& storedName) {
  const char* name = context.archive.currentName();
  return storedName == name ? nullptr : name;
}

}  // namespace morvane
