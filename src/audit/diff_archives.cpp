/*
 * Compares two archives and reports each difference as a text line or a JSON object. Both are read
 * whole before anything is compared, so an archive that fails to open or is damaged yields a
 * message and no partial comparison. The facts then pass through the optional name filter, the
 * type tables are compared, and the resources are paired and told in archive order, followed by
 * the leftover descriptor entries. DifferenceReport formats every difference and counts it as it
 * prints, and the closing summary is worked out from that count.
 */
#include "audit/diff_archives.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "audit/archive_facts.h"
#include "audit/resource_pairing.h"
#include "format/resource_types.h"
#include "platform/threads.h"
#include "report/json_text.h"

namespace morvane {

namespace {

// Entry i names memory[i] of the facts, in the text lines and in the JSON alike, so the two orders
// must stay the same.
const char* const kFigureNames[4] = {"SlotRamRequired", "SlotVramRequired", "OtherRamRequired",
                                     "OtherVramRequired"};

std::string Crc32Text(uint32_t crc) {
  // Eight digits and the terminator: 0x1a2b becomes "00001a2b".
  char text[9];
  snprintf(text, sizeof(text), "%08lx", static_cast<unsigned long>(crc));
  return text;
}

// Tells a missing name from an empty one, which prints as a pair of quotes; Named below prints
// "(no name)" for an empty string.
std::string Quoted(const std::optional<std::string>& name) {
  return name ? "\"" + *name + "\"" : "(no name)";
}

const char* TypeName(const ResourceFacts& facts) {
  return ResourceTypeRegistry[facts.registryIndex].name;
}

// One difference, told as a text line or as a JSON object.
class DifferenceReport {
 public:
  DifferenceReport(bool json, Reporter& reporter) : json_(json), reporter_(reporter) {}

  size_t count() const { return count_; }

  void TypeAdded(const std::string& type, bool added) {
    if (json_) {
      JsonObjectWriter object(Begin());
      object.String("difference", added ? "type added" : "type removed");
      object.String("type", type);
      End(object);
    } else {
      Line((added ? "Type added: " : "Type removed: ") + type);
    }
  }

  void TypeOrder(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (json_) {
      JsonObjectWriter object(Begin());
      object.String("difference", "type order");
      // The loop runs over pointers, so that comparing addresses tells which key the array gets.
      for (const auto* side : {&a, &b}) {
        object.BeginArray(side == &a ? "a" : "b");
        for (const std::string& type : *side) object.String(type);
        object.EndArray();
      }
      End(object);
    } else {
      Line("Type table order: " + Joined(a) + " -> " + Joined(b));
    }
  }

  void Unpaired(const ResourceFacts& facts, bool added) {
    if (json_) {
      JsonObjectWriter object(Begin());
      object.String("difference", added ? "added" : "removed");
      Key(object, facts);
      Side(object, added ? "b" : "a", facts);
      End(object);
    } else {
      Line(std::string(added ? "Added: " : "Removed: ") + Who(facts) + ", " +
           std::to_string(facts.size) + " bytes");
    }
  }

  // Tells a pair when anything of it differs.
  void Pair(const ResourceFacts& a, const ResourceFacts& b, bool moved) {
    // The two lists need not be equally long: when memory[0] and memory[2] differ, the text gets
    // two parts but the JSON a single "figures". They are empty together, though, so testing
    // either one tells whether the pair differs.
    std::vector<std::string> what;    // the text line's parts
    std::vector<const char*> labels;  // the JSON "changes"
    if (a.crc32 != b.crc32) {
      labels.push_back("bytes");
      what.push_back("bytes (CRC-32 " + Crc32Text(a.crc32) + " -> " + Crc32Text(b.crc32) + ")");
    }
    if (a.size != b.size) {
      labels.push_back("size");
      what.push_back("size " + std::to_string(a.size) + " -> " + std::to_string(b.size));
    }
    bool figures = false;
    for (int i = 0; i < 4; ++i) {
      if (a.memory[i] == b.memory[i]) continue;
      figures = true;
      what.push_back(std::string(kFigureNames[i]) + " " + std::to_string(a.memory[i]) + " -> " +
                     std::to_string(b.memory[i]));
    }
    if (figures) labels.push_back("figures");
    // Compares the optionals themselves, so going from no name to an empty name counts as a rename
    // too.
    if (a.name != b.name) {
      labels.push_back("renamed");
      what.push_back("renamed " + Quoted(a.name) + " -> " + Quoted(b.name));
    }
    if (moved) {
      labels.push_back("moved");
      what.push_back("moved");
    }
    // An equal pair prints nothing and leaves count_ as it was, which is how DiffArchives knows
    // not to count it as changed.
    if (labels.empty()) return;
    if (json_) {
      JsonObjectWriter object(Begin());
      object.String("difference", "changed");
      Key(object, a);
      object.BeginArray("changes");
      for (const char* label : labels) object.String(label);
      object.EndArray();
      Side(object, "a", a);
      Side(object, "b", b);
      End(object);
      return;
    }
    // Gives the second index only when it differs, as in: Changed: #3 -> #5, then the type, the
    // name and the parts joined by commas.
    std::string line = "Changed: #" + std::to_string(a.index);
    if (b.index != a.index) line += " -> #" + std::to_string(b.index);
    line += " " + std::string(TypeName(a)) + " " + Named(PairingName(a)) + ":";
    for (size_t i = 0; i < what.size(); ++i) line += (i == 0 ? " " : ", ") + what[i];
    Line(line);
  }

  // The `place`-th descriptor entry of no resource (from 1), in `a`, `b`
  // or both.
  void ExtraEntry(size_t place, const std::string* a, const std::string* b) {
    // At least one of the two is given; a null side means that archive has no entry at this place.
    const char* change = a == nullptr ? "added" : b == nullptr ? "removed" : "changed";
    if (json_) {
      JsonObjectWriter object(Begin());
      object.String("difference", std::string("descriptor entry ") + change);
      object.Number("entry", place);
      if (a != nullptr) object.Name("a", *a);
      if (b != nullptr) object.Name("b", *b);
      End(object);
    } else {
      Line("Descriptor entry " + std::to_string(place) + " of no resource " + change);
    }
  }

 private:
  static std::string Joined(const std::vector<std::string>& types) {
    std::string text;
    for (const std::string& type : types) text += (text.empty() ? "" : ", ") + type;
    return text;
  }

  static std::string Named(const std::string& name) {
    return name.empty() ? "(no name)" : "\"" + name + "\"";
  }

  static std::string Who(const ResourceFacts& facts) {
    return "#" + std::to_string(facts.index) + " " + TypeName(facts) + " " +
           Named(PairingName(facts));
  }

  static void Key(JsonObjectWriter& object, const ResourceFacts& facts) {
    object.String("type", TypeName(facts));
    object.Name("name", PairingName(facts));
  }

  static void Side(JsonObjectWriter& object, const char* key, const ResourceFacts& facts) {
    object.BeginObject(key);
    object.Number("index", facts.index);
    if (facts.name) {
      object.Name("descriptor_name", *facts.name);
    } else {
      // Written as null rather than left out, so that both sides of every object have the same
      // keys.
      object.Null("descriptor_name");
    }
    object.Number("offset", facts.offset);
    object.Number("size", facts.size);
    object.BeginObject("figures");
    for (int i = 0; i < 4; ++i) object.Number(kFigureNames[i], facts.memory[i]);
    object.EndObject();
    object.String("crc32", Crc32Text(facts.crc32));
    object.EndObject();
  }

  // The JSON writer works on line_ itself, so one object must be ended before the next begins.
  std::string& Begin() {
    line_.clear();
    return line_;
  }

  void End(JsonObjectWriter& object) {
    object.Finish();
    line_ += '\n';
    Print();
  }

  void Line(const std::string& text) {
    line_ = text + "\n";
    Print();
  }

  // Every difference is a finding, which ends the run with 1; as JSON it
  // is data, which standard output holds alone.
  void Print() {
    ++count_;
    if (json_) {
      reporter_.Output(line_);
      reporter_.Note(Outcome::kLeftOut);
    } else {
      // The line goes through "%s" because names from the archive may hold percent signs.
      reporter_.LeftOut("%s", line_.c_str());
    }
  }

  bool json_;
  Reporter& reporter_;
  std::string line_;
  size_t count_ = 0;
};

void CompareTypes(const ArchiveFacts& a, const ArchiveFacts& b, DifferenceReport* report) {
  for (const std::string& type : a.types) {
    if (std::find(b.types.begin(), b.types.end(), type) == b.types.end()) {
      report->TypeAdded(type, false);
    }
  }
  for (const std::string& type : b.types) {
    if (std::find(a.types.begin(), a.types.end(), type) == a.types.end()) {
      report->TypeAdded(type, true);
    }
  }
  // The same names in another order give the types other ids.
  std::vector<std::string> sortedA = a.types, sortedB = b.types;
  std::sort(sortedA.begin(), sortedA.end());
  std::sort(sortedB.begin(), sortedB.end());
  // Equal once sorted but not as they stand means only the order differs: {A, B} against {B, A}.
  // When a name is missing on one side, the loops above have already told it.
  if (sortedA == sortedB && a.types != b.types) report->TypeOrder(a.types, b.types);
}

// Opens both archives, then walks them side by side: each walk inflates on
// every processor, but takes its CRC-32s and heads on its own thread.
Status ReadBoth(const DiffOptions& options, FileSystem& files, ArchiveFacts* a, ArchiveFacts* b) {
  ArchiveFactsReader readerA, readerB;
  // The second archive is not opened when the first fails, so one message at most comes out.
  Status opened = readerA.Open(files, options.input);
  if (opened.ok()) opened = readerB.Open(files, options.secondInput);
  if (!opened.ok()) return opened;
  const bool interpret = !options.raw;
  Status walkedB;
  std::thread other;
  if (!StartThread([&] { walkedB = readerB.Walk(interpret, b); }, &other).ok()) {
    // No thread to spare: one after the other.
    walkedB = readerB.Walk(interpret, b);
  }
  Status walkedA = readerA.Walk(interpret, a);
  // The thread writes walkedB and uses readerB by reference, so it must end before walkedB is read
  // and before this function returns, also when the first walk failed.
  if (other.joinable()) other.join();
  // When both archives are damaged, only the first one's message is returned.
  return walkedA.ok() ? walkedB : walkedA;
}

// Keeps, under -p, the resources the patterns select; the type table and
// the descriptor entries of no resource are then left out of the
// comparison, since no name selects them.
void KeepSelected(const NamePatterns& patterns, ArchiveFacts* facts) {
  std::vector<ResourceFacts>& resources = facts->resources;
  // The order stays and each resource keeps its index in the archive, but its position in the
  // vector may shift.
  resources.erase(std::remove_if(resources.begin(), resources.end(),
                                 [&patterns](const ResourceFacts& resource) {
                                   return !SelectedByName(resource, patterns);
                                 }),
                  resources.end());
  facts->types.clear();
  facts->extraEntries.clear();
}

}  // namespace

void DiffArchives(const DiffOptions& options, FileSystem& files, Reporter& reporter) {
  if (options.input == nullptr || options.secondInput == nullptr) {
    reporter.Stopped("Two sds files needed: d [options] <a.sds> <b.sds>!\n");
    return;
  }
  ArchiveFacts a, b;
  Status read = ReadBoth(options, files, &a, &b);
  if (!read.ok()) {
    reporter.Stopped("%s", read.message().c_str());
    return;
  }
  // Must come before the pairing, whose results are positions in these vectors.
  if (!options.names.Empty()) {
    KeepSelected(options.names, &a);
    KeepSelected(options.names, &b);
  }
  DifferenceReport report(options.jsonLines, reporter);
  CompareTypes(a, b, &report);
  Pairing pairing = PairResources(a.resources, b.resources);
  size_t removed = 0, changed = 0;
  // Removed and changed in the order of the first archive, then added in
  // that of the second.
  size_t next = 0;
  for (const ResourcePair& pair : pairing.pairs) {
    // Merges two lists that both rise by position in the first archive. With removed {1, 4} and
    // pairs at 0, 2 and 3, the order told is 0, 1, 2, 3, and the loop after this one tells 4.
    for (; next < pairing.removed.size() && pairing.removed[next] < pair.a; ++next) {
      report.Unpaired(a.resources[pairing.removed[next]], false);
      ++removed;
    }
    size_t before = report.count();
    report.Pair(a.resources[pair.a], b.resources[pair.b], pair.moved);
    // Adds 1 when the pair was told, 0 when it was equal.
    changed += report.count() - before;
  }
  for (; next < pairing.removed.size(); ++next) {
    report.Unpaired(a.resources[pairing.removed[next]], false);
    ++removed;
  }
  for (size_t j : pairing.added) report.Unpaired(b.resources[j], true);
  size_t extras = std::max(a.extraEntries.size(), b.extraEntries.size());
  for (size_t i = 0; i < extras; ++i) {
    // Entries are compared place by place, not searched for: {x, y} against {z, x, y} gives
    // entries 1 and 2 changed and entry 3 added.
    const std::string* entryA = i < a.extraEntries.size() ? &a.extraEntries[i] : nullptr;
    const std::string* entryB = i < b.extraEntries.size() ? &b.extraEntries[i] : nullptr;
    if (entryA == nullptr || entryB == nullptr || *entryA != *entryB) {
      report.ExtraEntry(i + 1, entryA, entryB);
    }
  }
  // The JSON output ends without a summary, so that it holds nothing but objects.
  if (options.jsonLines) return;
  // What remains are type and descriptor entry differences: of 10 in all, 2 removed, 3 changed and
  // 1 added leave 4. Each of those subtracted was counted once in printing, so the result cannot
  // wrap.
  size_t other = report.count() - removed - changed - pairing.added.size();
  reporter.Say("%zu added, %zu removed, %zu changed, %zu other differences\n", pairing.added.size(),
               removed, changed, other);
}

}  // namespace morvane
