/*
 * Lays out the bytes of typed resources, with length fields taken from the arguments.
 * EveryTypeArchive puts such payloads into one SdsFixture, and DumpOf and CompactDescriptor turn a
 * fixture's entries or names into the dump or descriptor that belongs to it. A test that needs a
 * broken payload builds a whole one here and then cuts or overwrites it.
 */
#include "support/typed_payloads.h"

namespace morvane_test {

Bytes SoundPayload(const std::string& name, const Bytes& bank) {
  ByteWriter w;
  // The length goes into one byte, so a name may have at most 255 characters; 256 would be written
  // as 0.
  w.U8(static_cast<uint8_t>(name.size())).Text(name).U32(static_cast<uint32_t>(bank.size()));
  return w.Raw(bank).bytes();
}

Bytes AudioSectorPayload(const std::string& name, const Bytes& data) {
  ByteWriter w;
  // The count includes the zero byte behind the name: "wind" is counted as 5, and 254 characters
  // is the longest name that fits.
  w.U8(static_cast<uint8_t>(name.size() + 1)).Text(name).U8(0);
  return w.Raw(data).bytes();
}

Bytes MemFilePayload(const std::string& name, const Bytes& file, uint32_t fileCount) {
  ByteWriter w;
  w.U32(static_cast<uint32_t>(name.size())).Text(name).U32(fileCount);
  return w.U32(static_cast<uint32_t>(file.size())).Raw(file).bytes();
}

Bytes ScriptPayload(const std::string& directory, const std::vector<ScriptFile>& files) {
  ByteWriter w;
  w.U16(static_cast<uint16_t>(directory.size())).Text(directory);
  w.U32(static_cast<uint32_t>(files.size()));
  for (const ScriptFile& file : files) {
    for (uint32_t word : file.hash) w.U32(word);
    w.U16(static_cast<uint16_t>(file.name.size())).Text(file.name);
    w.U32(static_cast<uint32_t>(file.contents.size())).Raw(file.contents);
  }
  return w.bytes();
}

Bytes TexturePayload(const Bytes& head, const Bytes& image) { return Concat({head, image}); }

Bytes Filler(size_t size, uint8_t value) { return Bytes(size, value); }

SdsFixture EveryTypeArchive(uint32_t blockSize, bool deflate) {
  SdsFixture archive;
  const char* types[] = {"Texture", "Mipmap",  "Sound", "AudioSectors",
                         "Script",  "MemFile", "Table", "XML"};
  // The type ids in the Entry calls below are places in this list, so a type added in the middle
  // shifts the ids behind it.
  for (const char* type : types) archive.Type(type);
  archive.Entry(0, RegistryVersion("Texture"),
                TexturePayload({0x01, 0xAB, 0, 0, 4, 0, 4, 0, 1, 0}, ToBytes("DDS texture image")),
                "tex.dds");
  archive.Entry(1, RegistryVersion("Mipmap"),
                TexturePayload({2, 0, 0, 0, 2, 0, 2, 0, 1}, ToBytes("DDS mip")), "tex.dds");
  archive.Entry(2, RegistryVersion("Sound"), SoundPayload("sfx/ambient/wind", Filler(14, 0x11)),
                "wind");
  archive.Entry(3, RegistryVersion("AudioSectors"),
                AudioSectorPayload("streams/harbour_01", Filler(12, 0x22)), "harbour");
  archive.Entry(4, RegistryVersion("Script"),
                ScriptPayload("scripts/city",
                              {{"scripts/city/main.lua", {1, 2, 3, 4}, ToBytes("print('main')")},
                               {"scripts/city/util.lua", {5, 6, 7, 8}, ToBytes("return {}")}}));
  archive.Entry(5, RegistryVersion("MemFile"),
                MemFilePayload("config/startup.bin", Filler(9, 0x33)), "startup");
  archive.Entry(6, RegistryVersion("Table"), ToBytes("first table"), "tables/one");
  archive.Entry(7, RegistryVersion("XML"), ToBytes("<a b=\"1\"/>"));
  archive.entries[6].memory[0] = 7;
  archive.blockSize = blockSize;
  archive.deflate = deflate;
  return archive;
}

std::string CompactDescriptor(const SdsFixture& archive) {
  std::string text = "<xml>";
  for (const std::string& name : archive.names) {
    text +=
        "<ResourceInfo><SourceDataDescription>" + name + "</SourceDataDescription></ResourceInfo>";
  }
  return text + "</xml>";
}

Bytes DumpOf(const SdsFixture& archive) {
  ByteWriter w;
  for (const FixtureEntry& entry : archive.entries) {
    FixtureEntry record = entry;
    // Only the copy gets the registry index; entry keeps its place in the archive's type list.
    record.typeId = RegistryIndex(archive.types[entry.typeId].name);
    Bytes stored = EntryBytes(entry);  // keeps the checksum over the archive type id
    // The first 26 bytes of stored are the archive's own header, which the header of record
    // replaces; the rest follows unchanged.
    w.Raw(EntryHeaderBytes(record)).Raw(Bytes(stored.begin() + 26, stored.end()));
  }
  // Four bytes of 0xFF and 22 zeros make the end record 26 bytes, as long as an entry header.
  w.U32(0xFFFFFFFF).Fill(22, 0).Text(archive.DescriptorText());
  return w.bytes();
}

}  // namespace morvane_test
