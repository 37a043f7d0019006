/*
 * Prints the banner and usage texts and turns the arguments behind the operation into Settings.
 * ParseOptions walks the list once: edit options go to TakeEdit, other options fetch at most one
 * value and are applied in a switch, and the first argument without a dash becomes the input and
 * ends the walk. What some letters mean depends on `creating` and `updating`, so the caller must
 * set these before parsing. Options read before a failure stay applied, and each false from
 * ParseOptions follows a message sent through Stopped.
 */
#include "cli/options.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "format/resource_types.h"

namespace morvane {

namespace {

constexpr char kBannerLine[] = "Morvane v1.0.1\n";
constexpr char kUsageLine[] = "Usage: morvane <operation> [options] <input>\n\n";
constexpr char kUsageBody[] =
    "Operations:\nl - List content of given sds file\ne - Extract content of given sds "
    "file\nc - Create sds file\n"
    "u - Update sds file: replace, add and remove resources\n"
    "\nOptions:\n\nGeneral:\n-r - Enable raw processing for all resource types\n\nFilter:\n"
    "-f<i|e> <restype> - Set resource type inclusion/exclusion filter\n\nListing:\n"
    "-q - Set quiet mode\n\nExtraction:\n-s - Disable type based stream splitting\n\n"
    "Creation:\n-c <ratio> - Specify maximum compressed/uncompressed ratio to still trigger "
    "chunk compression\n"
    "-z <level> - Compress chunks with libdeflate at level 1 to 12 (faster, not byte-identical)\n"
    "-u <sds file> - Copy the unchanged chunks of an earlier sds file\n"
    "\nUpdate:\n-w <name|#N> <file> - Replace content of resource\n"
    "-a <restype> <name> <file> - Add resource\n-d <name|#N> - Remove resource\n"
    "\nOutput:\n-o <path/file> - Specify output path/file\n"
    "-n - Disable creation of stream map file\n-m <file> - Specifiy name of stream map file\n";

}  // namespace

// kBannerLine ends its own line, and the newline added here leaves a blank line below it.
// `--version` prints the constant without that blank line.
void PrintBanner(Reporter& reporter) { reporter.Say("%s\n", kBannerLine); }

void PrintUsage(Reporter& reporter) {
  // Sending the first line through Stopped is what marks the run as stopped. `--help` prints the
  // same two texts with Say alone and so leaves the outcome as it was.
  reporter.Stopped("%s", kUsageLine);
  reporter.Say("%s", kUsageBody);
}

bool AnswerQuestion(int argc, char** argv, Reporter& reporter) {
  // Two means the program name and one argument. `--help a.sds` has three and is left to be read
  // as an operation.
  if (argc != 2) return false;
  const std::string question = argv[1];
  if (question == "--version") {
    reporter.Say("%s", kBannerLine);
    return true;
  }
  if (question == "--help" || question == "-h") {
    PrintBanner(reporter);
    reporter.Say("%s%s", kUsageLine, kUsageBody);
    return true;
  }
  return false;
}

namespace {

// Outside creation `u` counts as taking no value, so ParseOptions reports it as unknown even when
// it ends the list, instead of asking for a value.
bool TakesValue(const Settings& settings, char letter) {
  return letter == 'c' || letter == 'f' || letter == 'm' || letter == 'o' || letter == 'z' ||
         (settings.creating && letter == 'u');
}

// A level of -z: the whole value a number from 1 to 12.
bool ParseDeflateLevel(const char* value, int* level) {
  // strtol would skip leading blanks and accept a sign, so " 9" and "-9" are refused here, as is
  // the empty text.
  if (value[0] < '0' || value[0] > '9') return false;
  char* end = nullptr;
  long number = strtol(value, &end, 10);
  // Text left over refuses "9x". A number too large for long comes back as the largest long and
  // fails the upper bound. "09" is read in base 10 and passes as 9. A refused value leaves *level
  // untouched.
  if (*end != '\0' || number < kMinDeflateLevel || number > kMaxDeflateLevel) return false;
  *level = static_cast<int>(number);
  return true;
}

// A filter option: the type name is looked up before the third character
// of the option is examined.
bool ApplyFilter(const char* option, const char* typeName, Settings* settings, Reporter& reporter) {
  uint32_t index = LookupType(typeName);
  if (index == kNoType) {
    reporter.Stopped("Unknown resource type %s!\n", typeName);
    return false;
  }
  // For a bare `-f` this reads the closing zero of the text, which is neither mode and ends in the
  // message below.
  char mode = option[2];
  if (mode == 'i') {
    settings->activeFilter.IncludeType(index);
  } else if (mode == 'e') {
    settings->activeFilter.ExcludeType(index);
  } else {
    // The run goes on without the filter it was asked for.
    reporter.LeftOut("Unexpected option argument %c!\n", mode);
  }
  return true;
}

// The values an edit option of `u` takes: -w name file, -a type name
// file, -d name.
int EditValues(char letter) { return letter == 'w' ? 2 : letter == 'a' ? 3 : 1; }

bool IsEditOption(const Settings& settings, char letter) {
  return settings.updating && (letter == 'w' || letter == 'a' || letter == 'd');
}

// Takes the values of an edit option behind `argument`; false after the
// message when one is missing.
bool TakeEdit(char letter, char*** argument, Settings* settings, Reporter& reporter) {
  const char* values[3] = {nullptr, nullptr, nullptr};
  int count = EditValues(letter);
  for (int i = 0; i < count; ++i) {
    // Looks one place ahead and advances after a value was found, so the walk cannot pass the
    // null. After `-a XML n f` the pointer rests on f, and the loop in ParseOptions steps on from
    // there.
    values[i] = (*argument)[1];
    if (values[i] == nullptr) {
      reporter.Stopped("Option -%c needs a value!\n", letter);
      return false;
    }
    ++*argument;
  }
  ResourceEdit edit;
  if (letter == 'w') {
    edit.kind = ResourceEdit::Kind::kWrite;
    edit.name = values[0];
    edit.file = values[1];
  } else if (letter == 'a') {
    edit.kind = ResourceEdit::Kind::kAdd;
    edit.type = values[0];
    edit.name = values[1];
    edit.file = values[2];
  } else {
    edit.kind = ResourceEdit::Kind::kDelete;
    edit.name = values[0];
  }
  // Edits pile up in the order given, while a repeated `-o` or `-c` replaces the earlier value.
  settings->edits.push_back(edit);
  return true;
}

}  // namespace

bool ParseOptions(char** arguments, Settings* settings, Reporter& reporter) {
  for (char** argument = arguments; *argument != nullptr; ++argument) {
    const char* text = *argument;
    // An empty argument has no dash either and is taken as the input path.
    if (text[0] != '-') {
      settings->inputPath = text;
      return true;
    }
    char letter = text[1];
    // Must come before the single value is fetched, as an edit option takes one to three. Outside
    // an update w, a and d fall through to the unknown option message.
    if (IsEditOption(*settings, letter)) {
      if (!TakeEdit(letter, &argument, settings, reporter)) return false;
      continue;
    }
    // Set for each letter TakesValue accepts, which is why the cases below use it without a check.
    // A letter added there and here has to be added to both.
    const char* value = nullptr;
    if (TakesValue(*settings, letter)) {
      value = argument[1];
      if (value == nullptr) {
        reporter.Stopped("Option -%c needs a value!\n", letter);
        return false;
      }
      ++argument;
    }
    switch (letter) {
      case 'c':
        // atof reports no error: "abc" gives 0 and "0.25x" gives 0.25.
        settings->maxCompressionRatio = static_cast<float>(atof(value));
        break;
      case 'f':
        if (!ApplyFilter(text, value, settings, reporter)) return false;
        break;
      case 'l':
      case 'q':  // the letter the usage text names
        settings->quietMode = true;
        break;
      case 'm':
        settings->streamMapName = value;
        break;
      case 'n':
        settings->writeStreamMap = false;
        break;
      case 'o':
        settings->outputPath = value;
        break;
      case 'r':
        settings->rawProcessing = true;
        break;
      case 's':
        settings->splitStreams = false;
        break;
      case 'u':
        if (!settings->creating) {
          reporter.Stopped("Unknown option %c!", letter);
          return false;
        }
        settings->earlierArchive = value;
        break;
      case 'z':
        if (!ParseDeflateLevel(value, &settings->deflateLevel)) {
          reporter.Stopped("Invalid compression level %s! Give a level from 1 to 12.\n", value);
          return false;
        }
        break;
      default:
        reporter.Stopped("Unknown option %c!", letter);
        return false;
    }
  }
  // The list ended without an input. That is no failure here: inputPath keeps the value it had.
  return true;
}

}  // namespace morvane
