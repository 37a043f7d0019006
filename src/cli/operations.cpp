#include "cli/operations.h"

#include <iterator>

#include "create/build_archive.h"
#include "extract/extract_archive.h"
#include "inspect/diff_archives.h"
#include "inspect/test_archive.h"
#include "list/list_archive.h"
#include "update/update_archive.h"
#include "view/view_archive.h"

namespace morvane {

namespace {

const Operation kOperations[] = {
    {'l', "l - List content of given sds file\n", ListArchive, false, 1},
    {'e', "e - Extract content of given sds file\n", ExtractArchive, false, 1},
    {'c', "c - Create sds file\n", BuildArchive, false, 1},
    {'u', "u - Update sds file: replace, add and remove resources\n", UpdateArchive, true, 1},
    {'t', "t - Test sds file: read and check every part of it\n", TestArchive, true, 1},
    {'d', "d - Difference of two sds files: d [options] <a.sds> <b.sds>\n", DiffArchives, true, 2},
    {'v', "v - View content of given sds file in the browser\n", ViewArchive, true, 1},
};

}  // namespace

const Operation* FindOperation(char letter) {
  for (const Operation& operation : kOperations) {
    if (operation.letter == letter) return &operation;
  }
  return nullptr;
}

const Operation* OperationsBegin() { return std::begin(kOperations); }
const Operation* OperationsEnd() { return std::end(kOperations); }

}  // namespace morvane
