#include "audit/test_archive.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/fault_listener.h"
#include "audit/entry_walk.h"
#include "audit/stream_scan.h"
#include "descriptor/descriptor.h"
#include "format/resource_types.h"
#include "platform/platform.h"
#include "resource_io/fault_reports.h"

namespace morvane {

namespace {

// One ResourceInfo of the descriptor, as far as it stands there.
struct DescribedResource {
  bool present = false;
  bool named = false;
  std::string name;
  bool typed = false;
  std::string type;
};

// The entries for the header's resources, in order; the list ends at the
// first resource the descriptor has no entry for.
std::vector<DescribedResource> ReadDescribed(DescriptorReader& descriptor, uint32_t count) {
  std::vector<DescribedResource> described;
  for (uint32_t i = 0; i < count; ++i) {
    const char* name = descriptor.NextResourceName();
    if (descriptor.entryEnd() == 0 || descriptor.outOfMemory()) break;
    DescribedResource entry;
    entry.present = true;
    entry.named = name != kNotAvailable;
    if (entry.named) entry.name = name;
    const char* type = descriptor.currentTypeName();
    entry.typed = type != nullptr;
    if (entry.typed) entry.type = type;
    described.push_back(std::move(entry));
  }
  return described;
}

// A fault line before it is printed.
struct FaultLine {
  uint64_t offset = 0;
  bool ofArchive = false;  // of no resource: told behind the others
  std::string text;
};

std::string OffsetText(uint64_t offset) {
  char text[24];
  snprintf(text, sizeof(text), "0x%08llX", static_cast<unsigned long long>(offset));
  return text;
}

class FaultReport {
 public:
  FaultReport(const WalkResult& walk, const std::vector<DescribedResource>& described,
              uint32_t resourceCount)
      : walk_(walk), described_(described) {
    // The first run of entries starts at #0; the last, when it runs to the
    // end marker, ends at the header's count; a run between two searches
    // cannot be numbered.
    bases_.assign(walk.segments.size(), -1);
    bases_[0] = 0;
    size_t last = walk.segments.size() - 1;
    if (last > 0 && walk.reachedEnd) {
      int64_t base = int64_t{resourceCount} - static_cast<int64_t>(walk.segments[last].size());
      if (base >= static_cast<int64_t>(walk.segments[0].size())) bases_[last] = base;
    }
  }

  // Whether a resource was told to lack its descriptor entry (Lines).
  bool missingTold() const { return missingTold_; }

  std::vector<FaultLine> Lines() {
    std::vector<FaultLine> lines;
    for (const WalkFault& fault : walk_.faults) {
      lines.push_back({fault.offset, false,
                       Who(fault.segment, fault.ordinal, fault.registryIndex) + " at " +
                           OffsetText(fault.offset) + ": " + fault.what});
    }
    AddDescriptorLines(&lines);
    std::stable_sort(lines.begin(), lines.end(), [](const FaultLine& a, const FaultLine& b) {
      return a.ofArchive != b.ofArchive ? b.ofArchive : a.offset < b.offset;
    });
    return lines;
  }

 private:
  // "#12 Texture "walls/a.dds"", as far as the walk can tell.
  std::string Who(size_t segment, int64_t ordinal, uint32_t registryIndex) const {
    if (ordinal == kOfTheStream) return "the data stream";
    if (ordinal < 0) return "an unknown resource";
    if (bases_[segment] < 0) {
      return registryIndex == kNoType ? "#?" : "#? " + std::string(TypeName(registryIndex));
    }
    uint64_t index = static_cast<uint64_t>(bases_[segment] + ordinal);
    const DescribedResource* entry = index < described_.size() ? &described_[index] : nullptr;
    // The type as the entry header gives it, else as the descriptor does;
    // left out where neither can tell.
    std::string who = "#" + std::to_string(index) + " ";
    if (registryIndex != kNoType) {
      who += std::string(TypeName(registryIndex)) + " ";
    } else if (entry != nullptr && entry->typed) {
      who += entry->type + " ";
    }
    return who + (entry != nullptr && entry->named ? "\"" + entry->name + "\"" : "(no name)");
  }

  static const char* TypeName(uint32_t registryIndex) {
    return ResourceTypeRegistry[registryIndex].name;
  }

  // The descriptor against the entries the walk could number.
  void AddDescriptorLines(std::vector<FaultLine>* lines) {
    for (size_t segment = 0; segment < walk_.segments.size(); ++segment) {
      if (bases_[segment] < 0) continue;
      const std::vector<FoundEntry>& entries = walk_.segments[segment];
      for (size_t ordinal = 0; ordinal < entries.size(); ++ordinal) {
        uint64_t index = static_cast<uint64_t>(bases_[segment]) + ordinal;
        const FoundEntry& entry = entries[ordinal];
        std::string who = Who(segment, static_cast<int64_t>(ordinal), entry.registryIndex) +
                          " at " + OffsetText(entry.offset) + ": ";
        if (index >= described_.size()) {
          // Every later resource lacks its entry as well: one line tells it.
          if (!missingTold_) lines->push_back({entry.offset, false, who + "no descriptor entry"});
          missingTold_ = true;
        } else if (described_[index].typed &&
                   described_[index].type != TypeName(entry.registryIndex)) {
          // An entry without a TypeName names no other type.
          lines->push_back(
              {entry.offset, false,
               who + "descriptor entry gives type \"" + described_[index].type + "\""});
        }
      }
    }
  }

  const WalkResult& walk_;
  const std::vector<DescribedResource>& described_;
  std::vector<int64_t> bases_;  // index of each segment's first entry; -1: unknown
  bool missingTold_ = false;
};

uint64_t FoundCount(const WalkResult& walk) {
  uint64_t count = 0;
  for (const std::vector<FoundEntry>& segment : walk.segments) count += segment.size();
  return count;
}

}  // namespace

void TestArchive(const TestOptions& options, FileSystem& files, Reporter& reporter) {
  if (options.input == nullptr) {
    reporter.Stopped("No sds file specified!");
    return;
  }
  IgnoredFaults ignored;
  ArchiveReader archive(&ignored);
  if (!archive.Open(files, options.input).ok()) {
    ReportUnopenedArchive(reporter, options.input);
    return;
  }
  Result<std::unique_ptr<StreamScan>> scan =
      StreamScan::Open(archive.file(), archive.header().blockTableOffset, AvailableProcessors());
  if (!scan.ok()) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  WalkSettings walkSettings;
  walkSettings.resourceCount = archive.header().resourceCount;
  walkSettings.typeMap = &archive.typeMap();
  walkSettings.checkHeads = !options.raw;
  WalkResult walk = WalkEntries(scan.value().get(), walkSettings);

  // The list stops at the first resource without an entry, so it holds no
  // more than the text does.
  const uint32_t resourceCount = archive.header().resourceCount;
  DescriptorReader& descriptor = archive.descriptorEntries();
  std::vector<DescribedResource> entries = ReadDescribed(descriptor, resourceCount);
  if (descriptor.outOfMemory()) {
    reporter.Stopped("Out of memory!\n");
    return;
  }
  FaultReport report(walk, entries, resourceCount);
  std::vector<FaultLine> lines = report.Lines();
  if (entries.size() < resourceCount) {
    if (!report.missingTold()) {
      lines.push_back({0, true,
                       "the descriptor has entries for " + std::to_string(entries.size()) + " of " +
                           std::to_string(resourceCount) + " resources"});
    }
  } else if (descriptor.Damaged()) {
    lines.push_back({0, true, "the descriptor ends early or cannot be read"});
  } else if (descriptor.NextEntryStart().has_value()) {
    lines.push_back({0, true,
                     "the descriptor holds more entries than the " + std::to_string(resourceCount) +
                         " resources"});
  }
  for (const FaultLine& line : lines) {
    if (options.quiet) {
      reporter.Note(Outcome::kLeftOut);
    } else {
      reporter.LeftOut("Fault: %s\n", line.text.c_str());
    }
  }
  reporter.Say("%llu resources, %llu chunks, %zu faults\n",
               static_cast<unsigned long long>(FoundCount(walk)),
               static_cast<unsigned long long>(walk.chunks), lines.size());
  if (archive.ReadFailed()) reporter.Stopped("Unable to read sds file \"%s\"!\n", options.input);
}

}  // namespace morvane
