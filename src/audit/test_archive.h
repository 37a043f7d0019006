// The `t` operation: reads everything the format lets one check in an
// archive (header, type table, every chunk inflated, every entry header
// and its checksum, every typed payload head against its size, the
// descriptor: one entry per resource, of the same type) and prints one
// line per fault, then "<n> resources, <m> chunks, <k> faults".
#ifndef MORVANE_AUDIT_TEST_ARCHIVE_H_
#define MORVANE_AUDIT_TEST_ARCHIVE_H_

#include "audit/test_options.h"
#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// A fault is told as left out (status 1); an archive that does not open
// stops the run (status 2). Under -q only the last line is printed.
void TestArchive(const TestOptions& options, FileSystem& files, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_AUDIT_TEST_ARCHIVE_H_
