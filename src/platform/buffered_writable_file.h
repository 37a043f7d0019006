// The one way every file system of the tool buffers what is written, so
// that a file fails alike on every system: bytes gather in a buffer and go
// to the system in large pieces, a piece larger than the buffer directly;
// text turns its line feeds into the system's line ends on the way; the
// first refused write is remembered until the file is closed.
#ifndef MORVANE_PLATFORM_BUFFERED_WRITABLE_FILE_H_
#define MORVANE_PLATFORM_BUFFERED_WRITABLE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/file.h"

namespace morvane {

// An open file of one system, unbuffered: what each file system provides.
class UnbufferedFile {
 public:
  virtual ~UnbufferedFile() = default;
  // Writes every byte at the file's position, which moves past them; fails
  // when the system refused any (NoSpace for a full device).
  virtual Status WriteAll(const char* data, size_t size) = 0;
  virtual Status SeekTo(uint64_t position) = 0;
  // Waits until the written bytes are on stable storage.
  virtual Status SyncToStorage() = 0;
  virtual Status Close() = 0;
  // See WritableFile::StartWriteback.
  virtual void StartWriteback() {}
};

// The buffered file over `file`, which is open at its start; nullptr when
// the memory for the buffer is missing.
std::unique_ptr<WritableFile> NewBufferedWritableFile(std::unique_ptr<UnbufferedFile> file,
                                                      WriteMode mode);

}  // namespace morvane

#endif  // MORVANE_PLATFORM_BUFFERED_WRITABLE_FILE_H_
