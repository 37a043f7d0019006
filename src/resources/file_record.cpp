#include "resources/file_record.h"

#include "resources/stream_map.h"
#include "xml/xml_build.h"

namespace morvane {

namespace {

bool AddOptional(TiXmlElement* resource, const char* element, const char* text) {
  return text == nullptr || AddTextElement(resource, element, text) != nullptr;
}

}  // namespace

bool AddFileRecord(ExtractionContext& context, const FileRecord& record) {
  if (context.root == nullptr) return true;
  TiXmlElement* resource = AddResourceElement(context.root, record.typeName);
  if (resource != nullptr && AddOptional(resource, "Name", record.name) &&
      AddOptional(resource, "Path", record.path) &&
      AddOptional(resource, "Header", record.header)) {
    return true;
  }
  context.reporter.LeftOut("Out of memory!\n");
  return false;
}

}  // namespace morvane
