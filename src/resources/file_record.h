// The stream map record of a typed resource's extracted file.
#ifndef MORVANE_RESOURCES_FILE_RECORD_H_
#define MORVANE_RESOURCES_FILE_RECORD_H_

#include "resources/extraction_context.h"

namespace morvane {

// The children of one record, in the order they are written; a nullptr
// child is left out.
struct FileRecord {
  const char* typeName;
  const char* name;
  const char* path;
  const char* header;
};

// Adds the record to the stream map, when a map is written. False, after
// "Out of memory!\n" is reported, when it cannot be printed; the extractor
// then stops at once.
bool AddFileRecord(ExtractionContext& context, const FileRecord& record);

}  // namespace morvane

#endif  // MORVANE_RESOURCES_FILE_RECORD_H_
