// The stream map record of a typed resource's extracted file.
#ifndef MORVANE_RESOURCES_FILE_RECORD_H_
#define MORVANE_RESOURCES_FILE_RECORD_H_

#include <string>

#include "resources/extraction_context.h"

namespace morvane {

// The children of one record, in the order they are written; a nullptr
// child is left out.
struct FileRecord {
  const char* typeName;
  const char* name;
  const char* path;
  const char* header;
  // SourceDataDescription: the descriptor's name, where it differs from the
  // name the payload stores.
  const char* sourceName = nullptr;
};

// Adds the record to the stream map, when a map is written, ended by the
// memory figures of the entry at hand (AddRecordTail). OutOfMemory, after
// "Out of memory!\n" is reported, when it cannot be printed; the extractor
// then stops at once.
[[nodiscard]] Status AddFileRecord(ExtractionContext& context, const FileRecord& record);

// Ends the record at hand with what the extracted files do not carry: the
// descriptor's name when `sourceName` is given, then the memory figures of
// the entry at hand when one is not zero. OutOfMemory when memory ran out
// (not reported: the caller tells it).
[[nodiscard]] Status AddRecordTail(ExtractionContext& context, const char* sourceName);

// The descriptor's name of the resource at hand, when it is not `storedName`
// (the name its payload keeps); nullptr when both are the same.
const char* SourceNameApartFrom(const ExtractionContext& context, const std::string& storedName);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_FILE_RECORD_H_
