// Creates an archive from an sds dump.
#include "create/build_archive.h"
#include "fuzz_support.h"
#include "report/reporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  std::string dump = morvane_fuzz::WriteScratchFile("input.dump", data, size);
  std::string archive = morvane_fuzz::ScratchDir() + "/new.sds";
  morvane::CreateOptions options;
  morvane::RecordingReporter reporter;  // the messages are not looked at
  options.input = dump.c_str();
  options.output = archive.c_str();
  options.split = false;
  morvane::BuildArchive(options, files, reporter);
  morvane_fuzz::ExpectOnly({"input.dump", "new.sds"});
  return 0;
}
