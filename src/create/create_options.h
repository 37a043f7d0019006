// What `c` is asked to do, from the command line or a dropped stream map
// or dump.
#ifndef MORVANE_CREATE_CREATE_OPTIONS_H_
#define MORVANE_CREATE_CREATE_OPTIONS_H_

#include "format/chunk_coding.h"

namespace morvane {

// The texts are borrowed from the argument list (or are literals); nullptr
// means not given.
struct CreateOptions {
  const char* input = nullptr;   // the stream map, or the sds dump under -s
  const char* output = nullptr;  // -o: the archive
  bool split = true;             // -s: the input is an sds dump
  // -c sets the ratio, -z libdeflate and its level; without -z, zlib at
  // level 9.
  ChunkCoding coding;
  // -u: an earlier archive whose stored chunks the new one copies
  // wherever its data stream runs equal.
  const char* earlierArchive = nullptr;
};

}  // namespace morvane

#endif  // MORVANE_CREATE_CREATE_OPTIONS_H_
