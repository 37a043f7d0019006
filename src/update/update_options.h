// What `u` is asked to do, from the command line or the page of `v`.
#ifndef MORVANE_UPDATE_UPDATE_OPTIONS_H_
#define MORVANE_UPDATE_UPDATE_OPTIONS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "format/chunk_coding.h"

namespace morvane {

// An entry's four memory figures, in entry header order: SlotRam,
// SlotVram, OtherRam, OtherVram.
using MemoryFigures = std::array<uint32_t, 4>;

// One change that `u` makes to an archive; its engine (UpdateArchive)
// takes a list of them, from the command line or from the page of `v`.
struct ResourceEdit {
  // kFigures sets the memory figures of one resource, of the archive or
  // one that a kAdd of the same list adds (named by its `name`); with them
  // the entry header, its checksum, the descriptor entry's figures and
  // the header's totals change, nothing else. It may join a kWrite of the
  // same resource, in either order.
  enum class Kind { kWrite, kAdd, kDelete, kFigures };
  Kind kind = Kind::kWrite;
  const char* type = nullptr;           // -a: the type's name
  const char* name = nullptr;           // -w, -d, -g: a name or #N; -a: the new Name
  const char* file = nullptr;           // -w, -a: where the content comes from
  MemoryFigures memory = {0, 0, 0, 0};  // -g: the figures the resource gets
};

// The texts are borrowed from the argument list (or are literals); nullptr
// means not given. The page of `v` fills `input`, `output`, `raw` and
// `edits` alone.
struct UpdateOptions {
  const char* input = nullptr;   // the archive
  const char* output = nullptr;  // -o: the result; nullptr: in place of the input
  bool raw = false;              // -r: a replaced resource is taken as raw data
  // -c and -z, for the chunks that the edits make anew.
  ChunkCoding coding;
  // -w, -a, -d and -g, in the order they run.
  std::vector<ResourceEdit> edits;
};

}  // namespace morvane

#endif  // MORVANE_UPDATE_UPDATE_OPTIONS_H_
