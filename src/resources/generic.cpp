/*
 * Handles resources whose payload is taken as plain bytes: listing prints name and size,
 * extraction saves them to one file recorded as raw, and building hands the definition to
 * BuildFileResource. Extraction settles the output name first, because the record needs the final
 * path, then adds the record, and writes the payload last.
 */
#include "resources/generic.h"

#include <cstring>
#include <string>

#include "descriptor/descriptor.h"
#include "format/resource_types.h"
#include "resources/build_context.h"
#include "resources/extraction_context.h"
#include "resources/file_record.h"
#include "resources/kind_support.h"
#include "resources/stream_map.h"
#include "xml/xml_build.h"

namespace morvane {

namespace {

Status AddRawRecord(ExtractionContext& context, uint32_t registryIndex, const std::string& path) {
  StreamMapWriter* map = context.map;
  const char* name = context.archive.currentName();
  Status added = map->StartRecord(ResourceTypeRegistry[registryIndex].name);
  // A resource without a descriptor name gets no Name element, only its path.
  if (added.ok() && strcmp(name, kNotAvailable) != 0) added = map->AddValue("Name", name);
  if (added.ok()) added = map->AddValue("Path", path.c_str());
  if (added.ok()) added = map->AddValue("Flag", "raw");
  // Passes nullptr because Name already carries the descriptor's name.
  return added.ok() ? AddRecordTail(context, nullptr) : added;
}

}  // namespace

Status ListGeneric(PayloadReader* payload, const char* descriptorName, Reporter& reporter) {
  if (strcmp(descriptorName, kNotAvailable) != 0) {
    reporter.Say("File %s, Size %u\n", descriptorName, payload->remaining());
  }
  // Consumes the payload even when no line was printed; the size above must be taken before this.
  payload->SkipRest();
  return Status::Ok();
}

Status ExtractRaw(ExtractionContext& context, const ExtractedResource& resource) {
  std::string numbered = std::string(ResourceTypeRegistry[resource.registryIndex].name) + "_" +
                         std::to_string(resource.runningNumber) + ".bin";
  // A resource without a descriptor name keeps the numbered one under -k.
  const char* descriptorName = context.archive.currentName();
  std::string name = strcmp(descriptorName, kNotAvailable) == 0
                         ? numbered
                         : WantedName(context, descriptorName, numbered);
  OutputFile output = PrepareOutputFile(context, name);
  // AddRawRecord uses the map unchecked; RecordsFile is false when there is none.
  if (RecordsFile(context, output)) {
    Status added = AddRawRecord(context, resource.registryIndex, output.recordPath);
    if (!added.ok()) {
      context.reporter.LeftOut("Out of memory!\n");
      return added;
    }
  }
  // Runs for a refused output too, since the payload must be consumed either way.
  WriteOutputFile(context, output, &resource.payload, resource.payload.remaining());
  return Status::Ok();
}

Status BuildGenericResource(BuildContext& context, const ResourceDefinition& definition) {
  return BuildFileResource(context, definition, kHeadlessMember);
}

}  // namespace morvane
