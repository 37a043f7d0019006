/*
 * Tries the lock once without waiting for the outcome to change; only a lock reported as held
 * stops the run.
 */
#include "transfer/change_lock.h"

#include <utility>

namespace morvane {

Status LockForChange(FileSystem& files, const char* path, std::unique_ptr<FileLock>* lock,
                     Reporter& reporter) {
  Result<std::unique_ptr<FileLock>> taken = files.LockForChange(path);
  if (taken.ok()) {
    *lock = std::move(taken).value();
    return Status::Ok();
  }
  // `*lock` is left as it was here, so Ok alone does not mean the lock is held.
  if (!taken.status().IsLocked()) return Status::Ok();
  reporter.Stopped("The sds file \"%s\" is being changed by another run!\n", path);
  return taken.status();
}

}  // namespace morvane
