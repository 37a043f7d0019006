#include "report/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/run_tool.h"

namespace morvane {
namespace {

constexpr uint64_t kMiB = 1 << 20;

// A progress line drawn into memory on a clock the test moves.
class ProgressTest : public ::testing::Test {
 protected:
  // A file stands in for the terminal, in binary mode so that it holds
  // exactly the bytes drawn.
  void SetUp() override {
    ASSERT_NE(terminal_ = fopen((dir_ / "terminal").c_str(), "w+b"), nullptr);
  }
  void TearDown() override {
    if (terminal_ != nullptr) fclose(terminal_);
  }

  Progress::Clock Clock() {
    return [this] { return now_; };
  }
  Workload Bytes(uint64_t total) {
    Workload work;
    work.bytes = [this] { return done_; };
    work.totalBytes = [this, total] {
      ++totalsMeasured_;
      return total;
    };
    return work;
  }
  // Everything drawn so far.
  std::string Drawn() {
    fflush(terminal_);
    return morvane_test::Slurp(dir_ / "terminal");
  }
  void At(double seconds, uint64_t done, Progress* progress) {
    now_ = seconds;
    done_ = done;
    progress->Tick();
  }

  morvane_test::TempDir dir_;
  FILE* terminal_ = nullptr;
  double now_ = 100;  // any start will do
  uint64_t done_ = 0;
  int totalsMeasured_ = 0;
};

TEST_F(ProgressTest, DrawsAfterOneSecondAtMostTenTimesASecondAndClearsAtTheEnd) {
  std::string first = "  1.5 MiB of 3.0 MiB, 1.5 MiB/s";
  std::string second = "  3.0 MiB of 3.0 MiB, 2.7 MiB/s";
  {
    Progress progress(terminal_, Bytes(3 * kMiB), Clock());
    At(100.5, kMiB, &progress);
    At(100.99, kMiB, &progress);
    EXPECT_EQ(Drawn(), "");
    EXPECT_EQ(totalsMeasured_, 0);
    At(101.0, 3 * kMiB / 2, &progress);
    EXPECT_EQ(Drawn(), "\r" + first + "\r");
    At(101.05, 2 * kMiB, &progress);  // too soon after the last line
    EXPECT_EQ(Drawn(), "\r" + first + "\r");
    At(101.1, 3 * kMiB, &progress);
    EXPECT_EQ(totalsMeasured_, 1);
  }
  EXPECT_EQ(Drawn(), "\r" + first + "\r" + "\r" + second + "\r" + "\r" +
                         std::string(first.size(), ' ') + "\r");
}

TEST_F(ProgressTest, ShortWorkAndWorkWithoutATerminalShowNothing) {
  {
    Progress progress(terminal_, Bytes(kMiB), Clock());
    At(100.9, kMiB, &progress);
  }
  {
    Progress progress(nullptr, Bytes(kMiB), Clock());
    At(105, kMiB, &progress);
  }
  EXPECT_EQ(Drawn(), "");
  EXPECT_EQ(totalsMeasured_, 0);
}

TEST_F(ProgressTest, ShorterLinesCoverLongerOnesAndCountsGiveWay) {
  // An extraction counts resources; a damaged count below the resources
  // met gives way to them, and no total in bytes is shown.
  uint64_t resource = 7;
  Workload work;
  work.bytes = [this] { return done_; };
  work.resources = [&resource] { return resource; };
  work.totalResources = [] { return uint64_t{5}; };
  {
    Progress progress(terminal_, std::move(work), Clock());
    At(102, 10 * kMiB, &progress);
    resource = 8;
    At(104, 100, &progress);
  }
  std::string first = "  10.0 MiB, resource 7 of 7, 5.0 MiB/s";
  std::string second = "  100 B, resource 8 of 8, 25 B/s";
  EXPECT_EQ(Drawn(), "\r" + first + "\r" + "\r" + second +
                         std::string(first.size() - second.size(), ' ') + "\r" + "\r" +
                         std::string(first.size(), ' ') + "\r");
}

TEST(FormatByteCountTest, UsesTheLargestBinaryUnitBelowTheCount) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {123 * kMiB + 400 * 1024, "123.4 MiB"},
      {uint64_t{5} << 30, "5.0 GiB"},
      {uint64_t{3} << 50, "3072.0 TiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteCount(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace morvane
