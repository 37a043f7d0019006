/*
 * Finds out how a payload is laid out, so that parts of it can be replaced later.
 * ReadPayloadLayout picks the head format by registry index, decodes it, and keeps the stored name
 * or, for a script directory, the place of each file record. Offsets count from the payload's
 * start and come from how much the reader has left. A head or record list that is not whole clears
 * `known`.
 */
#include "transfer/payload_layout.h"

#include "format/resource_types.h"
#include "resources/audio_sector.h"
#include "resources/mem_file.h"
#include "resources/payload_head.h"
#include "resources/sound.h"

namespace morvane {

namespace {

// How far into the payload the reader stands.
uint32_t Offset(const PayloadReader& payload, uint32_t size) { return size - payload.remaining(); }

// Stops at the first record that does not fit, so the list holds whole records only. With begin
// 10, a 30-byte head and 100 bytes of contents, contentBegin is 40 and contentEnd 140, where the
// next record begins.
void ReadScriptRecords(PayloadReader* payload, uint32_t size, ScriptLayout* layout) {
  for (uint32_t i = 0; i < layout->directory.fileCount; ++i) {
    ScriptRecord record;
    record.begin = Offset(*payload, size);
    if (!DecodeHead(ScriptFileHeadFields, payload, kWholeName, &record.head)) break;
    record.contentBegin = Offset(*payload, size);
    if (payload->shortfall() || payload->remaining() < record.head.size) break;
    payload->Skip(record.head.size);
    record.contentEnd = Offset(*payload, size);
    layout->records.push_back(std::move(record));
  }
}

}  // namespace

const std::vector<ScriptRecord>& PayloadLayout::records() const {
  // The shared empty list lets a reference be returned for payloads without a script layout.
  static const std::vector<ScriptRecord> kNone;
  return script != nullptr ? script->records : kNone;
}

PayloadLayout ReadPayloadLayout(uint32_t registryIndex, PayloadReader* payload) {
  uint32_t size = payload->remaining();
  PayloadLayout layout;
  if (registryIndex == kSoundType) {
    SoundHead head;
    DecodeHead(SoundHeadFields, payload, kWholeName, &head);
    layout.hasStoredName = true;
    layout.storedName = head.name;
  } else if (registryIndex == kAudioSectorsType) {
    AudioSectorHead head;
    DecodeHead(AudioSectorHeadFields, payload, kWholeName, &head);
    layout.hasStoredName = true;
    layout.storedName = head.name;
  } else if (registryIndex == kMemFileType) {
    MemFileHead head;
    layout.known = DecodeHead(MemFileHeadFields, payload, kWholeName, &head);
    layout.hasStoredName = true;
    layout.storedName = head.name;
  } else if (registryIndex == kScriptType) {
    layout.script = std::make_unique<ScriptLayout>();
    ScriptLayout& script = *layout.script;
    DecodeHead(ScriptDirectoryHeadFields, payload, kWholeName, &script.directory);
    layout.headEnd = Offset(*payload, size);
    ReadScriptRecords(payload, size, &script);
    // Records are rebuilt only where every one the head counts is whole.
    if (script.records.size() != script.directory.fileCount) layout.known = false;
  }
  // For scripts headEnd was set before the records were read; setting it here would move it behind
  // them.
  if (registryIndex != kScriptType) layout.headEnd = Offset(*payload, size);
  // A head cut short by the payload's end cannot be given new data.
  if (payload->shortfall()) layout.known = false;
  payload->SkipRest();
  return layout;
}

}  // namespace morvane
