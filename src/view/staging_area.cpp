/*
 * Makes, numbers and removes the files that wait beside an archive. StagingArea creates its folder
 * on demand and hands out paths under a mutex that guards the made flag and the counter; the bytes
 * of an upload are written through its StagedUpload without that lock. Clear and
 * RemoveAbandonedStaging share one removal, which goes by the prefixes of file names, so names
 * made here and names recognised here must stay in step.
 */
#include "view/staging_area.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace morvane {

namespace {

// Used both to build a folder's name and to recognise it later: once changed, folders left under
// the old mark are no longer found.
constexpr char kFolderMark[] = ".morvane-staging-";
// The files a staging area makes: uploads, the first pass of a save, and
// the temporary file that pass writes before it takes its name.
constexpr const char* kOwnPrefixes[] = {"upload-", "pass-", ".pass-"};

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// A file of a new kind needs its prefix in the list above; without it the file stays, and its
// folder with it.
bool IsOwnFile(const std::string& name) {
  for (const char* prefix : kOwnPrefixes) {
    if (StartsWith(name, prefix)) return true;
  }
  return false;
}

// The process number of a staging folder of `archiveName`; false for any
// other name.
bool StagingProcess(const std::string& name, const std::string& archiveName, uint64_t* process) {
  // For city.sds the name "city.sds.morvane-staging-12" gives 12. A name that ends at the mark,
  // has a letter among the digits or starts with another archive's name is refused.
  const std::string head = archiveName + kFolderMark;
  if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0) return false;
  const std::string digits = name.substr(head.size());
  // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the conversion
  // below cannot overflow.
  if (digits.size() > 19) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  *process = strtoull(digits.c_str(), nullptr, 10);
  return true;
}

// Removes the files the staging area makes, then the folder when nothing
// else is left in it.
void RemoveStagingFolder(FileSystem& files, const std::string& folder) {
  Result<std::vector<std::string>> names = files.ListFolder(folder);
  if (!names.ok()) return;
  for (const std::string& name : names.value()) {
    if (IsOwnFile(name)) files.RemoveFile(PathInFolder(folder, name)).IgnoreError();
  }
  // Fails while a foreign file is left inside, which is what keeps such a folder.
  files.RemoveFolder(folder).IgnoreError();
}

}  // namespace

StagedUpload::StagedUpload(FileSystem& files, std::string path, std::unique_ptr<WritableFile> file)
    : files_(files), path_(std::move(path)), file_(std::move(file)) {}

// The file is closed before it is removed, as some systems refuse to remove an open one. After a
// failed Finish the file is already closed and gone from file_, and only the removal is left.
StagedUpload::~StagedUpload() {
  if (finished_) return;
  if (file_ != nullptr) file_->Close().IgnoreError();
  files_.RemoveFile(path_).IgnoreError();
}

Status StagedUpload::Write(const char* data, size_t size) {
  Status written = file_->Write(data, size);
  if (!written.ok()) return written;
  size_ += size;
  return Status::Ok();
}

// Close runs even when Flush failed, and the first of the two errors is answered. As finished_ is
// set on success alone, the destructor removes a file that failed here. No Write may follow, since
// file_ is empty from then on.
Status StagedUpload::Finish() {
  Status closed = file_->Flush();
  Status ended = file_->Close();
  if (closed.ok()) closed = ended;
  file_.reset();
  if (!closed.ok()) return closed;
  finished_ = true;
  return Status::Ok();
}

std::string StagingArea::FolderName(const std::string& archiveName, uint64_t processId) {
  return archiveName + kFolderMark + std::to_string(processId);
}

// Only works out the path; FolderOf keeps the separator at its end, or is empty for a bare file
// name, so the parts are simply joined.
StagingArea::StagingArea(FileSystem& files, const std::string& archivePath, uint64_t processId)
    : files_(files),
      folder_(FolderOf(archivePath) + FolderName(FileNameOf(archivePath), processId)) {}

StagingArea::~StagingArea() { Clear(); }

// The caller holds mutex_. After a failure made_ stays false, so the next call tries again.
Status StagingArea::Prepare() {
  if (made_) return Status::Ok();
  Status made = files_.CreatePrivateFolder(folder_);
  if (!made.ok()) return made;
  made_ = true;
  return Status::Ok();
}

Result<std::string> StagingArea::NewFilePath(const std::string& suffix) {
  std::lock_guard<std::mutex> lock(mutex_);
  Status prepared = Prepare();
  if (!prepared.ok()) return prepared;
  // Uploads and passes share the counter, and Clear does not reset it, so no number is given twice
  // by one staging area.
  return PathInFolder(folder_, "pass-" + std::to_string(++next_) + suffix);
}

Result<std::unique_ptr<StagedUpload>> StagingArea::BeginUpload() {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Status prepared = Prepare();
    if (!prepared.ok()) return prepared;
    path = PathInFolder(folder_, "upload-" + std::to_string(++next_));
  }
  Result<std::unique_ptr<WritableFile>> file = files_.CreateExclusive(path, WriteMode::kBinary);
  if (!file.ok()) return file.status();
  std::unique_ptr<StagedUpload> upload(new (std::nothrow)
                                           StagedUpload(files_, path, std::move(file).value()));
  if (upload == nullptr) return Status::OutOfMemory();
  return upload;
}

void StagingArea::Forget(const std::string& path) { files_.RemoveFile(path).IgnoreError(); }

void StagingArea::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!made_) return;
  RemoveStagingFolder(files_, folder_);
  made_ = false;
}

void RemoveAbandonedStaging(FileSystem& files, const std::string& archivePath,
                            const std::function<bool(uint64_t)>& running) {
  const std::string folder = FolderOf(archivePath);
  const std::string archiveName = FileNameOf(archivePath);
  // An archive named without a folder lies in the current one, which is listed as "."; the paths
  // below are still built from the empty prefix.
  Result<std::vector<std::string>> names = files.ListFolder(folder.empty() ? "." : folder);
  if (!names.ok()) return;
  for (const std::string& name : names.value()) {
    uint64_t process = 0;
    if (!StagingProcess(name, archiveName, &process) || running(process)) continue;
    const std::string path = folder + name;
    // A plain file can bear such a name too, and is left alone.
    if (files.IsFolder(path)) RemoveStagingFolder(files, path);
  }
}

}  // namespace morvane
