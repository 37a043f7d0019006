// What one run of the tool was asked to do, filled once from the command line.
#ifndef MORVANE_SETTINGS_SETTINGS_H_
#define MORVANE_SETTINGS_SETTINGS_H_

#include <vector>

#include "format/type_filter.h"

namespace morvane {

// The levels -z takes.
constexpr int kMinDeflateLevel = 1;
constexpr int kMaxDeflateLevel = 12;

// One change that `u` makes to an archive.
struct ResourceEdit {
  enum class Kind { kWrite, kAdd, kDelete };
  Kind kind = Kind::kWrite;
  const char* type = nullptr;  // -a: the type's name
  const char* name = nullptr;  // -w, -d: a name or #N; -a: the new Name
  const char* file = nullptr;  // -w, -a: where the content comes from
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
  // -j: one JSON object per line and nothing else on standard output.
  bool jsonLines = false;
  float maxCompressionRatio = 0.899f;
  // -z: chunks deflated by libdeflate at this level (1 to 12); 0, without
  // -z, by zlib at level 9.
  int deflateLevel = 0;
  TypeFilter activeFilter;
  // `u`: the edits of -w, -a and -d, in the order they run.
  std::vector<ResourceEdit> edits;
  // `c -u`: an earlier archive whose stored chunks the new one copies
  // wherever its data stream runs equal.
  const char* earlierArchive = nullptr;
};

}  // namespace morvane

#endif  // MORVANE_SETTINGS_SETTINGS_H_
