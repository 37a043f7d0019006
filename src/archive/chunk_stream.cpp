/*
 * Default answers that refuse to read, write, skip or flush: each returns false, and a count that
 * was asked for becomes 0.
 */
#include "archive/chunk_stream.h"

namespace morvane {

bool ChunkStream::Read(void* /*destination*/, uint32_t /*size*/, uint32_t* count) {
  if (count != nullptr) *count = 0;
  return false;
}

bool ChunkStream::Write(const void* /*source*/, uint32_t /*size*/, uint32_t* count) {
  if (count != nullptr) *count = 0;
  return false;
}

bool ChunkStream::Skip(uint32_t /*size*/) { return false; }

bool ChunkStream::Flush() { return false; }

}  // namespace morvane
