/*
 * Checks how a command line turns into option values, messages and an outcome. Most tests are
 * tables: a row's arguments become a null-terminated list through ArgumentList, go into
 * ParseOptions with fresh options and a RecordingReporter, and the resulting text and fields are
 * compared with the row. Two later tests climb the layers above with a full argv: RunOperation
 * adds the banner, the choice of operation and the outcome, and RunMorvane adds standard output
 * and the exit status. Messages are compared byte for byte, so a change of wording has to be made
 * here as well.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cli/run.h"
#include "format/resource_types.h"
#include "platform/system_file_system.h"

namespace morvane {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// As the tables use them, kDone is a run that had nothing to complain of, kLeftOut one that went
// on without a part it was asked for, and kStopped one that ended early.
constexpr Outcome kDone = Outcome::kDone;
constexpr Outcome kLeftOut = Outcome::kLeftOut;
constexpr Outcome kStopped = Outcome::kStopped;

// The banner ends with an empty line. The answer to --version has only the first newline, so its
// rows spell the text out instead of using this constant.
const char kBanner[] = "Morvane v1.0.1\n\n";
// Adjacent literals are joined, so the places where they break mean nothing: "-s - ", "Disable "
// and "type based stream splitting" are one line of output. Only the \n characters divide lines,
// and a new or changed option line must be entered here exactly as PrintUsage prints it.
const char kUsage[] =
    "Usage: morvane <operation> [options] <input>\n\n"
    "Operations:\nl - List content of given sds file\ne - Extract content of given sds file\n"
    "c - Create sds file\n"
    "u - Update sds file: replace, add and remove resources\n"
    "t - Test sds file: read and check every part of it\n"
    "d - Difference of two sds files: d [options] <a.sds> <b.sds>\n"
    "v - View content of given sds file in the browser\n"
    "\nOptions:\n\nGeneral:\n-r - Enable raw processing for all resource types\n\nFilter:\n"
    "-f<i|e> <restype> - Set resource type inclusion/exclusion filter\n"
    "-p <pattern> - Only resources whose name matches the pattern (*, **, ?)\n\nListing:\n"
    "-q - Set quiet mode\n"
    "-j - One JSON object per line: per resource (l), per difference (d)\n\nExtraction:\n-s - "
    "Disable "
    "type based stream splitting\n"
    "-k - Keep names: script files and named resources as paths in the output folder\n\n"
    "Creation:\n-c <ratio> - Specify maximum compressed/uncompressed ratio to still trigger "
    "chunk compression\n"
    "-z <level> - Compress chunks with libdeflate at level 1 to 12 (faster, not byte-identical)\n"
    "-u <sds file> - Copy the unchanged chunks of an earlier sds file\n"
    "\nUpdate:\n-w <name|#N> <file> - Replace content of resource\n"
    "-a <restype> <name> <file> - Add resource\n-d <name|#N> - Remove resource\n"
    "-g <name|#N> <SlotRam> <SlotVram> <OtherRam> <OtherVram> - Set memory figures of resource\n"
    "\nView:\n-t <port> - Serve the page on this port of 127.0.0.1 (default: a free one)\n"
    "-b - Open no browser, only print the address\n"
    "\nOutput:\n-o <path/file> - Specify output path/file\n"
    "-n - Disable creation of stream map file\n-m <file> - Specifiy name of stream map file\n";

// Ends the capture that CaptureStdout began. The two calls must be paired, because googletest
// allows only one capture of standard output at a time. The flush pushes text still held in the
// stdio buffer into the capture.
std::string FinishCapture() {
  fflush(stdout);
  return GetCapturedStdout();
}

// Lets ratios be compared by bit pattern, which also tells 0.0 from -0.0 and makes a NaN equal to
// itself, unlike a comparison of floats. The bytes go through memcpy because reading a float
// through a uint32_t pointer is undefined behaviour.
uint32_t FloatBits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// The arguments as the tool receives them: a list ended by a null pointer.
std::vector<char*> ArgumentList(const std::vector<const char*>& args) {
  // The list holds the same pointers as `args`, not copies of the text. The cast is needed for the
  // char** signature only; the tables pass string literals, which must not be written to. The list
  // is one longer than `args`, so an argc has to come from the table row and not from this vector.
  std::vector<char*> list;
  for (const char* arg : args) list.push_back(const_cast<char*>(arg));
  list.push_back(nullptr);
  return list;
}

// Makes optional strings comparable by content: EXPECT_EQ on two char pointers would compare
// addresses, and building a std::string from a null pointer is undefined. An unset value therefore
// shows up as "(unset)" in a failure.
std::string Text(const char* text) { return text == nullptr ? "(unset)" : text; }

// The coding of -z `level`, the ratio left as it is by default.
ChunkCoding Libdeflate(int level) {
  // Since the ratio is not touched, the rows that expect this value also prove that -z leaves the
  // ratio of -c alone.
  ChunkCoding coding;
  coding.codec = ChunkCodec::kLibdeflate;
  coding.level = level;
  return coding;
}

// Compares a parsed value with an expected one field by field. It looks at one place for each
// setting, for example `list.raw` for -r and `extract.split` for -s, even if the operation parsed
// for is another one. That the other operations receive the setting too is checked by
// OptionsReachTheValueOfEachOperationTheyActIn. A new option needs a line here, or the tables will
// not notice when it changes by accident.
void ExpectSameOptions(const CommandLineOptions& actual, const CommandLineOptions& expected) {
  EXPECT_EQ(Text(actual.list.input), Text(expected.list.input));
  EXPECT_EQ(Text(actual.extract.output), Text(expected.extract.output));
  EXPECT_EQ(Text(actual.extract.streamMapName), Text(expected.extract.streamMapName));
  EXPECT_EQ(actual.extract.writeStreamMap, expected.extract.writeStreamMap);
  EXPECT_EQ(actual.extract.split, expected.extract.split);
  EXPECT_EQ(actual.list.raw, expected.list.raw);
  EXPECT_EQ(actual.list.quiet, expected.list.quiet);
  EXPECT_EQ(actual.extract.keepNames, expected.extract.keepNames);
  // Compared as bits, so the parsed ratio has to be exactly the float the row names, with no
  // tolerance: "1e-1" must give the same bits as 0.1f.
  EXPECT_EQ(FloatBits(actual.create.coding.largestKeptRatio),
            FloatBits(expected.create.coding.largestKeptRatio));
  EXPECT_EQ(actual.create.coding.codec, expected.create.coding.codec);
  EXPECT_EQ(actual.create.coding.level, expected.create.coding.level);
  EXPECT_EQ(Text(actual.create.earlierArchive), Text(expected.create.earlierArchive));
  // The filters are compared by what they accept and not by how they were built, so two different
  // series of options count as equal if they let the same types through. The type's name is added
  // to a failure because the index alone says little.
  for (uint32_t index = 0; index < kResourceTypeCount; ++index) {
    EXPECT_EQ(actual.list.selection.types.TypeAccepted(index),
              expected.list.selection.types.TypeAccepted(index))
        << ResourceTypeRegistry[index].name;
  }
}

// Pins the defaults themselves. The tables cannot do that: there the actual and the expected
// options both start from the defaults, so a changed default would alter both sides alike and go
// unnoticed.
TEST(OptionsTest, OptionsDefaults) {
  CommandLineOptions options;
  EXPECT_EQ(options.list.input, nullptr);
  EXPECT_EQ(options.extract.output, nullptr);
  EXPECT_STREQ(options.extract.streamMapName, "Stream.xml");
  EXPECT_TRUE(options.extract.writeStreamMap);
  EXPECT_TRUE(options.extract.split);
  EXPECT_FALSE(options.list.raw);
  EXPECT_FALSE(options.list.quiet);
  EXPECT_FALSE(options.extract.keepNames);
  // 0x3F6624DD is the bit pattern of 0.899f: the exponent gives a factor of one half and the
  // mantissa 1.798.
  EXPECT_EQ(FloatBits(options.create.coding.largestKeptRatio), 0x3F6624DDu);
  EXPECT_EQ(options.create.coding.codec, ChunkCodec::kZlib);
  EXPECT_EQ(options.create.coding.level, 9);
  for (uint32_t index = 0; index < kResourceTypeCount; ++index) {
    EXPECT_TRUE(options.list.selection.types.TypeAccepted(index))
        << ResourceTypeRegistry[index].name;
  }
}

// A row tells its result as edits to a default CommandLineOptions, so whatever `expect` does not
// touch must have kept its default. The rows are parsed for operation `l`, yet -o, -m, -n, -s, -c
// and -z are taken there too and land in the extraction and creation values.
TEST(OptionsTest, ParseOptionsTable) {
  // The two numeric options read differently. -c takes the number at the front and drops the rest,
  // so " \t0.25x" gives 0.25 and "abc" gives 0. -z wants digits alone: "9x", " 9" and "-9" are
  // refused, while "09" passes as 9. If an option is repeated, the last value stands.
  const struct {
    std::vector<const char*> args;
    bool ok;
    // A std::string and not a char pointer, because some messages contain a zero byte. Those are
    // built with an explicit length: "Unknown option " has 15 characters, and the zero byte and
    // "!" make 17.
    std::string output;
    std::function<void(CommandLineOptions*)> expect;  // applied to the defaults
  } cases[] = {
      {{}, true, "", [](CommandLineOptions*) {}},
      {{"a.sds"}, true, "", [](CommandLineOptions* s) { s->list.input = "a.sds"; }},
      // The input ends parsing: nothing after it is looked at.
      {{"a.sds", "-fe", "Texture", "-q", "b.sds"},
       true,
       "",
       [](CommandLineOptions* s) { s->list.input = "a.sds"; }},
      {{"-l", "-n", "-s", "-r", "-m", "map.xml", "-o", "out", "a.sds"},
       true,
       "",
       [](CommandLineOptions* s) {
         // Here -l is the option for quiet mode, which has nothing to do with the operation letter
         // `l` that the loop passes.
         s->list.quiet = true;
         s->extract.writeStreamMap = false;
         s->extract.split = false;
         s->list.raw = true;
         s->extract.streamMapName = "map.xml";
         s->extract.output = "out";
         s->list.input = "a.sds";
       }},
      // Only the second character names the option.
      {{"-rxyz", "-lq", "a.sds"},
       true,
       "",
       [](CommandLineOptions* s) {
         // -rxyz acts as -r, and the letters behind it are ignored, although -x on its own is
         // refused further down. In the same way -lq is -l.
         s->list.raw = true;
         s->list.quiet = true;
         s->list.input = "a.sds";
       }},
      // A value is the next argument, whatever it looks like.
      {{"-o", "-n", "-m", "a.sds"},
       true,
       "",
       [](CommandLineOptions* s) {
         // -o takes "-n" and -m takes "a.sds", which uses up the whole list. So the stream map is
         // still written and the input stays unset, and parsing succeeds without an input; it is
         // the later run that complains about that.
         s->extract.output = "-n";
         s->extract.streamMapName = "a.sds";
       }},
      {{"-o", "first", "-o", "second"},
       true,
       "",
       [](CommandLineOptions* s) { s->extract.output = "second"; }},
      {{"-c", "abc"},
       true,
       "",
       [](CommandLineOptions* s) { s->create.coding.largestKeptRatio = 0.0f; }},
      {{"-c", "1.5"},
       true,
       "",
       [](CommandLineOptions* s) { s->create.coding.largestKeptRatio = 1.5f; }},
      {{"-c", " \t0.25x"},
       true,
       "",
       [](CommandLineOptions* s) { s->create.coding.largestKeptRatio = 0.25f; }},
      {{"-c", "0.5", "-c", "1e-1"},
       true,
       "",
       [](CommandLineOptions* s) { s->create.coding.largestKeptRatio = 0.1f; }},
      {{"-cq", "1"},
       true,
       "",
       [](CommandLineOptions* s) { s->create.coding.largestKeptRatio = 1.0f; }},
      // -z takes a whole number from 1 to 12, and nothing else.
      {{"-z", "1"}, true, "", [](CommandLineOptions* s) { s->create.coding = Libdeflate(1); }},
      {{"-z", "12", "a.sds"},
       true,
       "",
       [](CommandLineOptions* s) {
         // The highest level allowed; the input after it shows that -z takes exactly one argument.
         s->create.coding = Libdeflate(12);
         s->list.input = "a.sds";
       }},
      {{"-zq", "09", "-z", "6"},
       true,
       "",
       [](CommandLineOptions* s) { s->create.coding = Libdeflate(6); }},
      {{"-z", "0"},
       false,
       "Invalid compression level 0! Give a level from 1 to 12.\n",
       [](CommandLineOptions*) {}},
      {{"-z", "13"},
       false,
       "Invalid compression level 13! Give a level from 1 to 12.\n",
       [](CommandLineOptions*) {}},
      {{"-z", "9x"},
       false,
       "Invalid compression level 9x! Give a level from 1 to 12.\n",
       [](CommandLineOptions*) {}},
      {{"-z", "-9"},
       false,
       "Invalid compression level -9! Give a level from 1 to 12.\n",
       [](CommandLineOptions*) {}},
      {{"-z", " 9"},
       false,
       "Invalid compression level  9! Give a level from 1 to 12.\n",
       [](CommandLineOptions*) {}},
      {{"-z", ""},
       false,
       "Invalid compression level ! Give a level from 1 to 12.\n",
       [](CommandLineOptions*) {}},
      {{"-z", "99999999999999999999"},
       false,
       "Invalid compression level 99999999999999999999! Give a level from 1 to 12.\n",
       [](CommandLineOptions*) {}},
      // The usage text names quiet mode -q; -l stays as well.
      {{"-q", "a.sds"},
       true,
       "",
       [](CommandLineOptions* s) {
         s->list.quiet = true;
         s->list.input = "a.sds";
       }},
      {{"-qz", "-l"}, true, "", [](CommandLineOptions* s) { s->list.quiet = true; }},
      {{"-x", "a.sds"}, false, "Unknown option x!", [](CommandLineOptions*) {}},
      {{"-R"}, false, "Unknown option R!", [](CommandLineOptions*) {}},
      {{"-r", "-", "a.sds"},
       false,
       std::string("Unknown option \0!", 17),
       [](CommandLineOptions* s) { s->list.raw = true; }},
      {{"-fi", "Texture", "a.sds"},
       true,
       "",
       [](CommandLineOptions* s) {
         // Including one type shuts out the types not named. The next row then shows that changing
         // the mode starts afresh: after -fi Texture and -fe Sound the filter equals a lone -fe
         // Sound, so types other than these two are accepted again.
         s->list.selection.types.IncludeType(kTextureType);
         s->list.input = "a.sds";
       }},
      {{"-fi", "Texture", "-fe", "Sound"},
       true,
       "",
       [](CommandLineOptions* s) { s->list.selection.types.ExcludeType(kSoundType); }},
      {{"-fez", "Sound"},
       true,
       "",
       [](CommandLineOptions* s) { s->list.selection.types.ExcludeType(kSoundType); }},
      // The name is looked up first; a bad mode letter then only warns.
      {{"-fx", "Texture", "a.sds"},
       true,
       "Unexpected option argument x!\n",
       [](CommandLineOptions* s) { s->list.input = "a.sds"; }},
      {{"-f", "Texture", "a.sds"},
       true,
       std::string("Unexpected option argument \0!\n", 30),
       [](CommandLineOptions* s) { s->list.input = "a.sds"; }},
      {{"-fx", "Nothing", "a.sds"},
       false,
       "Unknown resource type Nothing!\n",
       [](CommandLineOptions*) {}},
      {{"-fi", "texture", "a.sds"},
       false,
       "Unknown resource type texture!\n",
       [](CommandLineOptions*) {}},
  };
  for (const auto& c : cases) {
    std::string trace;
    // The trace names the arguments of the failing row, which a line number inside this shared
    // loop could not.
    for (const char* arg : c.args) trace += std::string(arg) + " ";
    SCOPED_TRACE(trace);
    std::vector<char*> args = ArgumentList(c.args);
    CommandLineOptions options;
    RecordingReporter reporter;
    bool ok = ParseOptions('l', args.data(), &options, reporter).ok();
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(ok, c.ok);
    // A refused command line stops the run; a filter option that does
    // nothing leaves its filter out.
    EXPECT_EQ(reporter.outcome(), !c.ok ? kStopped : c.output.empty() ? kDone : kLeftOut);
    // The options are compared after a refusal too. What was read before the bad argument stays
    // set: "-r - a.sds" fails at "-", and `raw` is still true while the input is unset.
    CommandLineOptions expected;
    c.expect(&expected);
    ExpectSameOptions(options, expected);
  }
}

// -u names the earlier archive of `c`; to every other operation it is
// unknown.
TEST(OptionsTest, EarlierArchiveBelongsToCreation) {
  // In the second row -u takes "-o" as its value, so "Stream.xml" is the input and no output is
  // set. The operation `u` and the option -u are unrelated, and the last row shows that the one
  // does not accept the other.
  const struct {
    char operation;
    std::vector<const char*> args;
    bool ok;
    std::string output;
    const char* earlier;
  } cases[] = {
      {'c', {"-u", "old.sds", "-o", "new.sds", "Stream.xml"}, true, "", "old.sds"},
      {'c', {"-u", "-o", "Stream.xml"}, true, "", "-o"},
      {'c', {"-u"}, false, "Option -u needs a value!\n", nullptr},
      {'e', {"-u", "old.sds", "Stream.xml"}, false, "Unknown option u!", nullptr},
      {'u', {"-u", "old.sds", "Stream.xml"}, false, "Unknown option u!", nullptr},
  };
  for (const auto& c : cases) {
    // The arguments are turned into strings first, because googletest prints a char pointer with
    // its address, which would clutter the trace.
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    std::vector<char*> args = ArgumentList(c.args);
    CommandLineOptions options;
    RecordingReporter reporter;
    EXPECT_EQ(ParseOptions(c.operation, args.data(), &options, reporter).ok(), c.ok);
    EXPECT_EQ(reporter.text(), c.output);
    // With a null `earlier` both sides become "(unset)", so the refused rows also check that no
    // archive name was stored.
    EXPECT_EQ(Text(options.create.earlierArchive), Text(c.earlier));
  }
}

// -j belongs to the listing, -p to the listing, extraction, the
// difference and the view; to every other operation they are unknown.
// Several -p add up.
TEST(OptionsTest, JsonLinesAndPatternsBelongToTheirOperations) {
  // "x/y/z" in the second row fits only the second pattern, which proves that a later -p adds to
  // the earlier one and does not replace it. "A.DDS" against "*.dds" shows that matching ignores
  // case.
  const struct {
    char operation;
    std::vector<const char*> args;
    bool ok;
    std::string output;
    bool jsonLines;
    const char* matched;  // a name the patterns select, or nullptr for none
  } cases[] = {
      {'l', {"-j", "a.sds"}, true, "", true, nullptr},
      {'l', {"-p", "*.dds", "-j", "-p", "x/**", "a.sds"}, true, "", true, "x/y/z"},
      {'e', {"-p", "*.dds", "-o", "out", "a.sds"}, true, "", false, "A.DDS"},
      {'e', {"-j", "-o", "out", "a.sds"}, false, "Unknown option j!", false, nullptr},
      {'v', {"-p", "*.dds", "-b", "a.sds"}, true, "", false, "A.DDS"},
      {'c', {"-j", "-o", "a.sds", "Stream.xml"}, false, "Unknown option j!", false, nullptr},
      {'c', {"-p", "*", "Stream.xml"}, false, "Unknown option p!", false, nullptr},
      {'u', {"-p", "*", "a.sds"}, false, "Unknown option p!", false, nullptr},
      {'l', {"-p"}, false, "Option -p needs a value!\n", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    std::vector<char*> args = ArgumentList(c.args);
    CommandLineOptions options;
    RecordingReporter reporter;
    EXPECT_EQ(ParseOptions(c.operation, args.data(), &options, reporter).ok(), c.ok);
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(options.list.jsonLines, c.jsonLines);
    // A null `matched` skips the pattern checks, as those rows give no usable pattern. The others
    // look at the listing's selection even for `e` and `v`, because -p is stored there whichever
    // of these operations is parsed.
    if (c.matched != nullptr) {
      EXPECT_TRUE(options.list.selection.names.MatchesAny(c.matched));
      // The counterpart to the line above: without it, a selection that lets every name through
      // would pass. "b.tbl" fits none of the patterns in the table.
      EXPECT_FALSE(options.list.selection.names.MatchesAny("b.tbl"));
    }
  }
}

// -k belongs to `e` alone, and is refused beside the options whose output
// has no file names to keep, in either order; what follows the input is
// not looked at.
TEST(OptionsTest, KeepNamesBelongsToExtractionWithoutRawOrDump) {
  // The second row parses because "a.sds" ends the parsing before -r and -s are reached. The
  // refusal names -k first and the other option second, in whichever order they were given.
  const struct {
    char operation;
    std::vector<const char*> args;
    bool ok;
    std::string output;
  } cases[] = {
      {'e', {"-k", "-o", "out", "a.sds"}, true, ""},
      {'e', {"-kq", "a.sds", "-r", "-s"}, true, ""},
      {'e', {"-k", "-r", "a.sds"}, false, "Option -k cannot be combined with -r!\n"},
      {'e', {"-r", "-k", "a.sds"}, false, "Option -k cannot be combined with -r!\n"},
      {'e', {"-s", "-o", "d", "-k", "a.sds"}, false, "Option -k cannot be combined with -s!\n"},
      {'e', {"-k", "-s"}, false, "Option -k cannot be combined with -s!\n"},
      {'l', {"-k", "a.sds"}, false, "Unknown option k!"},
      {'c', {"-k", "Stream.xml"}, false, "Unknown option k!"},
      {'u', {"-k", "a.sds"}, false, "Unknown option k!"},
  };
  for (const auto& c : cases) {
    // The operation is part of the trace because rows share their arguments: "-k a.sds" stands in
    // the table for both `l` and `u`.
    SCOPED_TRACE(std::string(1, c.operation) + " " +
                 ::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    std::vector<char*> args = ArgumentList(c.args);
    CommandLineOptions options;
    RecordingReporter reporter;
    EXPECT_EQ(ParseOptions(c.operation, args.data(), &options, reporter).ok(), c.ok);
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(reporter.outcome(), c.ok ? kDone : kStopped);
    // The flag is set for each `e` row, also the refused ones: the clash with -r or -s stops the
    // run but does not take -k back. For the other operations the option is unknown and the flag
    // stays false.
    EXPECT_EQ(options.extract.keepNames, c.operation == 'e');
  }
}

// Each option reaches the options value of every operation it acts in,
// and the input (both inputs of `d`) reaches the value of the operation.
TEST(OptionsTest, OptionsReachTheValueOfEachOperationTheyActIn) {
  // `check` looks only at the value of the row's own operation, unlike ExpectSameOptions. An
  // option that gains an effect in another operation should be added to that operation's row.
  const struct {
    char operation;
    std::vector<const char*> args;
    std::function<void(const CommandLineOptions&)> check;
  } cases[] = {
      {'l',
       {"-r", "-q", "-j", "-fi", "Sound", "-p", "a*", "a.sds"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(Text(o.list.input), "a.sds");
         EXPECT_TRUE(o.list.raw);
         EXPECT_TRUE(o.list.quiet);
         EXPECT_TRUE(o.list.jsonLines);
         // Both a type that passes and one that does not are tested, since a filter that never
         // arrived would still accept Sound, as the default accepts all types.
         EXPECT_TRUE(o.list.selection.types.TypeAccepted(kSoundType));
         EXPECT_FALSE(o.list.selection.types.TypeAccepted(kTextureType));
         EXPECT_TRUE(o.list.selection.names.MatchesAny("ab"));
         EXPECT_FALSE(o.list.selection.names.MatchesAny("b"));
       }},
      {'e',
       {"-r", "-fe", "Sound", "-p", "a*", "-s", "-n", "-m", "m.xml", "-o", "out", "a.sds"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(Text(o.extract.input), "a.sds");
         EXPECT_EQ(Text(o.extract.output), "out");
         EXPECT_TRUE(o.extract.raw);
         // The opposite of the `l` row: excluding Sound must leave Texture accepted.
         EXPECT_FALSE(o.extract.selection.types.TypeAccepted(kSoundType));
         EXPECT_TRUE(o.extract.selection.types.TypeAccepted(kTextureType));
         EXPECT_TRUE(o.extract.selection.names.MatchesAny("ab"));
         EXPECT_FALSE(o.extract.split);
         EXPECT_FALSE(o.extract.writeStreamMap);
         EXPECT_EQ(Text(o.extract.streamMapName), "m.xml");
       }},
      {'e', {"-k", "a.sds"}, [](const CommandLineOptions& o) { EXPECT_TRUE(o.extract.keepNames); }},
      {'c',
       {"-s", "-z", "3", "-c", "0.5", "-u", "old.sds", "-o", "new.sds", "in.dump"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(Text(o.create.input), "in.dump");
         EXPECT_EQ(Text(o.create.output), "new.sds");
         EXPECT_FALSE(o.create.split);
         // -c comes after -z in this row, so a -c that replaced the whole coding instead of its
         // ratio would lose the codec and the level and fail here.
         EXPECT_EQ(o.create.coding.codec, ChunkCodec::kLibdeflate);
         EXPECT_EQ(o.create.coding.level, 3);
         EXPECT_EQ(o.create.coding.largestKeptRatio, 0.5f);
         EXPECT_EQ(Text(o.create.earlierArchive), "old.sds");
       }},
      {'u',
       {"-r", "-z", "6", "-c", "0.5", "-o", "out.sds", "-w", "#1", "f", "-d", "x", "a.sds"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(Text(o.update.input), "a.sds");
         EXPECT_EQ(Text(o.update.output), "out.sds");
         EXPECT_TRUE(o.update.raw);
         EXPECT_EQ(o.update.coding.codec, ChunkCodec::kLibdeflate);
         EXPECT_EQ(o.update.coding.level, 6);
         EXPECT_EQ(o.update.coding.largestKeptRatio, 0.5f);
         // An ASSERT and not an EXPECT, because the next lines index the edits and would read past
         // the end of a shorter vector. It leaves only this lambda; the loop goes on with the next
         // row.
         ASSERT_EQ(o.update.edits.size(), 2u);
         // The edits keep the order of the command line. -w takes two arguments, "#1" and "f", and
         // -d takes one, "x", which leaves "a.sds" as the input.
         EXPECT_EQ(o.update.edits[0].kind, ResourceEdit::Kind::kWrite);
         EXPECT_EQ(o.update.edits[1].kind, ResourceEdit::Kind::kDelete);
       }},
      {'t',
       {"-r", "-q", "a.sds"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(Text(o.test.input), "a.sds");
         EXPECT_TRUE(o.test.raw);
         EXPECT_TRUE(o.test.quiet);
       }},
      {'d',
       {"-r", "-j", "-p", "a*", "a.sds", "b.sds"},
       [](const CommandLineOptions& o) {
         // `d` is the operation that reads two inputs: the first argument that is no option is the
         // left side, and the one after it the right.
         EXPECT_EQ(Text(o.diff.input), "a.sds");
         EXPECT_EQ(Text(o.diff.secondInput), "b.sds");
         EXPECT_TRUE(o.diff.raw);
         EXPECT_TRUE(o.diff.jsonLines);
         EXPECT_TRUE(o.diff.names.MatchesAny("ab"));
         EXPECT_FALSE(o.diff.names.MatchesAny("b"));
       }},
      {'v',
       {"-fi", "Texture", "-p", "a*", "-t", "8080", "-b", "a.sds"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(Text(o.view.input), "a.sds");
         EXPECT_TRUE(o.view.selection.types.TypeAccepted(kTextureType));
         EXPECT_FALSE(o.view.selection.types.TypeAccepted(kSoundType));
         EXPECT_TRUE(o.view.selection.names.MatchesAny("ab"));
         EXPECT_EQ(o.view.port, 8080);
         // -b clears a flag that has to be on by default for the browser to open, hence the
         // expectation of false.
         EXPECT_FALSE(o.view.openBrowser);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.operation) + " " +
                 ::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    std::vector<char*> args = ArgumentList(c.args);
    CommandLineOptions options;
    RecordingReporter reporter;
    EXPECT_TRUE(ParseOptions(c.operation, args.data(), &options, reporter).ok());
    EXPECT_EQ(reporter.text(), "");
    c.check(options);
  }
}

// Covers each listed option both as the only argument and behind another one, so that the end of
// the list is met at the first and at a later position.
TEST(OptionsTest, OptionWithoutItsValueStopsAtTheEndOfTheList) {
  // An argument beyond the terminator shows any read past the list.
  for (const char* option : {"-c", "-f", "-fi", "-m", "-o", "-z"}) {
    for (bool afterAnother : {false, true}) {
      SCOPED_TRACE(std::string(option) + (afterAnother ? " after -r" : ""));
      std::vector<char*> args = ArgumentList(afterAnother ? std::vector<const char*>{"-r", option}
                                                          : std::vector<const char*>{option});
      // The list is now the option, a null pointer and "beyond". A parser that took the null
      // pointer for a value, or stepped over it, would go on to "beyond" and not give the expected
      // message.
      args.push_back(const_cast<char*>("beyond"));
      CommandLineOptions options;
      RecordingReporter reporter;
      EXPECT_FALSE(ParseOptions('e', args.data(), &options, reporter).ok());
      // Only the second character is named, so -fi is reported as -f.
      EXPECT_EQ(reporter.text(), std::string("Option -") + option[1] + " needs a value!\n");
      EXPECT_EQ(reporter.outcome(), kStopped);
      CommandLineOptions expected;
      // The -r in front was already stored when the next option failed, and it is in `list.raw`
      // although the operation is `e`.
      expected.list.raw = afterAnother;
      ExpectSameOptions(options, expected);
    }
  }
}

TEST(OptionsTest, RunOperationOutputAndOutcome) {
  // A std::string, so that the rows can join it to literals with +; two character arrays cannot be
  // added.
  const std::string banner = kBanner;
  // What a run prints if its input cannot be opened. The rows that expect it need a working
  // directory without a missing.sds, since they go through the real file system.
  const std::string unopened =
      "Unable open sds \"missing.sds\"!\nCheck that file exists and that it is a valid sds!\n";
  // `argv` starts with the program's name, as in main. Fewer than three entries bring the usage
  // text, apart from the two questions. From three on, the first letter of the second entry
  // selects the operation: "xl" is the unknown `x`, "list" is `l`, and "--help" followed by a file
  // is the unknown operation `-`.
  const struct {
    std::vector<const char*> argv;
    std::string output;
    Outcome outcome;
  } cases[] = {
      // Without an operation nothing runs.
      {{"morvane"}, banner + kUsage, kStopped},
      // The two questions, asked alone, are answered and stop nothing.
      {{"morvane", "--help"}, banner + kUsage, kDone},
      {{"morvane", "-h"}, banner + kUsage, kDone},
      {{"morvane", "--version"}, "Morvane v1.0.1\n", kDone},
      // Asked with more, or spelled otherwise, they are operations.
      {{"morvane", "--help", "a.sds"}, banner + "Unknown operation -", kStopped},
      {{"morvane", "--version", "-q", "a.sds"}, banner + "Unknown operation -", kStopped},
      {{"morvane", "-v"}, banner + kUsage, kStopped},
      {{"morvane", "--HELP"}, banner + kUsage, kStopped},
      {{"morvane", "help"}, banner + kUsage, kStopped},
      {{"morvane", "l"}, banner + kUsage, kStopped},
      {{"morvane", "list"}, banner + kUsage, kStopped},
      // Options are not parsed for an unknown operation.
      {{"morvane", "x", "a.sds"}, banner + "Unknown operation x", kStopped},
      {{"morvane", "c", "-w", "a", "b", "-o", "x.sds", "m.xml"},
       banner + "Unknown option w!",
       kStopped},
      {{"morvane", "e", "-a", "XML", "a", "b", "x.sds"}, banner + "Unknown option a!", kStopped},
      {{"morvane", "l", "-g", "a", "1", "2", "3", "4", "x.sds"},
       banner + "Unknown option g!",
       kStopped},
      // -t and -b belong to v alone; v takes nothing after its input and
      // a port only as a whole number of 1 to 65535.
      {{"morvane", "l", "-b", "missing.sds"}, banner + "Unknown option b!", kStopped},
      {{"morvane", "e", "-t", "8080", "missing.sds"}, banner + "Unknown option t!", kStopped},
      {{"morvane", "v", "-b", "missing.sds", "-t", "80"},
       banner + "Unexpected argument \"-t\" after the input!\n",
       kStopped},
      {{"morvane", "v", "-t", "0", "missing.sds"},
       banner + "Invalid port 0! Give a port from 1 to 65535.\n",
       kStopped},
      {{"morvane", "v", "-t", "65536", "missing.sds"},
       banner + "Invalid port 65536! Give a port from 1 to 65535.\n",
       kStopped},
      {{"morvane", "v", "-t", "80x", "missing.sds"},
       banner + "Invalid port 80x! Give a port from 1 to 65535.\n",
       kStopped},
      {{"morvane", "v", "-t", "-1", "missing.sds"},
       banner + "Invalid port -1! Give a port from 1 to 65535.\n",
       kStopped},
      {{"morvane", "v", "-b", "-t", "8080", "missing.sds"}, banner + unopened, kStopped},
      {{"morvane", "xl", "-q", "a.sds"}, banner + "Unknown operation x", kStopped},
      {{"morvane", "L", "a.sds"}, banner + "Unknown operation L", kStopped},
      {{"morvane", "", "a.sds"}, banner + std::string("Unknown operation \0", 19), kStopped},
      // Only the first letter selects the operation; a parse failure runs nothing.
      {{"morvane", "l", "-x", "missing.sds"}, banner + "Unknown option x!", kStopped},
      // What the option reading told keeps its zero bytes behind the banner.
      {{"morvane", "l", "-", "missing.sds"},
       banner + std::string("Unknown option \0!", 17),
       kStopped},
      // JSON lines keep standard output for their data: the messages go apart.
      {{"morvane", "d", "-j", "missing.sds", "b.sds"}, "", kStopped},
      {{"morvane", "list", "-x", "missing.sds"}, banner + "Unknown option x!", kStopped},
      {{"morvane", "l", "-q", "missing.sds"}, banner + unopened, kStopped},
      // t opens its one input as l does, refuses what follows it and takes
      // none of the options of other operations.
      {{"morvane", "t", "-q", "missing.sds"}, banner + unopened, kStopped},
      {{"morvane", "test", "missing.sds", "more"},
       banner + "Unexpected argument \"more\" after the input!\n",
       kStopped},
      {{"morvane", "t", "-u", "a.sds", "b.sds"}, banner + "Unknown option u!", kStopped},
      {{"morvane", "extract", "-fx", "Nothing"},
       banner + "Unknown resource type Nothing!\n",
       kStopped},
      {{"morvane", "create", "-o"}, banner + "Option -o needs a value!\n", kStopped},
      {{"morvane", "e", "-k", "-s", "missing.sds"},
       banner + "Option -k cannot be combined with -s!\n",
       kStopped},
      // The filter that does nothing is left out; the run then has no input.
      {{"morvane", "l", "-fx", "Sound", "-l"},
       banner + "Unexpected option argument x!\nNo sds file specified!",
       kStopped},
  };
  for (const auto& c : cases) {
    // The row with only the program's name has no second entry, so reading argv[1] there would run
    // past the vector.
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(no operation)");
    std::vector<char*> argv = ArgumentList(c.argv);
    RecordingReporter reporter;
    // The count comes from the row and leaves out the closing null pointer, as argc does; `argv`
    // itself is one entry longer.
    Outcome outcome =
        RunOperation(static_cast<int>(c.argv.size()), argv.data(), SystemFileSystem(), reporter);
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(outcome, c.outcome);
    // The returned outcome and the one the reporter gathered must agree. In the last row the
    // ignored filter alone would be kLeftOut, but the missing input raises the run to kStopped.
    EXPECT_EQ(reporter.outcome(), c.outcome);
  }
}

// The entry point prints on standard output and exits with the outcome.
TEST(OptionsTest, RunMorvaneExitsWithTheOutcome) {
  // These rows also stand in the table of RunOperation, so the exit status can be read against the
  // outcome there: kDone exits with 0 and kStopped with 2.
  const struct {
    std::vector<const char*> argv;
    std::string output;
    int exitStatus;
  } cases[] = {
      {{"morvane"}, std::string(kBanner) + kUsage, 2},
      {{"morvane", "--help"}, std::string(kBanner) + kUsage, 0},
      {{"morvane", "--version"}, "Morvane v1.0.1\n", 0},
      {{"morvane", "l", "-fx", "Sound", "-l"},
       std::string(kBanner) + "Unexpected option argument x!\nNo sds file specified!",
       2},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv = ArgumentList(c.argv);
    // The capture has to begin before the run, and it ends before an expectation can fail, so that
    // a failure message goes to the real output and is not swallowed.
    CaptureStdout();
    int exitStatus = RunMorvane(static_cast<int>(c.argv.size()), argv.data(), SystemFileSystem());
    EXPECT_EQ(FinishCapture(), c.output);
    EXPECT_EQ(exitStatus, c.exitStatus);
  }
}

}  // namespace
}  // namespace morvane
