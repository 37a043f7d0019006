// Creates an archive from an sds dump.
#include "create/build_archive.h"
#include "fuzz_support.h"
#include "report/reporter.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  std::string dump = morvane_fuzz::WriteScratchFile("input.dump", data, size);
  std::string archive = morvane_fuzz::ScratchDir() + "/new.sds";
  morvane::Settings settings;
  morvane::RecordingReporter reporter;  // the messages are not looked at
  settings.inputPath = dump.c_str();
  settings.outputPath = archive.c_str();
  settings.splitStreams = false;
  morvane::BuildArchive(settings, files, reporter);
  morvane_fuzz::ExpectOnly({"input.dump", "new.sds"});
  return 0;
}
