// What one run of the tool was asked to do, filled once from the command line.
#ifndef MORVANE_SETTINGS_SETTINGS_H_
#define MORVANE_SETTINGS_SETTINGS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "format/chunk_coding.h"
#include "format/name_pattern.h"
#include "format/type_filter.h"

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
// means the option was not given.
struct Settings {
  const char* inputPath = nullptr;
  // `d`: the archive compared with the one at inputPath.
  const char* secondInputPath = nullptr;
  const char* outputPath = nullptr;
  const char* streamMapName = "Stream.xml";
  bool writeStreamMap = true;
  bool splitStreams = true;
  bool rawProcessing = false;
  bool quietMode = false;
  // `e -k`: script files and named generic resources are written under
  // their stored names, as paths inside the output folder.
  bool keepNames = false;
  // -c sets the ratio, -z libdeflate and its level; without -z, zlib at
  // level 9.
  ChunkCoding coding;
  TypeFilter activeFilter;
  // `u`: the edits of -w, -a, -d and -g, in the order they run.
  std::vector<ResourceEdit> edits;
  // `c -u`: an earlier archive whose stored chunks the new one copies
  // wherever its data stream runs equal.
  const char* earlierArchive = nullptr;
  // -j: the listing as JSON Lines on standard output, every message on
  // standard error.
  bool jsonLines = false;
  // -p: only the resources whose names a pattern matches; all while empty.
  NamePatterns namePatterns;
  // The page of `v`: only the resources of these numbers (#N),
  // of those -p selects; all while empty.
  std::vector<uint32_t> numbers;
  // `v`: the port of 127.0.0.1 it serves (-t; 0: a free one the system
  // picks), and whether it opens the page in the browser (-b: not).
  int viewPort = 0;
  bool openBrowser = true;
};

}  // namespace morvane

#endif  // MORVANE_SETTINGS_SETTINGS_H_
