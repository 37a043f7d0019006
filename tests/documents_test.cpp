// The documents tell the truth: every `$ morvane` example in README.md and
// docs/*.md is run on the archive that ships in examples/ and prints what
// the document shows, every relative link leads to a file and a heading
// that are there, and that archive is still what `c` makes of examples/.
//
// A transcript is a fenced block with lines that begin with "$ ": each such
// line is a command, the lines up to the next one what it prints. The
// commands of one document run in order in one folder that holds the
// shipped archive as demo.sds, so a later block sees what an earlier one
// wrote. A block that cannot run there says so on the line before its
// fence: <!-- not run: why --> everywhere, <!-- not run on Windows: why -->
// in the Windows builds (CONTRIBUTING.md tells authors).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "support/expected_archive.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane_test {
namespace {

std::string SourcePath(const std::string& relative) {
  return std::string(MORVANE_TEST_SOURCE_DIR) + "/" + relative;
}

// README.md and every docs/*.md, as paths relative to the source folder.
std::vector<std::string> Documents() {
  std::vector<std::string> documents = {"README.md"};
  for (const std::string& name : ListFiles(SourcePath("docs"))) {
    bool inFolder = name.find_first_of("/\\") != std::string::npos;
    if (!inFolder && name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0) {
      documents.push_back("docs/" + name);
    }
  }
  return documents;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsFence(const std::string& line) { return StartsWith(line, "```") || StartsWith(line, "~~~"); }

struct Command {
  int line = 0;          // where it stands in its document, counted from 1
  std::string text;      // behind "$ "
  std::string expected;  // what the document shows it prints
};

// The commands of the transcripts of one document that run on this system.
std::vector<Command> Transcripts(const std::string& text) {
#ifdef _WIN32
  const bool onWindows = true;
#else
  const bool onWindows = false;
#endif
  std::vector<std::string> lines = Lines(text);
  std::vector<Command> commands;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsFence(lines[i])) continue;
    std::string before = i > 0 ? lines[i - 1] : "";
    bool skipped = StartsWith(before, "<!-- not run:") ||
                   (onWindows && StartsWith(before, "<!-- not run on Windows:"));
    size_t end = i + 1;
    while (end < lines.size() && !IsFence(lines[end])) ++end;
    for (size_t j = i + 1; j < end && !skipped; ++j) {
      if (StartsWith(lines[j], "$ ")) {
        commands.push_back({static_cast<int>(j + 1), lines[j].substr(2), ""});
      } else if (!commands.empty() && commands.back().line > static_cast<int>(i)) {
        commands.back().expected += lines[j] + "\n";
      }
    }
    i = end;
  }
  return commands;
}

// The words of a command line as a shell splits them: blanks separate,
// single and double quotes hold blanks and each other.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  char quote = '\0';
  for (char c : line) {
    if (quote != '\0') {
      if (c == quote) {
        quote = '\0';
      } else {
        word += c;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
      inWord = true;
    } else if (c == ' ') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string WithoutTrailingLineFeeds(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Runs the transcripts of one document in `dir`: morvane itself, and the
// few shell commands the documents use around it (`echo $?`, `echo '...'
// >> file`, `cmp a b`), done here so that they run on every system.
void RunTranscripts(const std::string& document, const std::string& dir) {
  std::vector<Command> commands = Transcripts(ReadFile(SourcePath(document)));
  int status = 0;
  for (const Command& command : commands) {
    SCOPED_TRACE(document + ":" + std::to_string(command.line) + ": $ " + command.text);
    std::vector<std::string> words = Words(command.text);
    ASSERT_FALSE(words.empty());
    std::string printed;
    if (words[0] == "morvane") {
      std::vector<std::string> args(words.begin() + 1, words.end());
      bool quiet = !args.empty() && args.back() == "2>/dev/null";
      if (quiet) args.pop_back();
      ToolResult result = RunTool(args, dir);
      printed = (quiet ? "" : WithLineFeeds(result.err)) + WithLineFeeds(result.out);
      status = result.exitCode;
    } else if (words.size() == 2 && words[0] == "echo" && words[1] == "$?") {
      printed = std::to_string(status) + "\n";
    } else if (words.size() == 4 && words[0] == "echo" && words[2] == ">>") {
      const std::string path = dir + "/" + words[3];
      WriteFile(path, ReadFile(path) + words[1] + "\n");
      status = 0;
    } else if (words.size() == 3 && words[0] == "cmp") {
      bool same = ReadFile(dir + "/" + words[1]) == ReadFile(dir + "/" + words[2]);
      printed = same ? "" : words[1] + " " + words[2] + " differ\n";
      status = same ? 0 : 1;
    } else {
      ADD_FAILURE() << "a command the documents' test does not run: mark its block "
                       "<!-- not run: why -->";
      continue;
    }
    EXPECT_EQ(WithoutTrailingLineFeeds(printed), WithoutTrailingLineFeeds(command.expected));
  }
}

TEST(DocumentsTest, EveryExampleRunsOnTheShippedArchiveAsShown) {
  int documentsWithExamples = 0;
  for (const std::string& document : Documents()) {
    if (Transcripts(ReadFile(SourcePath(document))).empty()) continue;
    ++documentsWithExamples;
    TempDir dir;
    WriteFile(dir / "demo.sds", ReadFile(SourcePath("examples/demo.sds")));
    RunTranscripts(document, dir.path());
  }
  // The README's tour at least, and the documents beside it.
  EXPECT_GE(documentsWithExamples, 2);
}

// The anchor GitHub gives a heading: lower case, blanks as hyphens, every
// other character but letters, digits, '-' and '_' left out.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (char c : heading) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == ' ') {
      anchor += '-';
    } else if (std::isalnum(byte) || c == '-' || c == '_' || byte >= 0x80) {
      anchor += static_cast<char>(std::tolower(byte));
    }
  }
  return anchor;
}

// The anchors of the headings of a Markdown text, outside code blocks; a
// heading that repeats gets -1, -2, ... as on GitHub.
std::set<std::string> Anchors(const std::string& text) {
  std::set<std::string> anchors;
  bool inCode = false;
  for (const std::string& line : Lines(text)) {
    if (IsFence(line)) inCode = !inCode;
    if (inCode || !StartsWith(line, "#")) continue;
    size_t start = line.find_first_not_of('#');
    if (start == std::string::npos || line[start] != ' ') continue;
    std::string anchor = Anchor(line.substr(start + 1));
    std::string unique = anchor;
    for (int n = 1; anchors.count(unique) != 0; ++n) unique = anchor + "-" + std::to_string(n);
    anchors.insert(unique);
  }
  return anchors;
}

// `folder/../x` as `x`: the links climb out of docs/ to the README.
std::string Normal(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

// The targets of the Markdown links `[text](target)` of a text, outside
// code blocks and inline code.
std::vector<std::string> LinkTargets(const std::string& text) {
  std::vector<std::string> targets;
  bool inCode = false;
  for (const std::string& line : Lines(text)) {
    if (IsFence(line)) inCode = !inCode;
    if (inCode) continue;
    bool inInline = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '`') inInline = !inInline;
      if (inInline || line.compare(i, 2, "](") != 0) continue;
      size_t end = line.find(')', i + 2);
      if (end != std::string::npos) targets.push_back(line.substr(i + 2, end - i - 2));
    }
  }
  return targets;
}

TEST(DocumentsTest, EveryRelativeLinkLeadsToAFileAndHeadingThatAreThere) {
  int links = 0;
  for (const std::string& document : Documents()) {
    const std::string text = ReadFile(SourcePath(document));
    const std::string folder =
        document.find('/') == std::string::npos ? "" : document.substr(0, document.rfind('/') + 1);
    for (const std::string& target : LinkTargets(text)) {
      if (StartsWith(target, "http://") || StartsWith(target, "https://") ||
          StartsWith(target, "mailto:")) {
        continue;
      }
      SCOPED_TRACE(document + ": (" + target + ")");
      ++links;
      size_t hash = target.find('#');
      std::string file = target.substr(0, hash);
      std::string path = file.empty() ? document : Normal(folder + file);
      std::string linked = ReadFile(SourcePath(path));
      EXPECT_FALSE(linked.empty()) << path << " is not there";
      if (hash != std::string::npos) {
        std::set<std::string> anchors = Anchors(linked);
        EXPECT_EQ(anchors.count(target.substr(hash + 1)), 1u) << path << " has no such heading";
      }
    }
  }
  EXPECT_GT(links, 10);
}

TEST(DocumentsTest, TheShippedArchiveIsWhatCreationMakesOfTheExamples) {
  TempDir dir;
  ToolResult result =
      RunTool({"c", "-o", "demo.sds", SourcePath("examples/Stream.xml")}, dir.path());
  ASSERT_EQ(WithLineFeeds(result.out), kBanner);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "demo.sds"), ReadFile(SourcePath("examples/demo.sds"))))
      << "after a change to examples/, commit the archive that "
         "`morvane c -o examples/demo.sds examples/Stream.xml` writes";
}

}  // namespace
}  // namespace morvane_test
