/*
 * Stores the type table as a count, then per type its id, name length, unterminated name and table
 * value. Reading finds each type in the registry by name and checks its table value; writing
 * numbers the types in the order given. Every failure to read becomes the same Corruption, while a
 * failed write only has its message replaced.
 */
#include "archive/type_table.h"

#include <cstring>

#include "archive/byte_order.h"
#include "format/resource_types.h"

namespace morvane {

namespace {

// Type id, name length and table value: the least one type can take.
constexpr uint32_t kMinTypeRecordSize = 12;
// Names are read into a 64-byte buffer; no registry name comes close.
constexpr uint32_t kMaxTypeNameLength = 63;

Status ReadU32(FileReader* file, uint32_t* value) {
  uint8_t bytes[4];
  Status read = file->ReadExact(bytes, 4);
  if (read.ok()) *value = LoadU32(bytes);
  return read;
}

Status WriteU32(FileWriter* file, uint32_t value) {
  uint8_t bytes[4];
  StoreU32(bytes, value);
  return file->Write(bytes, 4);
}

Status Damaged() { return Status::Corruption("a damaged type table"); }
Status Refused(const Status& reason) { return reason.WithMessage("the archive refused bytes"); }

}  // namespace

Status ReadTypeTable(FileReader* file, uint32_t offset, std::vector<uint32_t>* typeMap) {
  typeMap->clear();
  Result<uint64_t> fileSize = file->Size();
  uint32_t count;
  if (!fileSize.ok()) return Damaged();
  file->SeekTo(offset);
  if (!ReadU32(file, &count).ok()) return Damaged();
  if (count == 0) return Status::Ok();
  // The count must not drive an allocation the file cannot back.
  uint64_t used = static_cast<uint64_t>(offset) + 4;
  // The first test keeps the subtraction from wrapping. With offset 100 in a file of 140 bytes, 36
  // remain after the count: 3 types pass, 4 would need 48.
  if (fileSize.value() < used ||
      static_cast<uint64_t>(count) * kMinTypeRecordSize > fileSize.value() - used) {
    return Damaged();
  }
  typeMap->resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t idAndLength[8];
    if (!file->ReadExact(idAndLength, 8).ok()) return Damaged();
    uint32_t length = LoadU32(idAndLength + 4);
    // Keeps the read and the terminator inside name: a length of 200 becomes 63, and the zero goes
    // to name[63].
    if (length > kMaxTypeNameLength) length = kMaxTypeNameLength;
    char name[kMaxTypeNameLength + 1];
    uint32_t tableValue;
    if (!file->ReadExact(name, length).ok() || !ReadU32(file, &tableValue).ok()) return Damaged();
    name[length] = '\0';
    uint32_t index = LookupType(name);
    // kNoType is tested first, since it must not index the registry.
    if (index == kNoType || tableValue != ResourceTypeRegistry[index].tableValue) return Damaged();
    (*typeMap)[i] = index;
  }
  return Status::Ok();
}

Status WriteTypeTable(FileWriter* file, uint32_t count, const uint32_t* indices,
                      std::vector<uint32_t>* typeMap) {
  // Sized by the registry, not by count: indices {5, 2} give typeMap[5] = 0 and typeMap[2] = 1.
  typeMap->assign(kResourceTypeCount, kNoType);
  Status written = WriteU32(file, count);
  if (!written.ok()) return Refused(written);
  for (uint32_t i = 0; i < count; ++i) {
    // Tested before the index reaches the registry or the map; records of earlier types are
    // already written by then.
    if (indices[i] >= kResourceTypeCount) return Status::Invalid("a type beyond the registry");
    const ResourceTypeInfo& type = ResourceTypeRegistry[indices[i]];
    uint32_t length = static_cast<uint32_t>(strlen(type.name));
    (*typeMap)[indices[i]] = i;
    written = WriteU32(file, i);
    if (written.ok()) written = WriteU32(file, length);
    if (written.ok()) written = file->Write(type.name, length);
    if (written.ok()) written = WriteU32(file, type.tableValue);
    if (!written.ok()) return Refused(written);
  }
  return Status::Ok();
}

}  // namespace morvane
