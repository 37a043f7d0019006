// Reads any text as a descriptor and as a stream map, with the reader the
// tool uses: no input may crash it, run it out of stack or take more than
// its bounds, and every entry it hands out lies inside the text, in order.
#include <cstdlib>
#include <optional>
#include <string>

#include "descriptor/descriptor_reader.h"
#include "fuzz_support.h"
#include "resources/stream_map_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  std::string text(reinterpret_cast<const char*>(data), size);
  morvane::DescriptorReader descriptor;
  descriptor.ReadText(text, 1000);
  size_t lastEnd = 0;
  for (int i = 0; i < 1000; ++i) {
    const char* name = descriptor.NextResourceName();
    if (name == nullptr) abort();
    if (descriptor.entryEnd() == 0) continue;
    if (descriptor.entryStart() < lastEnd || descriptor.entryEnd() < descriptor.entryStart() ||
        descriptor.entryEnd() > text.size()) {
      abort();
    }
    lastEnd = descriptor.entryEnd();
  }
  descriptor.Damaged();
  morvane::StreamMapReader map;
  map.LoadText(text);
  std::vector<uint32_t> types;
  std::optional<std::string> unknownType;
  // Only looks whether the files the records name exist.
  morvane::CollectMapTypes(files, map, morvane_fuzz::ScratchDir(), &types, &unknownType)
      .IgnoreError();
  morvane::ResourceDefinition definition;
  map.Rewind();
  for (morvane::StreamMapReader::Step step = map.Next(&definition);
       step != morvane::StreamMapReader::Step::kEnd &&
       step != morvane::StreamMapReader::Step::kFailed;
       step = map.Next(&definition)) {
  }
  return 0;
}
