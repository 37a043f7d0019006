#include "resources/kind_support.h"

#include <memory>
#include <string>
#include <utility>

#include "archive/entry.h"
#include "descriptor/descriptor.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "resources/build_context.h"
#include "resources/copy.h"
#include "resources/extraction_context.h"
#include "resources/stream_map.h"

namespace morvane {

namespace {

// Checks the head, appends the entry, then writes the member's head and the
// file's bytes, all of them: a file that reports no size is counted first.
// Fails at the first step that fails; only a failure after AppendEntry (a
// stream that refuses bytes, a file that shrank or grew) leaves an entry
// header without its payload.
Status AppendFromFile(BuildContext& context, const ResourceDefinition& definition,
                      const FileResourceMember& member, const char* unnamed, FileReader* file) {
  Result<uint64_t> measured = SourceFileSize(file, kMaxPayloadSize);
  if (!measured.ok()) return measured.status();
  uint64_t fileSize = measured.value();
  HeadWriter head;
  if (member.encodeHead != nullptr) {
    member.encodeHead(definition, static_cast<uint32_t>(fileSize), &head);
  }
  if (head.size() + fileSize > kMaxPayloadSize) {
    ReportTooLarge(context.reporter, definition.path);
    return Status::Invalid("a payload past 4 GiB");
  }
  if (member.checkHead != nullptr) {
    Status check = member.checkHead(definition);
    if (!check.ok()) {
      context.reporter.Stopped("%s", check.message().c_str());
      return check;
    }
  }
  uint32_t size = static_cast<uint32_t>(fileSize);
  // The descriptor's own name where the map keeps one apart from the
  // name the payload stores.
  const char* name = definition.sourceName != nullptr ? definition.sourceName
                     : definition.name != nullptr     ? definition.name
                                                      : unnamed;
  Status appended = context.archive.AppendEntry(
      definition.type, definition.memory, head.size() + size, name, definition.KeeperOf(name));
  if (!appended.ok()) return appended;
  StreamWriter* stream = context.archive.stream();
  Status copied = head.WriteTo(stream);
  if (copied.ok()) copied = CopyFromFile(size, file, stream, &context.buffer);
  if (!copied.ok()) return copied;
  if (!SourceEndsHere(file)) {
    ReportNotReadToItsEnd(context.reporter, *file, definition.path);
    return Status::IoError("a source not read to its end");
  }
  return Status::Ok();
}

}  // namespace

void ReportNotReadToItsEnd(Reporter& reporter, const FileReader& file, const char* source) {
  if (file.ReadFailed()) {
    reporter.Stopped("Unable to read file \"%s\"!\n", source);
  } else {
    reporter.Stopped("File \"%s\" grew while it was read!\n", source);
  }
}

void ReportTooLarge(Reporter& reporter, const char* source) {
  reporter.LeftOut("Resource from \"%s\" would not fit an sds entry: payloads stay below 4 GiB!\n",
                   source != nullptr ? source : "(null)");
}

std::string StoredNameOf(const ResourceDefinition& definition) {
  return definition.name != nullptr ? definition.name : "";
}

void WriteOutputFile(ExtractionContext& context, const OutputFile& output, PayloadReader* payload,
                     uint32_t count, Crc32* crc) {
  if (output.refused()) {
    payload->Skip(count);
    return;
  }
  // Whatever stands there, a file or a link, is removed and the file
  // created anew: never written into, so that another link to an earlier
  // file, or the file a link leads to, keeps its bytes.
  Result<std::unique_ptr<WritableFile>> created = context.files.ReplaceFileBelow(
      context.outputPath, NativePath(output.name), WriteMode::kBinary);
  if (!created.ok()) {
    if (created.status().IsLink()) {
      ReportThroughLink(context.reporter, output.name);
    } else {
      context.reporter.LeftOut("Unable to open \"%s\"!\n", output.path.c_str());
    }
    payload->Skip(count);
    return;
  }
  FileWriter file(std::move(created).value());
  // A payload cut short is told by the walk; the file keeps what it had.
  Status copied = CopyToFile(count, &file, payload, &context.buffer, crc);
  Status closed = file.Close();
  if (!closed.ok() || (!copied.ok() && !copied.IsCorruption())) {
    context.reporter.LeftOut("Unable to write \"%s\"!\n", output.path.c_str());
  }
}

const FileResourceMember kHeadlessMember = {nullptr, nullptr};

Status BuildFileResource(BuildContext& context, const ResourceDefinition& definition,
                         const FileResourceMember& member, const char* unnamed) {
  std::string path =
      definition.path != nullptr ? SourcePath(context, definition.path) : std::string();
  Result<FileReader> file = definition.path != nullptr && context.files.IsRegularFile(path)
                                ? FileReader::Open(context.files, path)
                                : Result<FileReader>(Status::NotFound("no regular file"));
  if (!file.ok()) {
    context.reporter.LeftOut("Unable to open file \"%s\". Ingoring...\n",
                             definition.path != nullptr ? definition.path : "(null)");
    return Status::Ok();
  }
  Status appended = AppendFromFile(context, definition, member,
                                   unnamed != nullptr ? unnamed : kNotAvailable, &file.value());
  // A file that is fine is not blamed for the archive that refused its
  // bytes: the operation names the archive.
  if (!appended.ok() && !context.archive.OutputRefused()) {
    context.reporter.Stopped("Unable to create resource from file \"%s\"!\n", definition.path);
  }
  return appended;
}

}  // namespace morvane
