/*
 * Writes a new file beside its target and renames it into place at commit. Opening first abandons
 * any earlier file, then settles the target path and creates the temporary file; Open turns to the
 * target itself when the file system asks for that. An empty temporary_ marks this in-place case,
 * and both Commit and Abandon branch on it.
 */
#include "platform/replacement_file.h"

#include <memory>
#include <utility>

#include "platform/replacement_name.h"

namespace morvane {

namespace {

// Names taken meanwhile by another file are tried again with another
// suffix, this many times in all.
constexpr int kMaxAttempts = 100;

WriteMode ModeOf(const char* mode) {
  return std::string(mode) == "w" ? WriteMode::kText : WriteMode::kBinary;
}

}  // namespace

ReplacementFile::ReplacementFile() = default;

ReplacementFile::~ReplacementFile() { Abandon(); }

bool ReplacementFile::Open(FileSystem& files, const char* target, const char* mode) {
  Abandon();
  files_ = &files;
  Result<ReplacementTarget> where = files.ResolveReplacement(target);
  if (!where.ok()) return false;
  if (where.value().inPlace) return OpenInPlace(target, ModeOf(mode));
  target_ = std::move(where).value().path;
  return OpenBeside(ModeOf(mode));
}

bool ReplacementFile::OpenReplacingLink(FileSystem& files, const char* target, const char* mode) {
  Abandon();
  files_ = &files;
  // Made absolute now, so that a later change of the current folder does not move the target.
  target_ = AbsolutePath(target, files.CurrentFolder());
  return OpenBeside(ModeOf(mode));
}

bool ReplacementFile::OpenInPlace(const char* target, WriteMode mode) {
  Result<std::unique_ptr<WritableFile>> created = files_->CreateWritable(target, mode);
  if (!created.ok()) return false;
  file_.Adopt(std::move(created).value());
  return true;
}

bool ReplacementFile::OpenBeside(WriteMode mode) {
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
      // Only a taken name is worth another suffix; other failures end the attempt at once.
      if (created.status().IsExists()) continue;
      return false;
    }
    std::unique_ptr<WritableFile> file = std::move(created).value();
    file->StartWriteback();
    file_.Adopt(std::move(file));
    temporary_ = candidate;
    registration_ = registration;
    return true;
  }
  return false;
}

bool ReplacementFile::Commit() {
  if (!file_.is_open()) return false;
  if (temporary_.empty()) return file_.Close();
  bool written = file_.Sync();
  // Close stands first so that the file is closed even when Sync failed.
  written = file_.Close() && written;
  if (!written || !files_->Rename(temporary_, target_).ok()) {
    Abandon();
    return false;
  }
  // With the name cleared, a later Abandon, the destructor's included, finds no file to remove.
  temporary_.clear();
  files_->ForgetOnInterrupt(registration_);
  registration_ = -1;
  files_->SyncFolder(FolderOf(target_));
  return true;
}

void ReplacementFile::Abandon() {
  file_.Close();
  // No file system is known before the first opening, yet the destructor comes through here even
  // then.
  if (files_ == nullptr) return;
  if (!temporary_.empty()) files_->RemoveFile(temporary_).IgnoreError();
  temporary_.clear();
  files_->ForgetOnInterrupt(registration_);
  registration_ = -1;
}

}  // namespace morvane
