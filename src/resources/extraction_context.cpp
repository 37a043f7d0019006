#include "resources/extraction_context.h"

#include "platform/platform.h"
#include "settings/paths.h"

namespace morvane {

namespace {

// Whether something that is no folder stands at `name` in the output
// folder: a folder cannot be made there.
bool StandsAsFileIn(FileSystem& files, const char* outputPath, const std::string& name) {
  std::string path;
  if (!FormatPath(&path, "%s%c%s", outputPath, kPathSeparator, NativePath(name).c_str()).ok()) {
    return false;  // too long to be there; the file's own path says so
  }
  Result<FileInfo> info = files.Describe(path);
  return info.ok() && info.value().kind != FileKind::kFolder;
}

}  // namespace

std::string WantedName(const ExtractionContext& context, const std::string& storedName,
                       const std::string& otherwise) {
  if (!context.keepNames) return otherwise;
  std::string kept = KeptPath(storedName);
  std::string path;
  if (!TakenUnchanged(kept) ||
      !FormatPath(&path, "%s%c%s", context.outputPath, kPathSeparator, NativePath(kept).c_str())
           .ok()) {
    return otherwise;
  }
  return kept;
}

OutputFile PrepareOutputFile(ExtractionContext& context, const std::string& name) {
  OutputFile output;
  output.name = name;
  output.recordPath = context.recordPrefix + name;
  if (IsUnsafeFileName(name)) {
    context.reporter.LeftOut("Refusing unsafe file name \"%s\"!\n", name.c_str());
    output.unsafe = true;
    return output;
  }
  // A name Windows cannot hold ("NUL.img", "a:b") is saved under one it
  // can, as a duplicate is, and the stream map records that name.
  std::string holdable = HoldableName(name);
  if (holdable != name) {
    context.reporter.Say("File name \"%s\" cannot be used on Windows, saved as \"%s\"!\n",
                         name.c_str(), holdable.c_str());
  }
  // Every resource comes back: a name used before, a folder where a file
  // of this run or from before stands, a file where this run made a folder
  // (the stream map is written last, its name is reserved), a name that
  // names no file ("dir/", "."): each is saved under a free name, and the
  // record keeps the stored name.
  const char* outputPath = context.outputPath;
  FileSystem& files = context.files;
  std::string chosen =
      context.outputNames.FirstFree(holdable, [&files, outputPath](const std::string& folder) {
        return StandsAsFileIn(files, outputPath, folder);
      });
  std::string path;
  if (!FormatPath(&path, "%s%c%s", outputPath, kPathSeparator, NativePath(chosen).c_str()).ok()) {
    ReportPathTooLong(context.reporter, path);
    return output;
  }
  // The archive being read may sit in the output folder.
  if (context.inputPath != nullptr && !context.freshFolder &&
      context.files.SameFile(path, context.inputPath)) {
    context.reporter.LeftOut("Refusing file name \"%s\": it is the sds being read!\n",
                             chosen.c_str());
    output.isInput = true;
    return output;
  }
  context.outputNames.Reserve(chosen);
  if (chosen != holdable) {
    context.reporter.Say("Duplicate file name \"%s\", saved as \"%s\"!\n", holdable.c_str(),
                         chosen.c_str());
  }
  if (chosen != name) {
    output.name = chosen;
    output.recordPath = context.recordPrefix + chosen;
    output.renamed = true;
  }
  // Other failures to make the folders show when the file is opened.
  Status made = CreateFoldersLeadingTo(context.files, outputPath, chosen);
  if (made.IsLink()) {
    ReportThroughLink(context.reporter, name);
    output.throughLink = true;
    return output;
  }
  output.path = path;
  return output;
}

bool RecordsFile(const ExtractionContext& context, const OutputFile& output) {
  return context.map != nullptr && !output.unsafe && !output.isInput && !output.throughLink;
}

void ReportThroughLink(Reporter& reporter, const std::string& name) {
  reporter.LeftOut("Refusing to write through link \"%s\"!\n", name.c_str());
}

}  // namespace morvane
