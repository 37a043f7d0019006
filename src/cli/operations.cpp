#include "cli/operations.h"

#include <iterator>

#include "list/list_archive.h"
#include "transfer/build_archive.h"
#include "transfer/extract_archive.h"
#include "transfer/update_archive.h"
#include "view/view_archive.h"

namespace morvane {

namespace {

const Operation kOperations[] = {
    {'l', "l - List content of given sds file\n", ListArchive, false},
    {'e', "e - Extract content of given sds file\n", ExtractArchive, false},
    {'c', "c - Create sds file\n", BuildArchive, false},
    {'u', "u - Update sds file: replace, add and remove resources\n", UpdateArchive, true},
    {'v', "v - View content of given sds file in the browser\n", ViewArchive, true},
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
