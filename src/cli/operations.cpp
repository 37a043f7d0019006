/*
 * Maps an operation letter to the function that runs it and to the rules for its arguments. The
 * options parser looks a row up by letter to learn whether to take a second input and whether to
 * refuse what follows, and walks the whole table for the usage text. Each runner hands on only the
 * options value of its own operation.
 */
#include "cli/operations.h"

#include <iterator>

#include "audit/diff_archives.h"
#include "audit/test_archive.h"
#include "create/build_archive.h"
#include "extract/extract_archive.h"
#include "list/list_archive.h"
#include "update/update_archive.h"
#include "view/view_archive.h"

namespace morvane {

namespace {

// Each operation with its own options value.
void RunList(const CommandLineOptions& options, FileSystem& files, Reporter& reporter) {
  ListArchive(options.list, files, reporter);
}
void RunExtract(const CommandLineOptions& options, FileSystem& files, Reporter& reporter) {
  ExtractArchive(options.extract, files, reporter);
}
void RunCreate(const CommandLineOptions& options, FileSystem& files, Reporter& reporter) {
  BuildArchive(options.create, files, reporter);
}
void RunUpdate(const CommandLineOptions& options, FileSystem& files, Reporter& reporter) {
  UpdateArchive(options.update, files, reporter);
}
void RunTest(const CommandLineOptions& options, FileSystem& files, Reporter& reporter) {
  TestArchive(options.test, files, reporter);
}
void RunDiff(const CommandLineOptions& options, FileSystem& files, Reporter& reporter) {
  DiffArchives(options.diff, files, reporter);
}
void RunView(const CommandLineOptions& options, FileSystem& files, Reporter& reporter) {
  ViewArchive(options.view, files, reporter);
}

const Operation kOperations[] = {
    {'l', "l - List content of given sds file\n", RunList, false, 1},
    {'e', "e - Extract content of given sds file\n", RunExtract, false, 1},
    {'c', "c - Create sds file\n", RunCreate, false, 1},
    {'u', "u - Update sds file: replace, add and remove resources\n", RunUpdate, true, 1},
    {'t', "t - Test sds file: read and check every part of it\n", RunTest, true, 1},
    {'d', "d - Difference of two sds files: d [options] <a.sds> <b.sds>\n", RunDiff, true, 2},
    {'v', "v - View content of given sds file in the browser\n", RunView, true, 1},
};

}  // namespace

// The result points into the constant table: it stays valid for the whole run and is not the
// caller's to free.
const Operation* FindOperation(char letter) {
  for (const Operation& operation : kOperations) {
    if (operation.letter == letter) return &operation;
  }
  return nullptr;
}

const Operation* OperationsBegin() { return std::begin(kOperations); }
// One past the last row: a bound to compare with, not a row to read.
const Operation* OperationsEnd() { return std::end(kOperations); }

}  // namespace morvane
