/*
 * Checks the type registry against a second, written-out copy and checks name lookup in both
 * directions: each listed name must lead to its own index, and names outside the table must lead
 * to kNoType. A deliberate change to the registry therefore has to be made in this copy as well.
 */
#include "format/resource_types.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

// The registry is part of the archive format: the indices select the typed
// handlers, and version and tableValue must match what archives carry.
TEST(ResourceTypesTest, LookupTypeFindsEveryRowAtItsIndex) {
  const struct {
    const char* name;
    uint32_t version;
    uint32_t tableValue;
  } rows[] = {
      {"Actors", 4, 0},
      {"AnimalTrafficPaths", 1, 0},
      {"Animation2", 1, 0},
      {"AudioSectors", 6, 0},
      {"Collisions", 2, 0},
      {"Cutscene", 3, 0},
      {"Effects", 2, 0},
      {"EntityDataStorage", 1, 0},
      {"FrameNameTable", 3, 0},
      {"FrameResource", 28, 0},
      {"FxActor", 1, 0},
      {"FxAnimSet", 1, 0},
      {"IndexBufferPool", 2, 3},
      {"ItemDesc", 3, 0},
      {"MemFile", 2, 0},
      {"Mipmap", 2, 0},
      {"NAV_AIWORLD_DATA", 0, 0},
      {"NAV_HPD_DATA", 0, 1},
      {"NAV_OBJ_DATA", 0, 2},
      {"PREFAB", 0, 3},
      {"Script", 2, 0},
      {"Sound", 5, 0},
      {"SoundTable", 2, 0},
      {"Speech", 2, 0},
      {"Table", 1, 0},
      {"Texture", 2, 0},
      {"Translokator", 1, 0},
      {"VertexBufferPool", 2, 2},
      {"XML", 3, 0},
  };
  // Keeps the loop below inside rows: a type added to the registry stops the build until it has a
  // row here.
  static_assert(sizeof(rows) / sizeof(rows[0]) == kResourceTypeCount, "one row per type");
  for (uint32_t index = 0; index < kResourceTypeCount; ++index) {
    SCOPED_TRACE(rows[index].name);
    // This also proves the sort order, since binary search reaches every row only when the whole
    // table is ordered.
    EXPECT_EQ(LookupType(rows[index].name), index);
    EXPECT_STREQ(ResourceTypeRegistry[index].name, rows[index].name);
    EXPECT_EQ(ResourceTypeRegistry[index].version, rows[index].version);
    EXPECT_EQ(ResourceTypeRegistry[index].tableValue, rows[index].tableValue);
  }
  // The enum values are plain numbers in the header, so inserting a row before "Texture" would
  // shift its index from 25 to 26 without changing kTextureType.
  EXPECT_EQ(kAudioSectorsType, LookupType("AudioSectors"));
  EXPECT_EQ(kMemFileType, LookupType("MemFile"));
  EXPECT_EQ(kMipmapType, LookupType("Mipmap"));
  EXPECT_EQ(kScriptType, LookupType("Script"));
  EXPECT_EQ(kSoundType, LookupType("Sound"));
  EXPECT_EQ(kTextureType, LookupType("Texture"));
}

TEST(ResourceTypesTest, LookupTypeRejectsNamesOutsideTheRegistry) {
  // Before the first row, after the last, case differences, prefixes and
  // extensions of real names.
  for (const char* name : {"", "A", "Aardvark", "Zebra", "texture", "Sound2", "Actor", "XMLs",
                           "TEXTURE", "Texture ", "\xFF"}) {
    // strcmp compares bytes as unsigned, so "\xFF" sorts behind "XML" and tests the upper end of
    // the search, as "" tests the lower.
    SCOPED_TRACE(name);
    EXPECT_EQ(LookupType(name), kNoType);
  }
}

}  // namespace
}  // namespace morvane
