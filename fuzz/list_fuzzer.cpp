// Opens and walks an archive with the listing, in every listing mode, and
// with the test and the comparison, which read every chunk and entry of it
// (the comparison against the archive itself).
#include "audit/diff_archives.h"
#include "audit/test_archive.h"
#include "fuzz_support.h"
#include "list/list_archive.h"
#include "report/reporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  morvane::FileSystem& files = morvane_fuzz::Reset();
  std::string archive = morvane_fuzz::WriteScratchFile("input.sds", data, size);
  morvane::RecordingReporter reporter;  // the messages are not looked at
  morvane::ListOptions list;
  list.input = archive.c_str();
  morvane::TestOptions test;
  test.input = archive.c_str();
  morvane::DiffOptions diff;
  diff.input = archive.c_str();
  diff.secondInput = archive.c_str();
  morvane::ListArchive(list, files, reporter);
  morvane::TestArchive(test, files, reporter);
  morvane::DiffArchives(diff, files, reporter);
  list.raw = true;
  test.raw = true;
  morvane::ListArchive(list, files, reporter);
  morvane::TestArchive(test, files, reporter);
  // The JSON lines read every payload byte and every kind's head, and -p
  // walks the archive once more to find the names it selects.
  list.raw = false;
  list.jsonLines = true;
  morvane::ListArchive(list, files, reporter);
  list.jsonLines = false;
  list.selection.names.Add("**a*");
  morvane::ListArchive(list, files, reporter);
  return 0;
}
