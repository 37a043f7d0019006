#include "kinds/kinds.h"

#include "format/resource_types.h"
#include "kinds/audio_sector.h"
#include "kinds/generic.h"
#include "kinds/mem_file.h"
#include "kinds/script.h"
#include "kinds/sound.h"
#include "kinds/texture.h"

namespace morvane {

namespace {

// The edit forms of a kind whose payload `u -w` takes whole from a file
// (the generic kind), of an image behind the header bytes it keeps, and of
// a file behind a stored name the kind's head keeps.
constexpr EditForms kWholePayload = {nullptr, nullptr, 0, /*hasFileForm=*/true, /*addable=*/true};

constexpr EditForms ImageForms(uint32_t headerSize) {
  return {nullptr, nullptr, headerSize, /*hasFileForm=*/true, /*addable=*/true};
}

constexpr EditForms StoredNameForms(LayoutReader readLayout, HeadMaker headFor) {
  return {readLayout, headFor, 0, /*hasFileForm=*/true, /*addable=*/true};
}

// A script directory is edited file by file and made only by `c`.
constexpr EditForms kScriptForms = {ReadScriptLayout, nullptr, 0, /*hasFileForm=*/false,
                                    /*addable=*/false};

// How the page shows and saves each kind.
constexpr ViewForms kWholeText = {TextForm::kWholePayload, SavedFile::kWholePayload, "", ""};
constexpr ViewForms kFileTexts = {TextForm::kItsFiles, SavedFile::kWholePayload, "", ""};
constexpr ViewForms ImageView(const char* namePrefix) {
  return {TextForm::kNone, SavedFile::kImage, namePrefix, ""};
}
constexpr ViewForms StoredFileView(TextForm text, SavedFile saved, const char* extension) {
  return {text, saved, "", extension};
}

const ResourceKind kGenericKind = {
    kNoType,       ListGeneric, ExtractRaw,          BuildGenericResource,
    kWholePayload, nullptr,     MapRecord::kOnePath, kWholeText};

// The types with a payload layout of their own.
const ResourceKind kKinds[] = {
    {kAudioSectorsType, ListAudioSector, ExtractAudioSector, BuildAudioSector,
     StoredNameForms(ReadAudioSectorLayout, AudioSectorHeadFor), ReadAudioSectorFacts,
     MapRecord::kOnePath, StoredFileView(TextForm::kNone, SavedFile::kStoredFileToEnd, "")},
    {kMemFileType, ListMemFile, ExtractMemFile, BuildMemFile,
     StoredNameForms(ReadMemFileLayout, MemFileHeadFor), ReadMemFileFacts, MapRecord::kOnePath,
     StoredFileView(TextForm::kItsFiles, SavedFile::kStoredFile, "")},
    {kMipmapType, ListMipmap, ExtractMipmap, BuildMipmap, ImageForms(kMipmapHeaderSize),
     ReadMipmapFacts, MapRecord::kOnePath, ImageView(kMipmapFilePrefix)},
    {kScriptType, ListScript, ExtractScript, BuildScript, kScriptForms, ReadScriptFacts,
     MapRecord::kEachFile, kFileTexts},
    {kSoundType, ListSound, ExtractSound, BuildSound,
     StoredNameForms(ReadSoundLayout, SoundHeadFor), ReadSoundFacts, MapRecord::kOnePath,
     StoredFileView(TextForm::kNone, SavedFile::kStoredFile, kSoundBankExtension)},
    {kTextureType, ListTexture, ExtractTexture, BuildTexture, ImageForms(kTextureHeaderSize),
     ReadTextureFacts, MapRecord::kOnePath, ImageView("")},
};

}  // namespace

const ResourceKind& KindOf(uint32_t registryIndex) {
  for (const ResourceKind& kind : kKinds) {
    if (kind.registryIndex == registryIndex) return kind;
  }
  return kGenericKind;
}

const ResourceKind& GenericKind() { return kGenericKind; }

}  // namespace morvane
