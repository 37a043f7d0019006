// Loads a stream map and creates an archive from it. A few files sit next
// to the map so that its records can name real sources.
#include "create/build_archive.h"
#include "fuzz_support.h"
#include "report/reporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  static const uint8_t kSource[] = "DDS sample bytes for a resource";
  morvane_fuzz::WriteScratchFile("a.bin", kSource, sizeof(kSource));
  morvane_fuzz::WriteScratchFile("tex.dds", kSource, sizeof(kSource));
  morvane_fuzz::WriteScratchFile("empty.bin", kSource, 0);
  std::string map = morvane_fuzz::WriteScratchFile("Stream.xml", data, size);
  std::string archive = morvane_fuzz::ScratchDir() + "/new.sds";
  morvane::CreateOptions options;
  morvane::RecordingReporter reporter;  // the messages are not looked at
  options.input = map.c_str();
  options.output = archive.c_str();
  morvane::BuildArchive(options, files, reporter);
  morvane_fuzz::ExpectOnly({"a.bin", "tex.dds", "empty.bin", "Stream.xml", "new.sds"});
  return 0;
}
