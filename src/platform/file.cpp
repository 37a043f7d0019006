#include "platform/file.h"

namespace morvane {

bool File::Open(const char* path, const char* mode) {
  Close();
  handle_ = fopen(path, mode);
  return handle_ != nullptr;
}

void File::Adopt(FILE* handle) {
  Close();
  handle_ = handle;
}

bool File::Close() {
  if (handle_ == nullptr) return true;
  bool ok = ferror(handle_) == 0;
  ok = (fclose(handle_) == 0) && ok;
  handle_ = nullptr;
  return ok;
}

size_t File::Read(void* destination, size_t size) {
  if (size == 0) return 0;
  return fread(destination, 1, size, handle_);
}

bool File::ReadExact(void* destination, size_t size) { return Read(destination, size) == size; }

bool File::Write(const void* source, size_t size) {
  if (size == 0) return true;
  return fwrite(source, 1, size, handle_) == size;
}

bool File::Seek(int64_t offset, int origin) { return fseeko(handle_, offset, origin) == 0; }

int64_t File::Tell() { return ftello(handle_); }

int64_t File::Size() {
  int64_t here = Tell();
  if (here < 0 || !Seek(0, SEEK_END)) return -1;
  int64_t size = Tell();
  if (!Seek(here, SEEK_SET)) return -1;
  return size;
}

}  // namespace morvane
