// A file system that lives in memory, for tests and fuzz targets: folders
// and regular files only (no links, no devices), paths spelt and resolved
// as on the system the tool is built for, relative ones from a current
// folder (the root at first). Files that are open keep their bytes when
// they are renamed or removed, as on the system. Safe to use from several
// threads at once.
//
// Besides the calls of FileSystem it lets a test put files in place and
// look at what the run left.
#ifndef MORVANE_PLATFORM_MEMORY_FILE_SYSTEM_H_
#define MORVANE_PLATFORM_MEMORY_FILE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace morvane {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Puts `bytes` at `path`, creating the folders that lead to it; replaces
  // a file that is there.
  void WriteFile(const std::string& path, const std::string& bytes);
  // Creates `path` and the folders that lead to it.
  void MakeFolders(const std::string& path);
  // The bytes of the regular file at `path`; NotFound when there is none
  // (a folder is none).
  Result<std::string> ReadFile(const std::string& path) const;
  // The names in the folder at `path`, sorted; a folder's name ends with
  // the separator. Empty when there is no such folder.
  std::vector<std::string> Names(const std::string& path) const;
  // Relative paths start from `path` (absolute) from now on.
  void SetCurrentFolder(const std::string& path);
  // Whether `path` is a folder that CreatePrivateFolder made.
  bool IsPrivateFolder(const std::string& path) const;
  // `path` is where standard output goes (IsStandardOutput).
  void SetStandardOutput(const std::string& path);

  Result<std::unique_ptr<RandomAccessFile>> OpenForReading(const std::string& path) override;
  Result<std::unique_ptr<WritableFile>> CreateWritable(const std::string& path,
                                                       WriteMode mode) override;
  Result<std::unique_ptr<WritableFile>> CreateExclusive(const std::string& path,
                                                        WriteMode mode) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status RemoveFile(const std::string& path) override;
  Status CreateFolder(const std::string& path) override;
  Result<FileInfo> Describe(const std::string& path) override;
  std::string CurrentFolder() override;
  Result<bool> IsEmptyFolder(const std::string& path) override;
  Result<ReplacementTarget> ResolveReplacement(const std::string& target) override;
  void SyncFolder(const std::string& folder) override;
  int RemoveOnInterrupt(const std::string& path) override;
  void ForgetOnInterrupt(int registration) override;
  Status CreateFoldersBelow(const std::string& folder, const std::string& relative) override;
  Result<std::unique_ptr<WritableFile>> ReplaceFileBelow(const std::string& folder,
                                                         const std::string& relative,
                                                         WriteMode mode) override;
  Result<std::unique_ptr<FileLock>> LockForChange(const std::string& path) override;
  bool IsStandardOutput(const std::string& path) override;
  Status CreatePrivateFolder(const std::string& path) override;
  Status RemoveFolder(const std::string& path) override;
  Result<std::vector<std::string>> ListFolder(const std::string& path) override;

  struct Content;  // the bytes of one file, shared with the files open on it

 private:
  struct Node {
    bool folder = false;
    std::string name;  // the last component, as spelt when it was made
    uint64_t inode = 0;
    bool isPrivate = false;            // a folder made by CreatePrivateFolder
    std::shared_ptr<Content> content;  // a file's
  };

  // `path` absolute, "." and ".." resolved, one separator between parts.
  std::string Normal(const std::string& path) const;
  // The normal path as the map knows it: on Windows, which ignores case,
  // in upper case (FileNameKey).
  std::string Key(const std::string& path) const;
  Node NewNode(const std::string& normal, bool folder);
  static std::string ParentOf(const std::string& key);
  // Under the lock.
  Status CheckParentFolder(const std::string& key, const std::string& path) const;
  Result<std::unique_ptr<WritableFile>> Create(const std::string& path, WriteMode mode,
                                               bool exclusive);
  void MakeFoldersLocked(const std::string& normal);

  mutable std::mutex mutex_;
  std::map<std::string, Node> nodes_;  // by key
  uint64_t nextInode_ = 1;
  std::string current_;
  std::string standardOutput_;  // a key; empty: none
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_MEMORY_FILE_SYSTEM_H_
