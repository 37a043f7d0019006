#include "resources/extraction_context.h"

#include "platform/platform.h"
#include "resources/format_path.h"
#include "resources/output_folders.h"

namespace morvane {

namespace {

bool NamesFolder(const std::string& name) {
  std::string path = NativePath(name);
  size_t start = path.rfind(kPathSeparator);
  std::string last = start == std::string::npos ? path : path.substr(start + 1);
  return last.empty() || last == ".";
}

}  // namespace

OutputFile PrepareOutputFile(ExtractionContext& context, const std::string& name) {
  OutputFile output;
  output.name = name;
  output.recordPath = context.recordPrefix + name;
  if (IsUnsafeFileName(name)) {
    context.reporter.LeftOut("Refusing unsafe file name \"%s\"!\n", name.c_str());
    output.unsafe = true;
    return output;
  }
  // A name whose last component is empty or "." names a folder: opening it
  // fails, and it must not take a name from the files after it.
  bool folder = NamesFolder(name);
  // A name Windows cannot hold ("NUL.img", "a:b") is saved under one it
  // can, as a duplicate is, and the stream map records that name.
  std::string holdable = HoldableName(name);
  if (holdable != name) {
    context.reporter.Say("File name \"%s\" cannot be used on Windows, saved as \"%s\"!\n",
                         name.c_str(), holdable.c_str());
  }
  std::string chosen = folder ? holdable : context.outputNames.FirstFree(holdable);
  std::string path;
  if (!FormatPath(&path, "%s%c%s", context.settings.outputPath, kPathSeparator,
                  NativePath(chosen).c_str())) {
    ReportPathTooLong(context.reporter, path);
    return output;
  }
  // The archive being read may sit in the output folder.
  if (context.settings.inputPath != nullptr &&
      context.files.SameFile(path, context.settings.inputPath)) {
    context.reporter.LeftOut("Refusing file name \"%s\": it is the sds being read!\n",
                             chosen.c_str());
    output.isInput = true;
    return output;
  }
  if (!folder) context.outputNames.Reserve(chosen);
  if (chosen != holdable) {
    context.reporter.Say("Duplicate file name \"%s\", saved as \"%s\"!\n", holdable.c_str(),
                         chosen.c_str());
  }
  if (chosen != name) {
    output.name = chosen;
    output.recordPath = context.recordPrefix + chosen;
    output.renamed = true;
  }
  // A folder where a file of this run stands, or will stand (the stream
  // map is written last), would cost that file its place: this one cannot
  // be opened instead, and keeps its record as such a file does. Nor can a
  // name of a folder, and nothing is created in its place.
  if (folder || context.outputNames.LeadsThroughUsedName(chosen)) {
    context.reporter.LeftOut("Unable to open \"%s\"!\n", path.c_str());
    return output;
  }
  // Other failures to make the folders show when the file is opened.
  Status made = CreateFoldersLeadingTo(context.files, context.settings.outputPath, chosen);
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
