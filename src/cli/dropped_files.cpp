/*
 * Turns each dropped path into an output beside it: the first bytes decide between extracting and
 * building, the path and that decision give a stem and a suffix, and a search over existing names
 * makes them into the output path. Nothing is kept between files except what is on the file
 * system. The operations hand back no result here, so the closing message rests on whether the
 * output exists afterwards. A path without a free name is reported and passed over.
 */
#include "cli/dropped_files.h"

#include <cstdint>
#include <memory>

#include "create/build_archive.h"
#include "extract/extract_archive.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/platform.h"

namespace morvane {

namespace {

// More numbered names than anyone drops the same file for.
constexpr int kMaxNumberedNames = 10000;

std::string NameOf(const std::string& path) {
  size_t start = path.size();
  while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
  return path.substr(start);
}

// The name without its last extension; a name that starts with its only
// dot (".hidden") keeps it.
std::string WithoutExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

bool Exists(FileSystem& files, const std::string& path) { return files.IdentityOf(path).ok(); }

}  // namespace

bool AreDroppedFiles(FileSystem& files, int argc, char** argv) {
  if (argc < 2) return false;
  for (int i = 1; i < argc; ++i) {
    if (!IsAbsolutePath(argv[i]) || !files.IsRegularFile(argv[i])) return false;
  }
  return true;
}

// A file that cannot be opened counts as zero bytes read, fails both tests and falls through to a
// dump. Each test is bounded by `read`, so a very short file needs no case of its own.
DroppedKind KindOfDroppedFile(FileSystem& files, const std::string& path) {
  Result<std::unique_ptr<RandomAccessFile>> opened = files.OpenForReading(path);
  std::unique_ptr<RandomAccessFile> file = opened.ok() ? std::move(opened).value() : nullptr;
  uint8_t head[64] = {};
  size_t read = file == nullptr ? 0 : file->ReadAt(0, head, sizeof(head));
  if (read >= 4 && head[0] == 'S' && head[1] == 'D' && head[2] == 'S' && head[3] == 0) {
    return DroppedKind::kArchive;
  }
  size_t at = 0;
  // EF BB BF 20 3C sets `at` to 3, skips the blank and meets '<' at 4: a stream map. When blanks
  // fill the rest of the 64 bytes, `at` reaches `read` and the file counts as a dump.
  if (read >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) at = 3;
  while (at < read &&
         (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) {
    ++at;
  }
  if (at < read && head[at] == '<') return DroppedKind::kStreamMap;
  return DroppedKind::kDump;
}

std::string DroppedOutputStem(const std::string& path, DroppedKind kind, std::string* suffix) {
  std::string folder = ParentFolderOf(path);
  *suffix = kind == DroppedKind::kArchive ? "" : ".sds";
  if (kind == DroppedKind::kStreamMap) {
    // The archive goes beside the map's folder, named after it; a map at
    // a root has no folder to be named after, and names it itself.
    std::string folderName = NameOf(folder);
    if (!folderName.empty()) return folder;
  }
  return PathInFolder(folder, WithoutExtension(NameOf(path)));
}

std::string FreeName(FileSystem& files, const std::string& stem, const std::string& suffix) {
  std::string name = stem + suffix;
  // The bound is tested before the next name is built, so _10000 is still tried; if that is taken
  // too, `number` is 10001 and the search gives up.
  for (int number = 1; Exists(files, name); ++number) {
    if (number > kMaxNumberedNames) return std::string();
    name = stem + "_" + std::to_string(number) + suffix;
  }
  return name;
}

void HandleDroppedFiles(FileSystem& files, const std::vector<std::string>& paths,
                        Reporter& reporter) {
  for (const std::string& path : paths) {
    DroppedKind kind = KindOfDroppedFile(files, path);
    std::string suffix;
    std::string stem = DroppedOutputStem(path, kind, &suffix);
    // Searched only once the earlier files are handled, so their outputs count as taken: the dumps
    // city.dump and city.txt, dropped together, give city.sds and city_1.sds.
    std::string output = FreeName(files, stem, suffix);
    if (output.empty()) {
      reporter.Stopped("No free name beside \"%s\" for what it holds!\n", path.c_str());
      continue;
    }
    if (kind == DroppedKind::kArchive) {
      ExtractOptions options;
      options.input = path.c_str();
      options.output = output.c_str();
      ExtractArchive(options, files, reporter);
    } else {
      CreateOptions options;
      options.input = path.c_str();
      options.output = output.c_str();
      options.split = kind == DroppedKind::kStreamMap;
      BuildArchive(options, files, reporter);
    }
    // The name was free before the call, so nothing there now means nothing was written, and no
    // success is claimed.
    if (!Exists(files, output)) continue;
    if (kind == DroppedKind::kArchive) {
      reporter.Say("Extracted \"%s\" into \"%s\"\n", path.c_str(), output.c_str());
    } else {
      reporter.Say("Created \"%s\" from \"%s\"\n", output.c_str(), path.c_str());
    }
  }
}

}  // namespace morvane
