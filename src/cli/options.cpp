#include "cli/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/operations.h"
#include "format/memory_figure.h"
#include "format/resource_types.h"

namespace morvane {

namespace {

constexpr char kBannerLine[] = "Morvane v1.0.1\n";
constexpr char kUsageLine[] = "Usage: morvane <operation> [options] <input>\n\n";

// Reads the values of one option into the options values of the
// operations it acts in; false after a message that stops the run.
// `option` is the whole argument (-f reads its third character), `values`
// the arguments behind it, as many as its row says.
using OptionReader = bool (*)(const char* option, char** values, CommandLineOptions* options,
                              Reporter& reporter);

struct OptionRow {
  char letter;
  int values;  // arguments the option takes behind it
  // Letters of the operations that accept it; nullptr: all of them. Those
  // it acts in are the ones whose values its reader sets.
  const char* operations;
  const char* section;    // the heading it is listed under in the usage text
  const char* usageLine;  // nullptr: not listed (-l, the old name of -q)
  OptionReader read;
};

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
bool ReadFilter(const char* option, char** values, CommandLineOptions* options,
                Reporter& reporter) {
  uint32_t index = LookupType(values[0]);
  if (index == kNoType) {
    reporter.Stopped("Unknown resource type %s!\n", values[0]);
    return false;
  }
  char mode = option[2];
  if (mode == 'i' || mode == 'e') {
    for (TypeFilter* filter : {&options->list.selection.types, &options->extract.selection.types,
                               &options->view.selection.types}) {
      if (mode == 'i') {
        filter->IncludeType(index);
      } else {
        filter->ExcludeType(index);
      }
    }
  } else {
    // The run goes on without the filter it was asked for.
    reporter.LeftOut("Unexpected option argument %c!\n", mode);
  }
  return true;
}

bool ReadRatio(const char*, char** values, CommandLineOptions* options, Reporter&) {
  float ratio = static_cast<float>(atof(values[0]));
  options->create.coding.largestKeptRatio = ratio;
  options->update.coding.largestKeptRatio = ratio;
  return true;
}

bool ReadLevel(const char*, char** values, CommandLineOptions* options, Reporter& reporter) {
  int level = 0;
  if (ParseDeflateLevel(values[0], &level)) {
    for (ChunkCoding* coding : {&options->create.coding, &options->update.coding}) {
      coding->codec = ChunkCodec::kLibdeflate;
      coding->level = level;
    }
    return true;
  }
  reporter.Stopped("Invalid compression level %s! Give a level from 1 to 12.\n", values[0]);
  return false;
}

bool ReadQuiet(const char*, char**, CommandLineOptions* options, Reporter&) {
  options->list.quiet = true;
  options->test.quiet = true;
  return true;
}

bool ReadRaw(const char*, char**, CommandLineOptions* options, Reporter&) {
  options->list.raw = true;
  options->extract.raw = true;
  options->update.raw = true;
  options->test.raw = true;
  options->diff.raw = true;
  return true;
}

bool ReadNoSplit(const char*, char**, CommandLineOptions* options, Reporter&) {
  options->extract.split = false;
  options->create.split = false;
  return true;
}

bool ReadKeepNames(const char*, char**, CommandLineOptions* options, Reporter&) {
  options->extract.keepNames = true;
  return true;
}

bool ReadNoMap(const char*, char**, CommandLineOptions* options, Reporter&) {
  options->extract.writeStreamMap = false;
  return true;
}

bool ReadMapName(const char*, char** values, CommandLineOptions* options, Reporter&) {
  options->extract.streamMapName = values[0];
  return true;
}

bool ReadOutput(const char*, char** values, CommandLineOptions* options, Reporter&) {
  options->extract.output = values[0];
  options->create.output = values[0];
  options->update.output = values[0];
  return true;
}

bool ReadEarlierArchive(const char*, char** values, CommandLineOptions* options, Reporter&) {
  options->create.earlierArchive = values[0];
  return true;
}

// A port of -t: the whole value a number from 1 to 65535.
bool ReadPort(const char*, char** values, CommandLineOptions* options, Reporter& reporter) {
  const char* value = values[0];
  char* end = nullptr;
  long number = value[0] >= '0' && value[0] <= '9' ? strtol(value, &end, 10) : 0;
  if (end == nullptr || *end != '\0' || number < 1 || number > 65535) {
    reporter.Stopped("Invalid port %s! Give a port from 1 to 65535.\n", value);
    return false;
  }
  options->view.port = static_cast<int>(number);
  return true;
}

bool ReadNoBrowser(const char*, char**, CommandLineOptions* options, Reporter&) {
  options->view.openBrowser = false;
  return true;
}

bool ReadWrite(const char*, char** values, CommandLineOptions* options, Reporter&) {
  ResourceEdit edit;
  edit.kind = ResourceEdit::Kind::kWrite;
  edit.name = values[0];
  edit.file = values[1];
  options->update.edits.push_back(edit);
  return true;
}

bool ReadAdd(const char*, char** values, CommandLineOptions* options, Reporter&) {
  ResourceEdit edit;
  edit.kind = ResourceEdit::Kind::kAdd;
  edit.type = values[0];
  edit.name = values[1];
  edit.file = values[2];
  options->update.edits.push_back(edit);
  return true;
}

bool ReadDelete(const char*, char** values, CommandLineOptions* options, Reporter&) {
  ResourceEdit edit;
  edit.kind = ResourceEdit::Kind::kDelete;
  edit.name = values[0];
  options->update.edits.push_back(edit);
  return true;
}

// -g: the four figures are checked as creation checks those of a stream
// map record, so that a figure one of them takes the other takes too.
bool ReadFigures(const char*, char** values, CommandLineOptions* options, Reporter& reporter) {
  ResourceEdit edit;
  edit.kind = ResourceEdit::Kind::kFigures;
  edit.name = values[0];
  for (size_t i = 0; i < edit.memory.size(); ++i) {
    Result<uint32_t> parsed = ParseMemoryFigure(values[1 + i]);
    if (!parsed.ok()) {
      reporter.Stopped(
          "Invalid memory figure \"%s\" for resource \"%s\"! Give a decimal from 0 to "
          "4294967295.\n",
          values[1 + i], edit.name);
      return false;
    }
    edit.memory[i] = parsed.value();
  }
  options->update.edits.push_back(edit);
  return true;
}

bool ReadJsonLines(const char*, char**, CommandLineOptions* options, Reporter&) {
  options->list.jsonLines = true;
  options->diff.jsonLines = true;
  return true;
}

bool ReadPattern(const char*, char** values, CommandLineOptions* options, Reporter&) {
  for (NamePatterns* names : {&options->list.selection.names, &options->extract.selection.names,
                              &options->diff.names, &options->view.selection.names}) {
    names->Add(values[0]);
  }
  return true;
}

// Every option, in the order of the usage text. The options every
// operation has always taken accept every operation, those that do nothing
// in it included (`l -o x`); each later one names the operations it acts in.
const OptionRow kOptions[] = {
    {'r', 0, nullptr, "General", "-r - Enable raw processing for all resource types\n", ReadRaw},
    {'f', 1, nullptr, "Filter",
     "-f<i|e> <restype> - Set resource type inclusion/exclusion filter\n", ReadFilter},
    {'p', 1, "ledv", "Filter",
     "-p <pattern> - Only resources whose name matches the pattern (*, **, ?)\n", ReadPattern},
    {'q', 0, nullptr, "Listing", "-q - Set quiet mode\n", ReadQuiet},
    {'l', 0, nullptr, "Listing", nullptr, ReadQuiet},
    {'j', 0, "ld", "Listing",
     "-j - One JSON object per line: per resource (l), per difference (d)\n", ReadJsonLines},
    {'s', 0, nullptr, "Extraction", "-s - Disable type based stream splitting\n", ReadNoSplit},
    {'k', 0, "e", "Extraction",
     "-k - Keep names: script files and named resources as paths in the output folder\n",
     ReadKeepNames},
    {'c', 1, nullptr, "Creation",
     "-c <ratio> - Specify maximum compressed/uncompressed ratio to still trigger chunk "
     "compression\n",
     ReadRatio},
    {'z', 1, nullptr, "Creation",
     "-z <level> - Compress chunks with libdeflate at level 1 to 12 (faster, not "
     "byte-identical)\n",
     ReadLevel},
    {'u', 1, "c", "Creation", "-u <sds file> - Copy the unchanged chunks of an earlier sds file\n",
     ReadEarlierArchive},
    {'w', 2, "u", "Update", "-w <name|#N> <file> - Replace content of resource\n", ReadWrite},
    {'a', 3, "u", "Update", "-a <restype> <name> <file> - Add resource\n", ReadAdd},
    {'d', 1, "u", "Update", "-d <name|#N> - Remove resource\n", ReadDelete},
    {'g', 5, "u", "Update",
     "-g <name|#N> <SlotRam> <SlotVram> <OtherRam> <OtherVram> - Set memory figures of "
     "resource\n",
     ReadFigures},
    {'t', 1, "v", "View",
     "-t <port> - Serve the page on this port of 127.0.0.1 (default: a free one)\n", ReadPort},
    {'b', 0, "v", "View", "-b - Open no browser, only print the address\n", ReadNoBrowser},
    {'o', 1, nullptr, "Output", "-o <path/file> - Specify output path/file\n", ReadOutput},
    {'n', 0, nullptr, "Output", "-n - Disable creation of stream map file\n", ReadNoMap},
    {'m', 1, nullptr, "Output", "-m <file> - Specifiy name of stream map file\n", ReadMapName},
};

// Options that contradict each other, whatever their order: -k names the
// files of a typed extraction, which -s (one dump) and -r (every resource
// as raw data) do not write.
struct Contradiction {
  bool (*given)(const CommandLineOptions& options);
  const char* message;
};

const Contradiction kContradictions[] = {
    {[](const CommandLineOptions& o) { return o.extract.keepNames && o.extract.raw; },
     "Option -k cannot be combined with -r!\n"},
    {[](const CommandLineOptions& o) { return o.extract.keepNames && !o.extract.split; },
     "Option -k cannot be combined with -s!\n"},
};

// False after the message of the first contradiction the options hold.
bool Consistent(const CommandLineOptions& options, Reporter& reporter) {
  for (const Contradiction& contradiction : kContradictions) {
    if (contradiction.given(options)) {
      reporter.Stopped("%s", contradiction.message);
      return false;
    }
  }
  return true;
}

bool AcceptedBy(const OptionRow& row, char operation) {
  return row.operations == nullptr || strchr(row.operations, operation) != nullptr;
}

// The row of `letter` that `operation` accepts; nullptr when it has none.
const OptionRow* FindOption(char letter, char operation) {
  if (letter == '\0') return nullptr;
  for (const OptionRow& row : kOptions) {
    if (row.letter == letter) return AcceptedBy(row, operation) ? &row : nullptr;
  }
  return nullptr;
}

std::string UsageBody() {
  std::string text = "Operations:\n";
  for (const Operation* operation = OperationsBegin(); operation != OperationsEnd(); ++operation) {
    text += operation->usageLine;
  }
  text += "\nOptions:\n";
  const char* section = nullptr;
  for (const OptionRow& row : kOptions) {
    if (row.usageLine == nullptr) continue;
    if (section == nullptr || strcmp(section, row.section) != 0) {
      section = row.section;
      text += std::string("\n") + section + ":\n";
    }
    text += row.usageLine;
  }
  return text;
}

// False after the message when `operation` refuses the arguments that
// follow its input and there are some.
bool AcceptsWhatFollows(char operation, char** following, Reporter& reporter) {
  const Operation* row = FindOperation(operation);
  if (*following == nullptr || row == nullptr || !row->refusesMoreArguments) return true;
  reporter.Stopped("Unexpected argument \"%s\" after the input!\n", *following);
  return false;
}

// The input, which every operation takes.
void SetInput(const char* input, CommandLineOptions* options) {
  options->list.input = input;
  options->extract.input = input;
  options->create.input = input;
  options->update.input = input;
  options->test.input = input;
  options->diff.input = input;
  options->view.input = input;
}

// Reads the options up to the input; false after a message that stops the
// run.
bool ReadArguments(char operation, char** arguments, CommandLineOptions* options,
                   Reporter& reporter) {
  for (char** argument = arguments; *argument != nullptr; ++argument) {
    const char* text = *argument;
    if (text[0] != '-') {
      SetInput(text, options);
      // The second input of a comparison is the next argument, whatever
      // it looks like, as an option's value is.
      const Operation* row = FindOperation(operation);
      if (row != nullptr && row->inputs == 2 && argument[1] != nullptr) {
        options->diff.secondInput = *++argument;
      }
      return AcceptsWhatFollows(operation, argument + 1, reporter);
    }
    const OptionRow* row = FindOption(text[1], operation);
    if (row == nullptr) {
      reporter.Stopped("Unknown option %c!", text[1]);
      return false;
    }
    // A value is the next argument, whatever it looks like.
    for (int i = 1; i <= row->values; ++i) {
      if (argument[i] == nullptr) {
        reporter.Stopped("Option -%c needs a value!\n", row->letter);
        return false;
      }
    }
    if (!row->read(text, argument + 1, options, reporter)) return false;
    argument += row->values;
  }
  return true;
}

}  // namespace

// kBannerLine ends its own line, and the newline added here leaves a blank line below it.
// `--version` prints the constant without that blank line.
void PrintBanner(Reporter& reporter) { reporter.Say("%s\n", kBannerLine); }

void PrintUsage(Reporter& reporter) {
  reporter.Stopped("%s", kUsageLine);
  reporter.Say("%s", UsageBody().c_str());
}

bool AnswerQuestion(int argc, char** argv, Reporter& reporter) {
  if (argc != 2) return false;
  const std::string question = argv[1];
  if (question == "--version") {
    reporter.Say("%s", kBannerLine);
    return true;
  }
  if (question == "--help" || question == "-h") {
    PrintBanner(reporter);
    reporter.Say("%s%s", kUsageLine, UsageBody().c_str());
    return true;
  }
  return false;
}

Status ParseOptions(char operation, char** arguments, CommandLineOptions* options,
                    Reporter& reporter) {
  if (ReadArguments(operation, arguments, options, reporter) && Consistent(*options, reporter)) {
    return Status::Ok();
  }
  return Status::Invalid("the options refuse the run");
}

}  // namespace morvane
