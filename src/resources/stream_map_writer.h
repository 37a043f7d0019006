// Extraction's stream map, written while the archive is walked: each
// `Resource` record reaches the file once the next one starts or the map
// ends, so that the map never stands in memory whole, however many
// resources the archive holds. The layout is the one creation reads (see
// stream_map.h): one record per extracted resource, in archive order, each
// value the text of a child element.
#ifndef MORVANE_RESOURCES_STREAM_MAP_WRITER_H_
#define MORVANE_RESOURCES_STREAM_MAP_WRITER_H_

#include <string>
#include <vector>

#include "platform/file.h"

namespace morvane {

class StreamMapWriter {
 public:
  // Writes into `file`, open for writing at its start, which outlives the
  // writer. Nothing is written before the first record or Finish.
  explicit StreamMapWriter(FileWriter* file) : file_(file) {}

  StreamMapWriter(const StreamMapWriter&) = delete;
  StreamMapWriter& operator=(const StreamMapWriter&) = delete;

  // Ends the record at hand, if any, and starts one whose Type is
  // `typeName`. Every failure below is OutOfMemory; the map then holds
  // what was added before the call.
  [[nodiscard]] Status StartRecord(const char* typeName);
  // Adds <element>text</element> to the record at hand.
  [[nodiscard]] Status AddValue(const char* element, const char* text);
  // Adds <Script><Name>name</Name><Path>path</Path></Script> to the record
  // at hand; with `hash` and `crc`, their <Hash> and <Crc> behind Path.
  [[nodiscard]] Status AddScript(const char* name, const char* path, const char* hash = nullptr,
                                 const char* crc = nullptr);
  // Ends the record at hand, if any, and adds <Types> with one <Type> per
  // name: the last child of the map, after every record.
  [[nodiscard]] Status AddTypes(const std::vector<const char*>& typeNames);

  // Ends the record at hand and the map, and hands every byte to the file.
  // OutOfMemory when memory ran out here, or the file's failure when it
  // refused bytes at any time.
  [[nodiscard]] Status Finish();

 private:
  // Runs `append` on the text not yet handed over; OutOfMemory, with the
  // text as it was, when memory runs out.
  template <typename Append>
  Status Print(Append append);
  void HandOverWhenFull();
  void HandOver(std::string* out);
  void AppendValue(int depth, const char* element, const char* text, std::string* out);
  // Prints the declaration and the root's start, unless they are printed.
  void StartMap(std::string* out) const;

  FileWriter* file_;
  std::string pending_;      // printed, not yet handed to the file
  bool started_ = false;     // the declaration and the root's start are printed
  bool recordOpen_ = false;  // a record's end is still to be printed
  Status writeFailure_;      // the first bytes the file refused
};

}  // namespace morvane

#endif  // MORVANE_RESOURCES_STREAM_MAP_WRITER_H_
