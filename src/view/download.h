// Downloads of one resource from the page: its payload in the form `e`
// writes it (a texture's or mipmap's image behind its header, a sound bank,
// audio-sector data or a memory file's contents behind the stored name,
// the whole payload of every other kind and of a script directory as
// `e -r` writes it), one file of a script directory, or a texture's
// largest level as PNG; each under a file name that is safe to save.
#ifndef MORVANE_VIEW_DOWNLOAD_H_
#define MORVANE_VIEW_DOWNLOAD_H_

#include <cstdint>
#include <string>

#include "platform/status.h"
#include "view/archive_index.h"

namespace morvane {

struct Download {
  // The name `e` gives the file, its last part made safe (SafeFileName);
  // the PNG of a texture takes ".png" for the extension of its name.
  std::string fileName;
  std::string contentType;
  std::string body;
};

enum class DownloadForm {
  kAsExtracted,  // as `e` writes it
  kScriptFile,   // file `file` of a script directory
  kPng,          // the largest level of a texture or mipmap
};

// The download of resource `number`, or the reason there is none in the
// Status's message: NotFound for a file the directory does not have,
// Corruption for a damaged data stream, what ImagePng tells for a PNG.
Result<Download> MakeDownload(const ArchiveIndex& index, uint32_t number, DownloadForm form,
                              uint32_t file);

// The last part of `name` (after its last '/' or '\\'), with every byte
// that is not an ASCII letter, digit, '.', '-', '_' or space replaced by
// '_', and a leading '.' too, so that it is one plain file name in any
// folder and a quoted header value; "download" where nothing is left.
std::string SafeFileName(const std::string& name);

}  // namespace morvane

#endif  // MORVANE_VIEW_DOWNLOAD_H_
