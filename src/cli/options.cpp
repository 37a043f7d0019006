#include "cli/options.h"

#include <cstdio>
#include <cstdlib>

#include "cli/resource_types.h"
#include "list/list_archive.h"
#include "transfer/build_archive.h"
#include "transfer/extract_archive.h"

namespace morvane {

void PrintBanner() { printf("Morvane v1.0.1\n\n"); }

void PrintUsage() {
  printf("Usage: morvane <operation> [options] <input>\n\n");
  printf(
      "Operations:\nl - List content of given sds file\ne - Extract content of given sds "
      "file\nc - Create sds file\n");
  printf(
      "\nOptions:\n\nGeneral:\n-r - Enable raw processing for all resource types\n\nFilter:\n"
      "-f<i|e> <restype> - Set resource type inclusion/exclusion filter\n\nListing:\n"
      "-q - Set quiet mode\n\nExtraction:\n-s - Disable type based stream splitting\n\n"
      "Creation:\n-c <ratio> - Specify maximum compressed/uncompressed ratio to still trigger "
      "chunk compression\n\nOutput:\n-o <path/file> - Specify output path/file\n"
      "-n - Disable creation of stream map file\n-m <file> - Specifiy name of stream map file\n");
}

namespace {

bool TakesValue(char letter) {
  return letter == 'c' || letter == 'f' || letter == 'm' || letter == 'o';
}

// A filter option: the type name is looked up before the third character
// of the option is examined.
bool ApplyFilter(const char* option, const char* typeName, Settings* settings) {
  uint32_t index = LookupType(typeName);
  if (index == kNoType) {
    printf("Unknown resource type %s!\n", typeName);
    return false;
  }
  char mode = option[2];
  if (mode == 'i') {
    settings->activeFilter.IncludeType(index);
  } else if (mode == 'e') {
    settings->activeFilter.ExcludeType(index);
  } else {
    printf("Unexpected option argument %c!\n", mode);
  }
  return true;
}

}  // namespace

bool ParseOptions(char** arguments, Settings* settings) {
  for (char** argument = arguments; *argument != nullptr; ++argument) {
    const char* text = *argument;
    if (text[0] != '-') {
      settings->inputPath = text;
      return true;
    }
    char letter = text[1];
    const char* value = nullptr;
    if (TakesValue(letter)) {
      value = argument[1];
      if (value == nullptr) {
        printf("Option -%c needs a value!\n", letter);
        return false;
      }
      ++argument;
    }
    switch (letter) {
      case 'c':
        settings->maxCompressionRatio = static_cast<float>(atof(value));
        break;
      case 'f':
        if (!ApplyFilter(text, value, settings)) return false;
        break;
      case 'l':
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
      default:
        printf("Unknown option %c!", letter);
        return false;
    }
  }
  return true;
}

int RunMorvane(int argc, char** argv) {
  PrintBanner();
  if (argc < 3) {
    PrintUsage();
    return 0;
  }
  char operation = argv[1][0];
  if (operation != 'c' && operation != 'e' && operation != 'l') {
    printf("Unknown operation %c", operation);
    return 0;
  }
  Settings settings;
  if (ParseOptions(argv + 2, &settings)) {
    if (operation == 'c') {
      BuildArchive(settings);
    } else if (operation == 'e') {
      ExtractArchive(settings);
    } else {
      ListArchive(settings);
    }
  }
  fflush(stdout);
  return 0;
}

}  // namespace morvane
