// Extracts an archive into a folder with a stream map, then into a dump.
#include "extract/extract_archive.h"
#include "fuzz_support.h"
#include "report/reporter.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  std::string archive = morvane_fuzz::WriteScratchFile("input.sds", data, size);
  std::string folder = morvane_fuzz::ScratchDir() + "/out";
  std::string dump = morvane_fuzz::ScratchDir() + "/out.dump";
  morvane::Settings settings;
  morvane::RecordingReporter reporter;  // the messages are not looked at
  settings.inputPath = archive.c_str();
  settings.outputPath = folder.c_str();
  morvane::ExtractArchive(settings, files, reporter);
  morvane_fuzz::ExpectOnly({"input.sds", "out"});
  settings.splitStreams = false;
  settings.outputPath = dump.c_str();
  morvane::ExtractArchive(settings, files, reporter);
  morvane_fuzz::ExpectOnly({"input.sds", "out", "out.dump"});
  return 0;
}
