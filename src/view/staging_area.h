// Where the page's staged changes wait for a save: a folder beside the
// archive, readable by the user alone, named after the archive and the
// process (`city.sds.morvane-staging-4242`), made at the first staged
// change and removed with everything in it on save, discard and exit. Each
// upload is written into a file of its own there as its bytes arrive, so
// that its size is bounded by the disk alone; one that does not arrive
// whole leaves nothing.
#ifndef MORVANE_VIEW_STAGING_AREA_H_
#define MORVANE_VIEW_STAGING_AREA_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace morvane {

// One upload under way. Going before Finish removes what it wrote.
class StagedUpload {
 public:
  StagedUpload(FileSystem& files, std::string path, std::unique_ptr<WritableFile> file);
  ~StagedUpload();
  StagedUpload(const StagedUpload&) = delete;
  StagedUpload& operator=(const StagedUpload&) = delete;

  [[nodiscard]] Status Write(const char* data, size_t size);
  // Flushes and closes the file; its path then belongs to the caller (the
  // staging area removes it with the folder).
  [[nodiscard]] Status Finish();
  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }

 private:
  FileSystem& files_;
  std::string path_;
  std::unique_ptr<WritableFile> file_;
  uint64_t size_ = 0;
  bool finished_ = false;
};

class StagingArea {
 public:
  // For the archive at `archivePath`, by the process numbered `processId`.
  StagingArea(FileSystem& files, const std::string& archivePath, uint64_t processId);
  // Removes the folder and what is in it.
  ~StagingArea();
  StagingArea(const StagingArea&) = delete;
  StagingArea& operator=(const StagingArea&) = delete;

  // The folder's path, whether made yet or not.
  const std::string& folder() const { return folder_; }

  // A new file in the folder (made first when it is not there) for an
  // upload. Fails with the reason when the folder cannot be made (a folder
  // the user may not write into) or the file cannot be created.
  [[nodiscard]] Result<std::unique_ptr<StagedUpload>> BeginUpload();

  // The path of a new file in the folder that another writer creates (a
  // first pass of a save), the folder made first.
  [[nodiscard]] Result<std::string> NewFilePath(const std::string& suffix);

  // Removes one staged file (an undone change); nothing when it is gone.
  void Forget(const std::string& path);

  // Removes the folder and what is in it: the staged changes are saved or
  // discarded. The next upload makes it again.
  void Clear();

  // The name of the staging folder of the archive named `archiveName`
  // (its last component) made by process `processId`.
  static std::string FolderName(const std::string& archiveName, uint64_t processId);

 private:
  [[nodiscard]] Status Prepare();

  FileSystem& files_;
  std::string folder_;
  std::mutex mutex_;
  bool made_ = false;
  uint64_t next_ = 0;
};

// Removes the staging folders beside the archive at `archivePath` that a
// process left which no longer runs (`running` tells), with the files in
// them: only folders named as StagingArea names them for this archive, and
// only the files it makes there; a folder that holds anything else stays.
// Failures leave what could not be removed and are not reported: the run
// goes on with a folder of its own.
void RemoveAbandonedStaging(FileSystem& files, const std::string& archivePath,
                            const std::function<bool(uint64_t)>& running);

}  // namespace morvane

#endif  // MORVANE_VIEW_STAGING_AREA_H_
