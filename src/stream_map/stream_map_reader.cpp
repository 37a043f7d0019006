#include "stream_map/stream_map_reader.h"

#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "format/memory_figure.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace morvane {

namespace {

// Whether a record of the type names each of its files (a script
// directory, each file in a Script element) rather than one Path.
bool NamesEachFile(uint32_t type) {
  return type < kResourceTypeCount && ResourceTypeRegistry[type].namesEachFile;
}

// A record makes about a dozen nodes, a Script file half as many again;
// the nodes around them, and unknown ones in them, may make a thousand and
// some more per record. Comments and values count as the one node they
// make, however many tags they hold.
XmlNodeAllowance MapAllowance() {
  XmlNodeAllowance allowance;
  allowance.countedChild = "Resource";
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

// A text this long that reads as its raw bytes is not copied.
constexpr size_t kLongText = 64 * 1024;

// TextOf for a text that may be long: a long one that reads as its raw
// bytes is taken where the parser left them (`*inPlace`; they live until
// the walk moves on), any other is read into `text` (`*inPlace` nullptr).
bool TextOrInPlace(const XmlChildReader& reader, pugi::xml_node element, std::string* text,
                   const char** inPlace, bool* incorrect) {
  std::string_view raw;
  *inPlace = nullptr;
  if (reader.TextInPlace(element, XmlSpace::kCondensed, &raw) && raw.size() >= kLongText) {
    text->clear();
    *inPlace = raw.data();
    return true;
  }
  return TextOf(reader, element, text, incorrect);
}

// The pointer to a text read by TextOrInPlace.
const char* TextPointer(const char* inPlace, const std::string& text) {
  return inPlace != nullptr ? inPlace : text.c_str();
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Exactly 8 × count hexadecimal digits of either case, 8 per word.
bool ParseHexWords(const std::string& text, uint32_t* words, size_t count) {
  if (text.size() != 8 * count) return false;
  for (size_t word = 0; word < count; ++word) {
    uint32_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
      int digit = HexDigitValue(text[8 * word + i]);
      if (digit < 0) return false;
      value = (value << 4) | static_cast<uint32_t>(digit);
    }
    words[word] = value;
  }
  return true;
}

int FigureIndex(pugi::xml_node element) {
  for (int i = 0; i < 4; ++i) {
    if (Named(element, kMemoryFigureElements[i])) return i;
  }
  return -1;
}

// Fills a Script entry from the children of its element; false when it
// lacks its name or its path. A Hash or Crc that is not well formed makes
// the record incorrect.
bool ParseScriptEntry(const XmlChildReader& reader, pugi::xml_node script, ScriptEntry* entry,
                      bool* incorrect) {
  bool hasName = false, hasPath = false;
  std::string text;
  for (pugi::xml_node part = script.first_child(); part; part = part.next_sibling()) {
    if (part.type() != pugi::node_element) continue;
    if (Named(part, "Name")) {
      hasName = TextOrInPlace(reader, part, &entry->nameText, &entry->name, incorrect);
    } else if (Named(part, "Path")) {
      hasPath = TextOrInPlace(reader, part, &entry->pathText, &entry->path, incorrect);
    } else if (Named(part, "Hash")) {
      if (!TextOf(reader, part, &text, incorrect)) text.clear();
      entry->hasHash = ParseHexWords(text, entry->hash, 4);
      if (!entry->hasHash) *incorrect = true;
    } else if (Named(part, "Crc")) {
      if (!TextOf(reader, part, &text, incorrect)) text.clear();
      entry->hasCrc = ParseHexWords(text, &entry->crc, 1);
      if (!entry->hasCrc) *incorrect = true;
    }
  }
  return hasName && hasPath;
}

// Fills `definition` from the children of one `Resource` element, the last
// of each name counting. True when it names a known type and, unless that
// type is Script, a path, and its figures, hashes and CRCs are well formed.
bool ParseDefinition(const XmlChildReader& reader, pugi::xml_node resource,
                     ResourceDefinition* definition) {
  bool incorrect = false;
  bool hasPath = false, hasName = false, hasHeader = false, hasSourceName = false;
  const char *pathInPlace = nullptr, *nameInPlace = nullptr, *sourceNameInPlace = nullptr;
  std::string text;
  for (pugi::xml_node child = resource.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    int figure = FigureIndex(child);
    if (figure >= 0) {
      if (!TextOf(reader, child, &text, &incorrect)) text.clear();
      Result<uint32_t> parsed = ParseMemoryFigure(text);
      if (parsed.ok()) {
        definition->memory[figure] = parsed.value();
      } else {
        incorrect = true;
      }
    } else if (Named(child, "SourceDataDescription")) {
      hasSourceName =
          TextOrInPlace(reader, child, &definition->sourceNameText, &sourceNameInPlace, &incorrect);
    } else if (Named(child, "Type")) {
      if (TextOf(reader, child, &text, &incorrect)) definition->type = LookupType(text.c_str());
    } else if (Named(child, "Flag")) {
      if (TextOf(reader, child, &text, &incorrect) && text == "raw") {
        definition->flags |= kRawFlag;
      }
    } else if (Named(child, "Path")) {
      hasPath = TextOrInPlace(reader, child, &definition->pathText, &pathInPlace, &incorrect);
    } else if (Named(child, "Name")) {
      hasName = TextOrInPlace(reader, child, &definition->nameText, &nameInPlace, &incorrect);
    } else if (Named(child, "Header")) {
      hasHeader = TextOf(reader, child, &definition->headerText, &incorrect);
    } else if (Named(child, "Script")) {
      ScriptEntry entry;
      // An entry without its name or its path is dropped.
      if (ParseScriptEntry(reader, child, &entry, &incorrect)) {
        definition->scripts.push_back(std::move(entry));
      }
    }
  }
  // The pointers are set once no text moves any more.
  if (hasPath) definition->path = TextPointer(pathInPlace, definition->pathText);
  if (hasName) definition->name = TextPointer(nameInPlace, definition->nameText);
  if (hasHeader) definition->header = definition->headerText.c_str();
  if (hasSourceName) {
    definition->sourceName = TextPointer(sourceNameInPlace, definition->sourceNameText);
  }
  bool inPlace = pathInPlace != nullptr || nameInPlace != nullptr || sourceNameInPlace != nullptr;
  for (ScriptEntry& entry : definition->scripts) {
    inPlace = inPlace || entry.name != nullptr || entry.path != nullptr;
    entry.name = TextPointer(entry.name, entry.nameText);
    entry.path = TextPointer(entry.path, entry.pathText);
  }
  // The texts read in place outlive the walk's next step with the part.
  if (inPlace) definition->keptPart = reader.KeepPart();
  return !incorrect && definition->type != kNoType &&
         (NamesEachFile(definition->type) || definition->path != nullptr);
}

void Reset(ResourceDefinition* definition) {
  definition->type = kNoType;
  definition->path = definition->name = definition->header = definition->sourceName = nullptr;
  definition->flags = 0;
  for (uint32_t& figure : definition->memory) figure = 0;
  definition->scripts.clear();
  definition->pathText.clear();
  definition->nameText.clear();
  definition->headerText.clear();
  definition->sourceNameText.clear();
  definition->keptPart.reset();
}

// Whether creation will write a resource for the definition: a Script
// always does, every other kind when its file opens.
bool WritesResource(FileSystem& files, const ResourceDefinition& definition,
                    const std::string& sourceFolder) {
  if (NamesEachFile(definition.type) && !definition.raw()) return true;
  return definition.path != nullptr &&
         files.IsRegularFile(PathInFolder(sourceFolder, NativePath(definition.path)));
}

void AddOnce(uint32_t index, bool (&seen)[kResourceTypeCount], std::vector<uint32_t>* types) {
  if (seen[index]) return;
  seen[index] = true;
  types->push_back(index);
}

}  // namespace

std::shared_ptr<const std::string> ResourceDefinition::KeeperOf(const char* text) const {
  if (keptPart == nullptr || text == nullptr) return nullptr;
  std::less<const char*> before;
  const char* begin = keptPart->data();
  if (before(text, begin) || !before(text, begin + keptPart->size())) return nullptr;
  // A part that holds much besides the text would cost more kept than a
  // copy of the text: it is kept only for a text that fills it nearly.
  return keptPart->size() <= strlen(text) + kLongText ? keptPart : nullptr;
}

const char* const kMemoryFigureElements[4] = {"SlotRamRequired", "SlotVramRequired",
                                              "OtherRamRequired", "OtherVramRequired"};

Status StreamMapReader::Load(FileSystem& files, const char* path, XmlLoadError* error) {
  *error = XmlLoadError();
  records_.reset();
  text_.reset();
  Result<FileReader> opened =
      files.IsRegularFile(path) ? FileReader::Open(files, path) : Status::NotFound(path);
  if (!opened.ok()) {
    error->description = "Failed to open file";
    return opened.status();
  }
  FileReader& file = opened.value();
  Result<uint64_t> size = file.Size();
  if (!size.ok() || size.value() == 0) {
    error->description = "Error document empty.";
    return size.ok() ? Status::Corruption("an empty stream map") : size.status();
  }
  std::shared_ptr<std::string> text;
  try {
    text = std::make_shared<std::string>(static_cast<size_t>(size.value()), '\0');
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory();
  }
  Status read = file.ReadExact(&(*text)[0], text->size());
  if (!read.ok()) {
    error->description = "Failed to open file";
    return read;
  }
  NormalizeLineEnds(text.get());
  text_ = std::move(text);
  return Status::Ok();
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
  tableNames_.clear();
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
      if (child.type() != pugi::node_element) continue;
      if (Named(child, "Types")) ReadTableNames(child);
      if (!Named(child, "Resource")) continue;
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

void StreamMapReader::ReadTableNames(pugi::xml_node types) {
  std::string name;
  bool incorrect = false;
  for (pugi::xml_node type = types.first_child(); type; type = type.next_sibling()) {
    if (type.type() != pugi::node_element || !Named(type, "Type")) continue;
    if (!TextOf(*records_, type, &name, &incorrect)) name.clear();
    tableNames_.push_back(name);
  }
}

Status CollectMapTypes(FileSystem& files, StreamMapReader& reader, const std::string& sourceFolder,
                       std::vector<uint32_t>* types, std::optional<std::string>* unknownType) {
  types->clear();
  unknownType->reset();
  std::vector<uint32_t> used;
  bool usedSeen[kResourceTypeCount] = {};
  ResourceDefinition definition;
  reader.Rewind();
  try {
    for (;;) {
      StreamMapReader::Step step = reader.Next(&definition);
      if (step == StreamMapReader::Step::kEnd) break;
      if (step == StreamMapReader::Step::kFailed) {
        return reader.outOfMemory() ? Status::OutOfMemory() : Status::Corruption("a broken map");
      }
      if (step == StreamMapReader::Step::kRecord &&
          WritesResource(files, definition, sourceFolder)) {
        AddOnce(definition.type, usedSeen, &used);
      }
    }
    bool seen[kResourceTypeCount] = {};
    for (const std::string& name : reader.tableNames()) {
      uint32_t index = name.find('\0') == std::string::npos ? LookupType(name.c_str()) : kNoType;
      if (index == kNoType) {
        *unknownType = name;
        return Status::Ok();
      }
      AddOnce(index, seen, types);
    }
    for (uint32_t index : used) AddOnce(index, seen, types);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory();
  }
  return Status::Ok();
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
    if (NamesEachFile(definition.type) && !definition.raw()) {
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
