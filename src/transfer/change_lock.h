// One change of an archive at a time: `u` and `c -u` in place hold the
// archive's lock from before they read it until their result has taken its
// place, so that a second run cannot read the archive the first is
// changing and then write over the first one's result (losing its edit).
// Readers (`l`, `e`) take no lock and are never held up.
#ifndef MORVANE_TRANSFER_CHANGE_LOCK_H_
#define MORVANE_TRANSFER_CHANGE_LOCK_H_

#include <memory>

#include "platform/file_system.h"
#include "report/reporter.h"

namespace morvane {

// Takes the lock of the archive at `path` into `*lock`; Locked, after the
// message that stops the run, when another run holds it. A file that cannot
// be locked for any other reason (it is not there, it is no regular file)
// is left unlocked (Ok), for the open that follows to report.
[[nodiscard]] Status LockForChange(FileSystem& files, const char* path,
                                   std::unique_ptr<FileLock>* lock, Reporter& reporter);

}  // namespace morvane

#endif  // MORVANE_TRANSFER_CHANGE_LOCK_H_
