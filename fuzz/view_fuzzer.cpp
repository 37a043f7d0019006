// Reads an archive as `v` does and makes every response the page asks of
// it: the list, and the facts, text preview and first hex page of each
// resource. Every response must be valid UTF-8 (JSON allows nothing else),
// whatever bytes the names and payloads hold.
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "report/json_text.h"
#include "view/archive_index.h"
#include "view/list_response.h"
#include "view/text_preview.h"

namespace {

void ExpectUtf8(const std::string& text) {
  if (!morvane::IsValidUtf8(text)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  std::string archive = morvane_fuzz::WriteScratchFile("input.sds", data, size);
  morvane::ArchiveIndex index;
  if (!index.Read(files, archive.c_str()).ok()) return 0;
  ExpectUtf8(morvane::ListJson(index, "input.sds"));
  for (size_t i = 0; i < index.entries().size(); ++i) {
    morvane::Result<std::string> facts = morvane::FactsJson(index, i);
    if (!facts.ok()) abort();
    ExpectUtf8(facts.value());
    ExpectUtf8(morvane::TextPreviewJson(index, index.entries()[i]));
    ExpectUtf8(morvane::HexPageJson(index, index.entries()[i], 0));
  }
  morvane_fuzz::ExpectOnly({"input.sds"});
  return 0;
}
