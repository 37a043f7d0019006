#include "resources/stream_map.h"

#include <cstring>
#include <new>

#include "platform/platform.h"
#include "xml/xml_parse.h"

namespace morvane {

namespace {

bool Named(const TiXmlElement& element, const char* name) {
  return strcmp(element.Value(), name) == 0;
}

}  // namespace

char* HexEncode(char* out, const uint8_t* bytes, uint32_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < count; ++i) {
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 0x0F];
  }
  *out = '\0';
  return out;
}

std::vector<uint32_t> CollectMapTypes(const TiXmlDocument& document) {
  std::vector<uint32_t> types;
  bool seen[kResourceTypeCount] = {};
  const TiXmlElement* root = document.FirstChildElement("StreamMap");
  if (root == nullptr) return types;
  for (const TiXmlElement* resource = root->FirstChildElement("Resource"); resource != nullptr;
       resource = resource->NextSiblingElement("Resource")) {
    const TiXmlElement* type = resource->FirstChildElement("Type");
    const char* name = type != nullptr ? ElementText(type) : nullptr;
    uint32_t index = name != nullptr ? LookupType(name) : kNoType;
    if (index != kNoType && !seen[index]) {
      seen[index] = true;
      types.push_back(index);
    }
  }
  return types;
}

bool ParseResourceDefinition(const TiXmlElement& resource, ResourceDefinition* definition) {
  *definition = ResourceDefinition();
  for (const TiXmlElement* child = resource.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char* text = ElementText(child);
    if (Named(*child, "Type")) {
      if (text != nullptr) definition->type = LookupType(text);
    } else if (Named(*child, "Flag")) {
      if (text != nullptr && strcmp(text, "raw") == 0) definition->flags |= kRawFlag;
    } else if (Named(*child, "Path")) {
      definition->path = text;
    } else if (Named(*child, "Name")) {
      definition->name = text;
    } else if (Named(*child, "Header")) {
      definition->header = text;
    } else if (Named(*child, "Script")) {
      if (!ParseScriptEntry(*child, definition)) return false;
    }
  }
  return definition->type != kNoType &&
         (definition->type == kScriptType || definition->path != nullptr);
}

bool ParseScriptEntry(const TiXmlElement& script, ResourceDefinition* definition) {
  ScriptEntry entry;
  for (const TiXmlElement* child = script.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    if (Named(*child, "Name")) {
      entry.name = ElementText(child);
    } else if (Named(*child, "Path")) {
      entry.path = ElementText(child);
    }
  }
  if (entry.name == nullptr || entry.path == nullptr) return true;
  try {
    definition->scripts.push_back(entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

uint64_t MapSourceBytes(FileSystem& files, const TiXmlElement& root,
                        const std::string& sourceFolder) {
  uint64_t total = 0;
  for (const TiXmlElement* resource = root.FirstChildElement("Resource"); resource != nullptr;
       resource = resource->NextSiblingElement("Resource")) {
    ResourceDefinition definition;
    if (!ParseResourceDefinition(*resource, &definition)) continue;
    if (definition.type == kScriptType && !definition.raw()) {
      for (const ScriptEntry& entry : definition.scripts) {
        total += files.RegularFileSize(PathInFolder(sourceFolder, NativePath(entry.path)));
      }
    } else if (definition.path != nullptr) {  // a raw Script may have none
      total += files.RegularFileSize(PathInFolder(sourceFolder, NativePath(definition.path)));
    }
  }
  return total;
}

}  // namespace morvane
