// Writes the archives the browser tests of `v` open, built byte by byte by
// the test support (not by the tool's own writer):
//   every_type.sds  one resource of every kind, in deflated chunks
//   stored.sds      the same in stored chunks
//   damaged.sds     every_type.sds cut inside its data stream
//   hostile.sds     names and a text that would be markup or paths, and a
//                   name that is not UTF-8
//   many.sds        <count> small XML resources (default 100000)
// Usage: make_view_archives <folder> [count]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/sds_builder.h"
#include "support/typed_payloads.h"

using namespace morvane_test;

namespace {

// What a page that took archive texts for markup would run.
SdsFixture HostileNames() {
  SdsFixture archive;
  archive.Type("XML");
  const char* names[] = {
      "<img src=x onerror=\"document.title='owned'\">",
      "</span><script>document.title='owned'</script>",
      "../../../../etc/passwd",
      "bad \xFF\xFE name",
  };
  for (const char* name : names) {
    archive.Entry(0, RegistryVersion("XML"),
                  ToBytes("<script>document.title='owned'</script><b onclick=\"x()\">"), name);
  }
  return archive;
}

SdsFixture ManyResources(unsigned count) {
  SdsFixture archive;
  archive.Type("XML");
  for (unsigned i = 0; i < count; ++i) {
    const std::string number = std::to_string(i);
    archive.Entry(0, RegistryVersion("XML"), ToBytes("<r n=\"" + number + "\"/>"),
                  "/many/r" + number + ".xml");
  }
  archive.blockSize = 65536;
  archive.deflate = true;
  archive.deflateLevel = 1;
  // Names alone, so that the archive stays small.
  archive.descriptor = CompactDescriptor(archive);
  return archive;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s <folder> [count]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const unsigned count = argc == 3 ? static_cast<unsigned>(strtoul(argv[2], nullptr, 10)) : 100000;

  // Blocks of 256 bytes: at 64 some deflated chunks would outgrow their block.
  const SdsFixture fixture = EveryTypeArchive(256, true);
  const Bytes every = fixture.Build();
  WriteFile(folder + "/every_type.sds", every);
  WriteFile(folder + "/stored.sds", EveryTypeArchive(64, false).Build());
  // Bytes overwritten three quarters of the way to the descriptor, which ends the archive:
  // a chunk there no longer inflates, and the walk ends at it, as `l` tells.
  Bytes damaged = every;
  const size_t descriptorStart = every.size() - fixture.DescriptorText().size();
  for (size_t i = 0; i < 16; ++i) damaged[descriptorStart * 3 / 4 + i] = 0xFF;
  WriteFile(folder + "/damaged.sds", damaged);
  WriteFile(folder + "/hostile.sds", HostileNames().Build());
  WriteFile(folder + "/many.sds", ManyResources(count).Build());
  return 0;
}
