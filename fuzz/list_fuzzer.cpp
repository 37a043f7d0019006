// Opens and walks an archive with the listing, in every listing mode, and
// with the test and the comparison, which read every chunk and entry of it
// (the comparison against the archive itself).
#include "fuzz_support.h"
#include "inspect/diff_archives.h"
#include "inspect/test_archive.h"
#include "list/list_archive.h"
#include "report/reporter.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  std::string archive = morvane_fuzz::WriteScratchFile("input.sds", data, size);
  morvane::Settings settings;
  morvane::RecordingReporter reporter;  // the messages are not looked at
  settings.inputPath = archive.c_str();
  morvane::ListArchive(settings, files, reporter);
  morvane::TestArchive(settings, files, reporter);
  settings.secondInputPath = archive.c_str();
  morvane::DiffArchives(settings, files, reporter);
  settings.rawProcessing = true;
  morvane::ListArchive(settings, files, reporter);
  morvane::TestArchive(settings, files, reporter);
  // The JSON lines read every payload byte and every kind's head, and -p
  // walks the archive once more to find the names it selects.
  settings.rawProcessing = false;
  settings.jsonLines = true;
  morvane::ListArchive(settings, files, reporter);
  settings.jsonLines = false;
  settings.namePatterns.Add("**a*");
  morvane::ListArchive(settings, files, reporter);
  return 0;
}
