#include "resources/file_record.h"

#include "resources/stream_map_writer.h"

namespace morvane {

namespace {

bool AddOptional(StreamMapWriter* map, const char* element, const char* text) {
  return text == nullptr || map->AddValue(element, text);
}

}  // namespace

bool AddFileRecord(ExtractionContext& context, const FileRecord& record) {
  StreamMapWriter* map = context.map;
  if (map == nullptr) return true;
  if (map->StartRecord(record.typeName) && AddOptional(map, "Name", record.name) &&
      AddOptional(map, "Path", record.path) && AddOptional(map, "Header", record.header)) {
    return true;
  }
  context.reporter.LeftOut("Out of memory!\n");
  return false;
}

}  // namespace morvane
