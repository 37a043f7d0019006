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

constexpr Outcome kDone = Outcome::kDone;
constexpr Outcome kLeftOut = Outcome::kLeftOut;
constexpr Outcome kStopped = Outcome::kStopped;

const char kBanner[] = "Morvane v1.0.1\n\n";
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

std::string FinishCapture() {
  fflush(stdout);
  return GetCapturedStdout();
}

uint32_t FloatBits(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// The arguments as the tool receives them: a list ended by a null pointer.
std::vector<char*> ArgumentList(const std::vector<const char*>& args) {
  std::vector<char*> list;
  for (const char* arg : args) list.push_back(const_cast<char*>(arg));
  list.push_back(nullptr);
  return list;
}

std::string Text(const char* text) { return text == nullptr ? "(unset)" : text; }

// The coding of -z `level`, the ratio left as it is by default.
ChunkCoding Libdeflate(int level) {
  ChunkCoding coding;
  coding.codec = ChunkCodec::kLibdeflate;
  coding.level = level;
  return coding;
}

void ExpectSameSettings(const Settings& actual, const Settings& expected) {
  EXPECT_EQ(Text(actual.inputPath), Text(expected.inputPath));
  EXPECT_EQ(Text(actual.outputPath), Text(expected.outputPath));
  EXPECT_EQ(Text(actual.streamMapName), Text(expected.streamMapName));
  EXPECT_EQ(actual.writeStreamMap, expected.writeStreamMap);
  EXPECT_EQ(actual.splitStreams, expected.splitStreams);
  EXPECT_EQ(actual.rawProcessing, expected.rawProcessing);
  EXPECT_EQ(actual.quietMode, expected.quietMode);
  EXPECT_EQ(actual.keepNames, expected.keepNames);
  EXPECT_EQ(FloatBits(actual.coding.largestKeptRatio), FloatBits(expected.coding.largestKeptRatio));
  EXPECT_EQ(actual.coding.codec, expected.coding.codec);
  EXPECT_EQ(actual.coding.level, expected.coding.level);
  EXPECT_EQ(Text(actual.earlierArchive), Text(expected.earlierArchive));
  for (uint32_t index = 0; index < kResourceTypeCount; ++index) {
    EXPECT_EQ(actual.activeFilter.TypeAccepted(index), expected.activeFilter.TypeAccepted(index))
        << ResourceTypeRegistry[index].name;
  }
}

TEST(OptionsTest, SettingsDefaults) {
  Settings settings;
  EXPECT_EQ(settings.inputPath, nullptr);
  EXPECT_EQ(settings.outputPath, nullptr);
  EXPECT_STREQ(settings.streamMapName, "Stream.xml");
  EXPECT_TRUE(settings.writeStreamMap);
  EXPECT_TRUE(settings.splitStreams);
  EXPECT_FALSE(settings.rawProcessing);
  EXPECT_FALSE(settings.quietMode);
  EXPECT_FALSE(settings.keepNames);
  EXPECT_EQ(FloatBits(settings.coding.largestKeptRatio), 0x3F6624DDu);
  EXPECT_EQ(settings.coding.codec, ChunkCodec::kZlib);
  EXPECT_EQ(settings.coding.level, 9);
  for (uint32_t index = 0; index < kResourceTypeCount; ++index) {
    EXPECT_TRUE(settings.activeFilter.TypeAccepted(index)) << ResourceTypeRegistry[index].name;
  }
}

TEST(OptionsTest, ParseOptionsTable) {
  const struct {
    std::vector<const char*> args;
    bool ok;
    std::string output;
    std::function<void(Settings*)> expect;  // applied to the defaults
  } cases[] = {
      {{}, true, "", [](Settings*) {}},
      {{"a.sds"}, true, "", [](Settings* s) { s->inputPath = "a.sds"; }},
      // The input ends parsing: nothing after it is looked at.
      {{"a.sds", "-fe", "Texture", "-q", "b.sds"},
       true,
       "",
       [](Settings* s) { s->inputPath = "a.sds"; }},
      {{"-l", "-n", "-s", "-r", "-m", "map.xml", "-o", "out", "a.sds"},
       true,
       "",
       [](Settings* s) {
         s->quietMode = true;
         s->writeStreamMap = false;
         s->splitStreams = false;
         s->rawProcessing = true;
         s->streamMapName = "map.xml";
         s->outputPath = "out";
         s->inputPath = "a.sds";
       }},
      // Only the second character names the option.
      {{"-rxyz", "-lq", "a.sds"},
       true,
       "",
       [](Settings* s) {
         s->rawProcessing = true;
         s->quietMode = true;
         s->inputPath = "a.sds";
       }},
      // A value is the next argument, whatever it looks like.
      {{"-o", "-n", "-m", "a.sds"},
       true,
       "",
       [](Settings* s) {
         s->outputPath = "-n";
         s->streamMapName = "a.sds";
       }},
      {{"-o", "first", "-o", "second"}, true, "", [](Settings* s) { s->outputPath = "second"; }},
      {{"-c", "abc"}, true, "", [](Settings* s) { s->coding.largestKeptRatio = 0.0f; }},
      {{"-c", "1.5"}, true, "", [](Settings* s) { s->coding.largestKeptRatio = 1.5f; }},
      {{"-c", " \t0.25x"}, true, "", [](Settings* s) { s->coding.largestKeptRatio = 0.25f; }},
      {{"-c", "0.5", "-c", "1e-1"},
       true,
       "",
       [](Settings* s) { s->coding.largestKeptRatio = 0.1f; }},
      {{"-cq", "1"}, true, "", [](Settings* s) { s->coding.largestKeptRatio = 1.0f; }},
      // -z takes a whole number from 1 to 12, and nothing else.
      {{"-z", "1"}, true, "", [](Settings* s) { s->coding = Libdeflate(1); }},
      {{"-z", "12", "a.sds"},
       true,
       "",
       [](Settings* s) {
         s->coding = Libdeflate(12);
         s->inputPath = "a.sds";
       }},
      {{"-zq", "09", "-z", "6"}, true, "", [](Settings* s) { s->coding = Libdeflate(6); }},
      {{"-z", "0"},
       false,
       "Invalid compression level 0! Give a level from 1 to 12.\n",
       [](Settings*) {}},
      {{"-z", "13"},
       false,
       "Invalid compression level 13! Give a level from 1 to 12.\n",
       [](Settings*) {}},
      {{"-z", "9x"},
       false,
       "Invalid compression level 9x! Give a level from 1 to 12.\n",
       [](Settings*) {}},
      {{"-z", "-9"},
       false,
       "Invalid compression level -9! Give a level from 1 to 12.\n",
       [](Settings*) {}},
      {{"-z", " 9"},
       false,
       "Invalid compression level  9! Give a level from 1 to 12.\n",
       [](Settings*) {}},
      {{"-z", ""},
       false,
       "Invalid compression level ! Give a level from 1 to 12.\n",
       [](Settings*) {}},
      {{"-z", "99999999999999999999"},
       false,
       "Invalid compression level 99999999999999999999! Give a level from 1 to 12.\n",
       [](Settings*) {}},
      // The usage text names quiet mode -q; -l stays as well.
      {{"-q", "a.sds"},
       true,
       "",
       [](Settings* s) {
         s->quietMode = true;
         s->inputPath = "a.sds";
       }},
      {{"-qz", "-l"}, true, "", [](Settings* s) { s->quietMode = true; }},
      {{"-x", "a.sds"}, false, "Unknown option x!", [](Settings*) {}},
      {{"-R"}, false, "Unknown option R!", [](Settings*) {}},
      {{"-r", "-", "a.sds"},
       false,
       std::string("Unknown option \0!", 17),
       [](Settings* s) { s->rawProcessing = true; }},
      {{"-fi", "Texture", "a.sds"},
       true,
       "",
       [](Settings* s) {
         s->activeFilter.IncludeType(kTextureType);
         s->inputPath = "a.sds";
       }},
      {{"-fi", "Texture", "-fe", "Sound"},
       true,
       "",
       [](Settings* s) { s->activeFilter.ExcludeType(kSoundType); }},
      {{"-fez", "Sound"}, true, "", [](Settings* s) { s->activeFilter.ExcludeType(kSoundType); }},
      // The name is looked up first; a bad mode letter then only warns.
      {{"-fx", "Texture", "a.sds"},
       true,
       "Unexpected option argument x!\n",
       [](Settings* s) { s->inputPath = "a.sds"; }},
      {{"-f", "Texture", "a.sds"},
       true,
       std::string("Unexpected option argument \0!\n", 30),
       [](Settings* s) { s->inputPath = "a.sds"; }},
      {{"-fx", "Nothing", "a.sds"}, false, "Unknown resource type Nothing!\n", [](Settings*) {}},
      {{"-fi", "texture", "a.sds"}, false, "Unknown resource type texture!\n", [](Settings*) {}},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const char* arg : c.args) trace += std::string(arg) + " ";
    SCOPED_TRACE(trace);
    std::vector<char*> args = ArgumentList(c.args);
    Settings settings;
    RecordingReporter reporter;
    bool ok = ParseOptions('l', args.data(), &settings, reporter).ok();
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(ok, c.ok);
    // A refused command line stops the run; a filter option that does
    // nothing leaves its filter out.
    EXPECT_EQ(reporter.outcome(), !c.ok ? kStopped : c.output.empty() ? kDone : kLeftOut);
    Settings expected;
    c.expect(&expected);
    ExpectSameSettings(settings, expected);
  }
}

// -u names the earlier archive of `c`; to every other operation it is
// unknown.
TEST(OptionsTest, EarlierArchiveBelongsToCreation) {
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
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    std::vector<char*> args = ArgumentList(c.args);
    Settings settings;
    RecordingReporter reporter;
    EXPECT_EQ(ParseOptions(c.operation, args.data(), &settings, reporter).ok(), c.ok);
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(Text(settings.earlierArchive), Text(c.earlier));
  }
}

// -j belongs to the listing, -p to the listing, extraction, the
// difference and the view; to every other operation they are unknown.
// Several -p add up.
TEST(OptionsTest, JsonLinesAndPatternsBelongToTheirOperations) {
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
    Settings settings;
    RecordingReporter reporter;
    EXPECT_EQ(ParseOptions(c.operation, args.data(), &settings, reporter).ok(), c.ok);
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(settings.jsonLines, c.jsonLines);
    if (c.matched != nullptr) {
      EXPECT_TRUE(settings.namePatterns.MatchesAny(c.matched));
      EXPECT_FALSE(settings.namePatterns.MatchesAny("b.tbl"));
    }
  }
}

// -k belongs to `e` alone, and is refused beside the options whose output
// has no file names to keep, in either order; what follows the input is
// not looked at.
TEST(OptionsTest, KeepNamesBelongsToExtractionWithoutRawOrDump) {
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
    SCOPED_TRACE(std::string(1, c.operation) + " " +
                 ::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    std::vector<char*> args = ArgumentList(c.args);
    Settings settings;
    RecordingReporter reporter;
    EXPECT_EQ(ParseOptions(c.operation, args.data(), &settings, reporter).ok(), c.ok);
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(reporter.outcome(), c.ok ? kDone : kStopped);
    EXPECT_EQ(settings.keepNames, c.operation == 'e');
  }
}

TEST(OptionsTest, OptionWithoutItsValueStopsAtTheEndOfTheList) {
  // An argument beyond the terminator shows any read past the list.
  for (const char* option : {"-c", "-f", "-fi", "-m", "-o", "-z"}) {
    for (bool afterAnother : {false, true}) {
      SCOPED_TRACE(std::string(option) + (afterAnother ? " after -r" : ""));
      std::vector<char*> args = ArgumentList(afterAnother ? std::vector<const char*>{"-r", option}
                                                          : std::vector<const char*>{option});
      args.push_back(const_cast<char*>("beyond"));
      Settings settings;
      RecordingReporter reporter;
      EXPECT_FALSE(ParseOptions('e', args.data(), &settings, reporter).ok());
      EXPECT_EQ(reporter.text(), std::string("Option -") + option[1] + " needs a value!\n");
      EXPECT_EQ(reporter.outcome(), kStopped);
      Settings expected;
      expected.rawProcessing = afterAnother;
      ExpectSameSettings(settings, expected);
    }
  }
}

TEST(OptionsTest, RunOperationOutputAndOutcome) {
  const std::string banner = kBanner;
  const std::string unopened =
      "Unable open sds \"missing.sds\"!\nCheck that file exists and that it is a valid sds!\n";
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
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(no operation)");
    std::vector<char*> argv = ArgumentList(c.argv);
    RecordingReporter reporter;
    Outcome outcome =
        RunOperation(static_cast<int>(c.argv.size()), argv.data(), SystemFileSystem(), reporter);
    EXPECT_EQ(reporter.text(), c.output);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(reporter.outcome(), c.outcome);
  }
}

// The entry point prints on standard output and exits with the outcome.
TEST(OptionsTest, RunMorvaneExitsWithTheOutcome) {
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
    CaptureStdout();
    int exitStatus = RunMorvane(static_cast<int>(c.argv.size()), argv.data(), SystemFileSystem());
    EXPECT_EQ(FinishCapture(), c.output);
    EXPECT_EQ(exitStatus, c.exitStatus);
  }
}

}  // namespace
}  // namespace morvane
