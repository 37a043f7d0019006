// What the extraction context still reads of a run: the output folder, the
// archive being read and -k. `ExtractArchive` fills it from its options;
// it goes once the context takes these values itself.
#ifndef MORVANE_SETTINGS_SETTINGS_H_
#define MORVANE_SETTINGS_SETTINGS_H_

namespace morvane {

// The texts are borrowed from the options (or are literals); nullptr
// means none.
struct Settings {
  const char* inputPath = nullptr;
  const char* outputPath = nullptr;
  // `e -k`: script files and named generic resources are written under
  // their stored names, as paths inside the output folder.
  bool keepNames = false;
};

}  // namespace morvane

#endif  // MORVANE_SETTINGS_SETTINGS_H_
