// A new file that takes the place of an existing one only when it is
// complete. It is written under a temporary name in the target's own
// folder (".game.sds.morvane-XXXXXX" for game.sds, so that the final
// rename stays on one file system), and Commit flushes it to stable
// storage and renames it over the target in one step. A run that stops,
// fails to write, or is interrupted (see interrupt_removal.h) leaves the
// earlier file as it was and no temporary file behind.
//
// A symbolic link as target: the file it points to is replaced, as writing
// through the link would have changed it. A target that exists but is no
// regular file (a device such as /dev/null, a pipe, also one named by a
// descriptor as in /dev/fd/63), or a file that no path leads to (one
// removed while open, reached through /proc/self/fd), cannot be replaced
// and is written in place. (The file system that opens it says which is
// which: FileSystem::ResolveReplacement.)
#ifndef MORVANE_PLATFORM_REPLACEMENT_FILE_H_
#define MORVANE_PLATFORM_REPLACEMENT_FILE_H_

#include <string>

#include "platform/file.h"
#include "platform/file_system.h"

namespace morvane {

class ReplacementFile {
 public:
  ReplacementFile();
  // Abandons a file that was not committed.
  ~ReplacementFile();

  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Starts the new file for `target` of `files`, which outlives it,
  // abandoning any file started before. The file gets the permissions that
  // a file newly created by fopen gets. Fails, with the file system's
  // reason, when it cannot be created.
  Status Open(FileSystem& files, const char* target, WriteMode mode = WriteMode::kBinary);

  // As Open, for a target that must be a file of its own folder: the new
  // file takes the place of whatever stands at `target` itself, a link
  // included, which is replaced and not followed. Never written in place.
  Status OpenReplacingLink(FileSystem& files, const char* target,
                           WriteMode mode = WriteMode::kBinary);

  bool is_open() const { return file_.is_open(); }
  // The new file, for writing; its bytes reach the target only by Commit.
  FileWriter* file() { return &file_; }

  // Writes the file to stable storage and puts it in place of the target.
  // Fails when a write failed at any time (with that write's reason) or
  // the file cannot be put in place; the temporary file is then removed
  // and the target is as it was.
  Status Commit();

  // Closes and removes the temporary file; the target stays as it was.
  // Safe when nothing is open.
  void Abandon();

 private:
  Status OpenInPlace(const char* target, WriteMode mode);
  Status OpenBeside(WriteMode mode);

  FileSystem* files_ = nullptr;
  FileWriter file_;
  std::string target_;     // absolute, with links followed
  std::string temporary_;  // empty when the target is written in place
  int registration_ = -1;  // of the temporary file, for interrupts
};

}  // namespace morvane

#endif  // MORVANE_PLATFORM_REPLACEMENT_FILE_H_
