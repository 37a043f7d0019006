// Extracts an archive into a folder with a stream map, then into a dump.
#include "extract/extract_archive.h"
#include "fuzz_support.h"
#include "report/reporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  std::string archive = morvane_fuzz::WriteScratchFile("input.sds", data, size);
  std::string folder = morvane_fuzz::ScratchDir() + "/out";
  std::string dump = morvane_fuzz::ScratchDir() + "/out.dump";
  morvane::ExtractOptions options;
  morvane::RecordingReporter reporter;  // the messages are not looked at
  options.input = archive.c_str();
  options.output = folder.c_str();
  morvane::ExtractArchive(options, files, reporter);
  morvane_fuzz::ExpectOnly({"input.sds", "out"});
  options.split = false;
  options.output = dump.c_str();
  morvane::ExtractArchive(options, files, reporter);
  morvane_fuzz::ExpectOnly({"input.sds", "out", "out.dump"});
  return 0;
}
