/*
 * Carries a replacement from opening to Commit or Abandon, with all disk work going through the
 * FileSystem given at opening. Both ways of opening first abandon what was started before, then
 * write either in place or to a temporary file beside the target. An empty temporary_ marks the
 * first case, where Commit only closes and Abandon removes nothing. The interrupt registration
 * spans the temporary file's whole life, from before its creation until after its rename or
 * removal.
 */
#include "platform/replacement_file.h"

#include <memory>
#include <utility>

#include "platform/platform.h"
#include "platform/replacement_name.h"

namespace morvane {

namespace {

// Names taken meanwhile by another file are tried again with another
// suffix, this many times in all.
constexpr int kMaxAttempts = 100;

}  // namespace

ReplacementFile::ReplacementFile() = default;

ReplacementFile::~ReplacementFile() { Abandon(); }

Status ReplacementFile::Open(FileSystem& files, const char* target, WriteMode mode) {
  Abandon();
  files_ = &files;
  Result<ReplacementTarget> where = files.ResolveReplacement(target);
  if (!where.ok()) return where.status();
  if (where.value().inPlace) return OpenInPlace(target, mode);
  target_ = std::move(where).value().path;
  return OpenBeside(mode);
}

Status ReplacementFile::OpenReplacingLink(FileSystem& files, const char* target, WriteMode mode) {
  Abandon();
  files_ = &files;
  target_ = AbsolutePath(target, files.CurrentFolder());
  return OpenBeside(mode);
}

Status ReplacementFile::OpenInPlace(const char* target, WriteMode mode) {
  Result<std::unique_ptr<WritableFile>> created = files_->CreateWritable(target, mode);
  if (!created.ok()) return created.status();
  file_ = FileWriter(std::move(created).value());
  return Status::Ok();
}

Status ReplacementFile::OpenBeside(WriteMode mode) {
  std::string folder = FolderOf(target_);
  std::string name = target_.substr(folder.size());
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::string candidate = TemporaryName(folder, name);
    // Registered before it exists, so that no interrupt falls between its
    // creation and its registration.
    int registration = files_->RemoveOnInterrupt(candidate);
    Result<std::unique_ptr<WritableFile>> created = files_->CreateExclusive(candidate, mode);
    if (!created.ok()) {
      files_->ForgetOnInterrupt(registration);
      // Only a taken name is worth another try; other errors are returned at once.
      if (created.status().IsExists()) continue;
      return created.status();
    }
    std::unique_ptr<WritableFile> file = std::move(created).value();
    file->StartWriteback();
    file_ = FileWriter(std::move(file));
    temporary_ = candidate;
    registration_ = registration;
    return Status::Ok();
  }
  return Status::Exists(target_ + ": no temporary name is free beside it");
}

Status ReplacementFile::Commit() {
  if (!file_.is_open()) return Status::Invalid("no file is open");
  if (temporary_.empty()) return file_.Close();
  Status written = file_.Sync();
  // Closes even after a failed Sync, and the earlier error is the one reported.
  Status closed = file_.Close();
  if (written.ok()) written = closed;
  if (written.ok()) written = files_->Rename(temporary_, target_);
  if (!written.ok()) {
    // temporary_ is still set here, so this removes the file as well.
    Abandon();
    return written;
  }
  // The temporary name is gone after the rename; cleared, it keeps a later Abandon from removing a
  // file that has since taken that name.
  temporary_.clear();
  files_->ForgetOnInterrupt(registration_);
  registration_ = -1;
  files_->SyncFolder(FolderOf(target_));
  return Status::Ok();
}

void ReplacementFile::Abandon() {
  file_.Close().IgnoreError();
  if (files_ == nullptr) return;
  // Removed before the registration is dropped, so that an interrupt in between still finds the
  // file registered.
  if (!temporary_.empty()) files_->RemoveFile(temporary_).IgnoreError();
  temporary_.clear();
  files_->ForgetOnInterrupt(registration_);
  registration_ = -1;
}

}  // namespace morvane
