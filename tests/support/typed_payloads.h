// Payloads of the typed resources, built field by field, and a small
// archive that holds one resource of every kind the tool treats apart.
#ifndef MORVANE_TESTS_SUPPORT_TYPED_PAYLOADS_H_
#define MORVANE_TESTS_SUPPORT_TYPED_PAYLOADS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "support/sds_builder.h"

namespace morvane_test {

// Sound: u8 name length, name, u32 bank size, bank.
Bytes SoundPayload(const std::string& name, const Bytes& bank);
// AudioSectors: u8 (name length + 1), name, zero byte, data to the end.
Bytes AudioSectorPayload(const std::string& name, const Bytes& data);
// MemFile: u32 name length, name, u32 file count, u32 file size, file.
Bytes MemFilePayload(const std::string& name, const Bytes& file, uint32_t fileCount = 1);

struct ScriptFile {
  std::string name;
  uint32_t hash[4];
  Bytes contents;
};
// Script: u16 directory length, directory, u32 file count, then per file
// four hash words, u16 name length, name, u32 size, contents.
Bytes ScriptPayload(const std::string& directory, const std::vector<ScriptFile>& files);

// Texture (10 head bytes) and Mipmap (9 head bytes): the head, then the image.
Bytes TexturePayload(const Bytes& head, const Bytes& image);

// Size bytes of one repeated value, to pad payloads.
Bytes Filler(size_t size, uint8_t value = 0x5A);

// One resource of every typed kind (Texture, Mipmap, Sound, AudioSectors,
// Script, MemFile) and two generic ones, in chunks of `blockSize` bytes so
// that entries cross chunk boundaries.
SdsFixture EveryTypeArchive(uint32_t blockSize = 64, bool deflate = false);

// A descriptor with nothing but the names of the archive's entries, in
// place of the tool's fuller form, for fixtures that must stay small.
std::string CompactDescriptor(const SdsFixture& archive);

// The sds dump that `e -s` writes for `archive`: every entry behind its
// header with the registry index of its type, the end record and the
// descriptor text.
Bytes DumpOf(const SdsFixture& archive);

}  // namespace morvane_test

#endif  // MORVANE_TESTS_SUPPORT_TYPED_PAYLOADS_H_
