/*
 * Drives a RecordingReporter through its printing calls and compares the kept text, byte for byte,
 * and the outcome left behind. The last test pins the exit status of each outcome and which of two
 * is the worse.
 */
#include "report/reporter.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

TEST(ReporterTest, KeepsTheWorstOutcomeAndEveryByte) {
  RecordingReporter reporter;
  EXPECT_EQ(reporter.outcome(), Outcome::kDone);
  reporter.Say("Duplicate %s, %u!\n", "name", 7u);
  EXPECT_EQ(reporter.outcome(), Outcome::kDone);
  // The zero byte that %c prints must stay in the text and not end it.
  reporter.LeftOut("Unknown option %c!", '\0');
  EXPECT_EQ(reporter.outcome(), Outcome::kLeftOut);
  reporter.Stopped("%s", "stop\n");
  reporter.LeftOut("after");
  // Noting a better outcome after kStopped must not lower it.
  reporter.Note(Outcome::kDone);
  EXPECT_EQ(reporter.outcome(), Outcome::kStopped);
  // The explicit length lets the expected text run past its zero byte: 19 + 17 + 5 + 5 = 46.
  EXPECT_EQ(reporter.text(), std::string("Duplicate name, 7!\nUnknown option \0!stop\nafter", 46));
}

TEST(ReporterTest, SeparatedOutputTakesDataAloneAndMessagesGoApart) {
  RecordingReporter reporter;
  reporter.Say("banner\n");
  EXPECT_FALSE(reporter.separated());
  reporter.SeparateOutput();
  EXPECT_TRUE(reporter.separated());
  reporter.Output(std::string("{\"a\":1}\n\0", 9));
  reporter.Stopped("Warning: %s\n", "damaged");
  reporter.Output("{}\n");
  // The banner came before the separation, so it shares this text with the data: 7 + 9 + 3 = 19
  // bytes.
  EXPECT_EQ(reporter.text(), std::string("banner\n{\"a\":1}\n\0{}\n", 19));
  EXPECT_EQ(reporter.messages(), "Warning: damaged\n");
  EXPECT_EQ(reporter.outcome(), Outcome::kStopped);
}

TEST(ReporterTest, ExitStatusesAreTheOutcomes) {
  EXPECT_EQ(ExitStatus(Outcome::kDone), 0);
  EXPECT_EQ(ExitStatus(Outcome::kLeftOut), 1);
  EXPECT_EQ(ExitStatus(Outcome::kStopped), 2);
  EXPECT_EQ(Worse(Outcome::kLeftOut, Outcome::kDone), Outcome::kLeftOut);
  EXPECT_EQ(Worse(Outcome::kLeftOut, Outcome::kStopped), Outcome::kStopped);
}

}  // namespace
}  // namespace morvane
