// Everything the tool does with files and folders by their names, behind
// one interface: opening, creating, renaming, removing, folders, what is
// known about a file and where the new file of a replacement goes. The
// entry point hands the system's own file system down to the operations
// (system_file_system.h); tests and fuzz targets hand down one in memory
// (memory_file_system.h), or one that fails a chosen call
// (fault_injecting_file_system.h). No code above this layer reaches a
// file any other way.
//
// Paths are UTF-8 texts, relative ones taken from CurrentFolder(). Every
// call that can fail says why in its Status; a file that is not there is
// NotFound, a full device NoSpace.
#ifndef MORVANE_PLATFORM_FILE_SYSTEM_H_
#define MORVANE_PLATFORM_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/status.h"

namespace morvane {

// What a name leads to: a regular file, a folder, or something else (a
// device such as /dev/null, a pipe, a socket).
enum class FileKind { kRegular, kFolder, kOther };

// Identifies a file independently of the name it is reached by.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

struct FileInfo {
  FileKind kind = FileKind::kOther;
  uint64_t size = 0;  // of a regular file
  FileIdentity identity;
  // When the file's bytes last changed, in the system's own units (the
  // nanoseconds of its clock here, 100 ns ticks on Windows, a count of
  // writes in memory): only compared with another look at the same file.
  int64_t modified = 0;
};

// Where the new file of a replacement (replacement_file.h) goes for a
// target: beside the file the target leads to, which it is renamed over
// (`path`, absolute); or, for a target that cannot be replaced (a device,
// a pipe, a file no path leads to), into the target itself (`inPlace`).
struct ReplacementTarget {
  bool inPlace = false;
  std::string path;
};

// The hold of one run on a file it changes (FileSystem::LockForChange),
// released when the object goes.
class FileLock {
 public:
  virtual ~FileLock() = default;

  // Called just before the run's new file is renamed over the locked one.
  // Windows cannot rename over a file that is held open, so the lock ends
  // there (a run that opens the file in the moment between makes the
  // rename fail, which the run reports); elsewhere the lock lasts until
  // the object goes, past the rename.
  virtual void ReleaseForReplacement() {}
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the existing regular file at `path` for reading. Anything else
  // (a folder, a device, a pipe) is refused at once (Invalid, or the
  // system's own refusal), never waited on.
  virtual Result<std::unique_ptr<RandomAccessFile>> OpenForReading(const std::string& path) = 0;

  // Creates `path`, or empties the file that is there (writing into it),
  // with the permissions a new file gets by default.
  virtual Result<std::unique_ptr<WritableFile>> CreateWritable(const std::string& path,
                                                               WriteMode mode) = 0;

  // Creates `path` only when nothing is there (Exists otherwise), and
  // never through a link.
  virtual Result<std::unique_ptr<WritableFile>> CreateExclusive(const std::string& path,
                                                                WriteMode mode) = 0;

  // Renames `from` to `to` in one step, in place of a file at `to`.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;

  // Removes the file (a link itself, not what it leads to) at `path`.
  virtual Status RemoveFile(const std::string& path) = 0;

  // Creates one folder with default permissions; Exists when something is
  // there already.
  virtual Status CreateFolder(const std::string& path) = 0;

  // What `path` leads to, links followed. Windows knows only the files
  // and folders of its disks: a device (NUL, CON) is NotFound there.
  virtual Result<FileInfo> Describe(const std::string& path) = 0;

  // The folder relative paths start from; empty when it cannot be read.
  virtual std::string CurrentFolder() = 0;

  // Whether the folder that `path` leads to (links followed) holds
  // nothing at all; fails (NotFound, Invalid for no folder, the system's
  // refusal) when it cannot be read.
  virtual Result<bool> IsEmptyFolder(const std::string& path) = 0;

  // Where the new file of a replacement of `target` goes (see
  // ReplacementTarget); fails for a loop of links.
  virtual Result<ReplacementTarget> ResolveReplacement(const std::string& target) = 0;

  // Makes the renames in `folder` durable where the system needs that
  // (here, not on Windows). Failures change nothing about the files and
  // are not reported.
  virtual void SyncFolder(const std::string& folder) = 0;

  // Registers `path` for removal when the process is interrupted (see
  // interrupt_removal.h); the registration, or -1 when there is none.
  // Only the system's own files can be removed then: elsewhere nothing to
  // do.
  virtual int RemoveOnInterrupt(const std::string& path) = 0;
  virtual void ForgetOnInterrupt(int registration) = 0;

  // Creates every folder of `relative` (its components separated as
  // IsPathSeparator says; empty and "." components name nothing, ".."
  // fails the call) below the existing `folder`, outermost first. No
  // component is followed when it is a link: a link where a folder should
  // be fails the call (Link), anything else but a folder too (Invalid).
  // Folders already there are no failure.
  virtual Status CreateFoldersBelow(const std::string& folder, const std::string& relative) = 0;

  // A new file at `relative` below the existing `folder` (its components as
  // for CreateFoldersBelow): every folder on the way is opened without
  // following links (they must exist; a link among them fails the call
  // with Link), and what
  // stands at the last component, a file or a link, is removed and the
  // file created anew (exclusively), never written into: a link there,
  // or a file with other links to it, stays as it was.
  virtual Result<std::unique_ptr<WritableFile>> ReplaceFileBelow(const std::string& folder,
                                                                 const std::string& relative,
                                                                 WriteMode mode) = 0;

  // Takes the exclusive lock of the regular file at `path` that runs
  // changing the file take (u and c -u in place), without waiting: Locked
  // when another run holds it. Readers of the file are not held up. The
  // lock is on the file that the name leads to once the lock is taken: a
  // run that renamed its result over the file between this one's open and
  // its lock leaves this one holding the result, never the file replaced.
  virtual Result<std::unique_ptr<FileLock>> LockForChange(const std::string& path) = 0;

  // True when `path` names the file, pipe or device that standard output
  // of this process writes to, compared by identity, not by name.
  virtual bool IsStandardOutput(const std::string& path) = 0;

  // Creates one folder that only the user who runs the program may open
  // (mode 0700 here; on Windows an access list that names that user alone),
  // for files that are nobody else's business; Exists when something is
  // there already.
  virtual Status CreatePrivateFolder(const std::string& path) = 0;

  // Removes the empty folder at `path` (never a link's target).
  virtual Status RemoveFolder(const std::string& path) = 0;

  // The names in the folder at `path` ("." and ".." left out), in no
  // particular order.
  virtual Result<std::vector<std::string>> ListFolder(const std::string& path) = 0;

  // The questions most callers ask, answered through Describe.
  bool IsFolder(const std::string& path);
  bool IsRegularFile(const std::string& path);
  // The size of the regular file at `path`; 0 when there is none.
  uint64_t RegularFileSize(const std::string& path);
  // The identity of what `path` leads to, or why there is none (NotFound
  // when nothing is there).
  Result<FileIdentity> IdentityOf(const std::string& path);
  // True when both paths name one existing file, whatever their spelling
  // (links, "./", other folders leading to it).
  bool SameFile(const std::string& first, const std::string& second);

 protected:
  // The components of `relative` that name something: empty and "."
  // components left out. Invalid for a ".." component.
  static Status SplitBelow(const std::string& relative, std::vector<std::string>* components);
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_FILE_SYSTEM_H_
