#include "resources/stream_map_reader.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/file.h"
#include "platform/platform.h"

namespace morvane {

namespace {

// A record makes about a dozen nodes, a Script file half as many again;
// the nodes around them, and unknown ones in them, may make a thousand and
// some more per record. Comments and values count as the one node they
// make, however many tags they hold.
XmlNodeAllowance MapAllowance() {
  XmlNodeAllowance allowance;
  allowance.countedGrandchild = "Script";
  allowance.countMade = true;
  return allowance;
}

bool Named(pugi::xml_node element, const char* name) { return strcmp(element.name(), name) == 0; }

// "\r\n" and a lone "\r" become "\n", up to the first zero byte, where the
// text then ends.
void NormalizeLineEnds(std::string* text) {
  size_t out = 0;
  for (size_t in = 0; in < text->size() && (*text)[in] != '\0'; ++in) {
    char c = (*text)[in];
    if (c == '\r') {
      c = '\n';
      if (in + 1 < text->size() && (*text)[in + 1] == '\n') ++in;
    }
    (*text)[out++] = c;
  }
  text->resize(out);
}

// The element's text into `text`; false, and `text` empty, when it has
// none. A text that holds a zero byte could only be used cut short: it
// makes the record incorrect.
bool TextOf(const XmlChildReader& reader, pugi::xml_node element, std::string* text,
            bool* incorrect) {
  if (!reader.ElementText(element, XmlSpace::kCondensed, text)) return false;
  if (text->find('\0') != std::string::npos) *incorrect = true;
  return true;
}

// Fills `definition` from the children of one `Resource` element, the last
// of each name counting. True when it names a known type and, unless that
// type is Script, a path.
bool ParseDefinition(const XmlChildReader& reader, pugi::xml_node resource,
                     ResourceDefinition* definition) {
  bool incorrect = false;
  bool hasPath = false, hasName = false, hasHeader = false;
  std::string text;
  for (pugi::xml_node child = resource.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (Named(child, "Type")) {
      if (TextOf(reader, child, &text, &incorrect)) definition->type = LookupType(text.c_str());
    } else if (Named(child, "Flag")) {
      if (TextOf(reader, child, &text, &incorrect) && text == "raw") {
        definition->flags |= kRawFlag;
      }
    } else if (Named(child, "Path")) {
      hasPath = TextOf(reader, child, &definition->pathText, &incorrect);
    } else if (Named(child, "Name")) {
      hasName = TextOf(reader, child, &definition->nameText, &incorrect);
    } else if (Named(child, "Header")) {
      hasHeader = TextOf(reader, child, &definition->headerText, &incorrect);
    } else if (Named(child, "Script")) {
      ScriptEntry entry;
      bool hasEntryName = false, hasEntryPath = false;
      for (pugi::xml_node part = child.first_child(); part; part = part.next_sibling()) {
        if (part.type() != pugi::node_element) continue;
        if (Named(part, "Name")) {
          hasEntryName = TextOf(reader, part, &entry.nameText, &incorrect);
        } else if (Named(part, "Path")) {
          hasEntryPath = TextOf(reader, part, &entry.pathText, &incorrect);
        }
      }
      // An entry without either is dropped.
      if (hasEntryName && hasEntryPath) definition->scripts.push_back(std::move(entry));
    }
  }
  // The pointers are set once no text moves any more.
  if (hasPath) definition->path = definition->pathText.c_str();
  if (hasName) definition->name = definition->nameText.c_str();
  if (hasHeader) definition->header = definition->headerText.c_str();
  for (ScriptEntry& entry : definition->scripts) {
    entry.name = entry.nameText.c_str();
    entry.path = entry.pathText.c_str();
  }
  return !incorrect && definition->type != kNoType &&
         (definition->type == kScriptType || definition->path != nullptr);
}

void Reset(ResourceDefinition* definition) {
  definition->type = kNoType;
  definition->path = definition->name = definition->header = nullptr;
  definition->flags = 0;
  definition->scripts.clear();
  definition->pathText.clear();
  definition->nameText.clear();
  definition->headerText.clear();
}

}  // namespace

bool StreamMapReader::Load(FileSystem& files, const char* path, XmlLoadError* error,
                           bool* outOfMemory) {
  *error = XmlLoadError();
  *outOfMemory = false;
  records_.reset();
  text_.reset();
  File file;
  if (!files.IsRegularFile(path) || !file.Open(files, path, "rb")) {
    error->description = "Failed to open file";
    return false;
  }
  int64_t size = file.Size();
  if (size <= 0) {
    error->description = "Error document empty.";
    return false;
  }
  std::shared_ptr<std::string> text;
  try {
    text = std::make_shared<std::string>(static_cast<size_t>(size), '\0');
  } catch (const std::bad_alloc&) {
    *outOfMemory = true;
    return false;
  }
  if (!file.ReadExact(&(*text)[0], text->size())) {
    error->description = "Failed to open file";
    return false;
  }
  NormalizeLineEnds(text.get());
  text_ = std::move(text);
  return true;
}

void StreamMapReader::LoadText(std::string text) {
  records_.reset();
  NormalizeLineEnds(&text);
  text_ = std::make_shared<const std::string>(std::move(text));
}

StreamMapReader StreamMapReader::Fork() const {
  StreamMapReader fork;
  fork.text_ = text_;
  return fork;
}

void StreamMapReader::Rewind() {
  records_.reset();
  outOfMemory_ = false;
  error_ = XmlLoadError();
}

StreamMapReader::Step StreamMapReader::Next(ResourceDefinition* definition) {
  Reset(definition);
  try {
    if (records_ == nullptr) {
      std::string_view text = text_ != nullptr ? std::string_view(*text_) : std::string_view();
      records_.reset(new XmlChildReader(text, "StreamMap", MapAllowance()));
    }
    while (records_->Next()) {
      pugi::xml_node child = records_->child();
      if (child.type() != pugi::node_element || !Named(child, "Resource")) continue;
      return ParseDefinition(*records_, child, definition) ? Step::kRecord : Step::kIncorrect;
    }
  } catch (const std::bad_alloc&) {
    Reset(definition);
    outOfMemory_ = true;
    return Step::kFailed;
  }
  if (!records_->failed()) return Step::kEnd;
  outOfMemory_ = records_->outOfMemory();
  error_ = records_->error();
  return Step::kFailed;
}

bool CollectMapTypes(StreamMapReader& reader, std::vector<uint32_t>* types) {
  types->clear();
  bool seen[kResourceTypeCount] = {};
  ResourceDefinition definition;
  reader.Rewind();
  for (;;) {
    StreamMapReader::Step step = reader.Next(&definition);
    if (step == StreamMapReader::Step::kEnd) return true;
    if (step == StreamMapReader::Step::kFailed) return false;
    uint32_t index = definition.type;
    if (index != kNoType && !seen[index]) {
      seen[index] = true;
      try {
        types->push_back(index);
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
  }
}

uint64_t MapSourceBytes(FileSystem& files, const StreamMapReader& reader,
                        const std::string& sourceFolder) {
  uint64_t total = 0;
  ResourceDefinition definition;
  StreamMapReader walk = reader.Fork();
  for (;;) {
    StreamMapReader::Step step = walk.Next(&definition);
    if (step == StreamMapReader::Step::kEnd || step == StreamMapReader::Step::kFailed) break;
    if (step == StreamMapReader::Step::kIncorrect) continue;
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
