// Writes the binary seed inputs of the fuzz targets: small archives holding
// every resource kind and their sds dumps, built byte by byte. The stream
// map seeds are plain XML files kept beside them.
// Usage: make_seeds <fuzz/corpus folder>
#include <cstdio>
#include <string>

#include "support/sds_builder.h"
#include "support/typed_payloads.h"

using namespace morvane_test;

namespace {

void Write(const std::string& corpus, const std::string& target, const std::string& name,
           const Bytes& bytes) {
  WriteFile(corpus + "/" + target + "/" + name, bytes);
}

// An archive goes to every target that reads archives.
void WriteArchive(const std::string& corpus, const std::string& name, const Bytes& bytes) {
  Write(corpus, "list", name, bytes);
  Write(corpus, "extract", name, bytes);
  Write(corpus, "view", name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::string corpus = argv[1];

  SdsFixture stored = EveryTypeArchive(64, false);
  stored.descriptor = CompactDescriptor(stored);
  WriteArchive(corpus, "every_type_stored.sds", stored.Build());

  SdsFixture deflated = EveryTypeArchive(256, true);
  deflated.descriptor = CompactDescriptor(deflated);
  WriteArchive(corpus, "every_type_deflated.sds", deflated.Build());

  // One chunk, the tool's own descriptor form and its double end marker.
  SdsFixture whole = EveryTypeArchive(16384, true);
  whole.writerEnding = true;
  WriteArchive(corpus, "every_type_one_chunk.sds", whole.Build());

  SdsFixture empty;
  empty.writerEnding = true;
  WriteArchive(corpus, "empty.sds", empty.Build());

  Write(corpus, "create_dump", "every_type.dump", DumpOf(stored));
  Write(corpus, "create_dump", "full_descriptor.dump", DumpOf(whole));
  Write(corpus, "create_dump", "end_only.dump", DumpOf(empty));
  return 0;
}
