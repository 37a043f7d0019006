#include "view/edit_service.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/memory_file_system.h"
#include "report/reporter.h"
#include "settings/settings.h"
#include "support/json_value.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"
#include "transfer/update_archive.h"

namespace morvane {
namespace {

using morvane_test::EveryTypeArchive;
using morvane_test::JsonValue;
using morvane_test::Text;

JsonValue State(const EditService& service) {
  JsonValue value;
  std::string error;
  EXPECT_TRUE(morvane_test::ParseJson(service.StateJson(), &value, &error)) << error;
  return value;
}

// The service over `a.sds` (the archive of every kind) in memory, with the
// index it shows read anew after each save.
class EditServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    files_.WriteFile("a.sds", Text(EveryTypeArchive(256, true).Build()));
    ASSERT_TRUE(Show("a.sds").ok());
    service_ = std::make_unique<EditService>(
        files_, "a.sds", 99, [this] { return index_; },
        [this](const std::string& path) { return Show(path); });
  }

  Status Show(const std::string& path) {
    auto index = std::make_shared<ArchiveIndex>();
    Status read = index->Read(files_, path.c_str());
    if (read.ok()) index_ = index;
    shown_ = path;
    return read;
  }

  // A request of the page; an upload when `body` is given.
  HttpResponse Send(const std::string& path, std::map<std::string, std::string> query = {},
                    const std::string* body = nullptr) {
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.query = std::move(query);
    HttpResponse response;
    if (body == nullptr) {
      service_->Handle(request, &response);
    } else {
      service_->Upload(
          request, [body](const HttpBodyTaker& take) { return take(body->data(), body->size()); },
          &response);
    }
    return response;
  }
  HttpResponse Stage(const std::string& path, std::map<std::string, std::string> query,
                     const std::string& body) {
    return Send(path, std::move(query), &body);
  }

  std::string Bytes(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(files_.ReadFile(path, &bytes)) << path;
    return bytes;
  }

  MemoryFileSystem files_;
  std::shared_ptr<const ArchiveIndex> index_;
  std::string shown_;
  std::unique_ptr<EditService> service_;
};

TEST_F(EditServiceTest, SavesWhatUWritesForTheSameEditsAndShowsTheSavedArchive) {
  const std::string original = Bytes("a.sds");
  for (const auto& [path, query, body] :
       std::vector<std::tuple<std::string, std::map<std::string, std::string>, std::string>>{
           {"/api/edit/upload/replace", {{"n", "7"}}, "<b/>"},
           {"/api/edit/upload/replace", {{"n", "4"}, {"file", "scripts/city/util.lua"}}, "return 2"},
           {"/api/edit/upload/replace", {{"n", "2"}}, "a new sound bank"},
           {"/api/edit/upload/add", {{"type", "XML"}, {"name", "extra/new.xml"}}, "<new/>"},
           {"/api/edit/upload/replace", {{"n", "6"}}, "undone"}}) {
    HttpResponse answer = Stage(path, query, body);
    ASSERT_EQ(answer.status, 200) << answer.body;
  }
  ASSERT_EQ(Send("/api/edit/remove", {{"n", "5"}}).status, 200);
  // The replacement of #6 is undone; its staged file goes.
  JsonValue state = State(*service_);
  ASSERT_EQ(state["changes"].items.size(), 6u);
  const std::string undone = std::to_string(state["changes"].items[4]["id"].number);
  EXPECT_EQ(Send("/api/edit/undo", {{"id", undone}}).status, 200);
  EXPECT_TRUE(service_->HasChanges());

  // u with the same edits, on a copy.
  files_.WriteFile("b.sds", original);
  files_.WriteFile("e/xml", "<b/>");
  files_.WriteFile("e/lua", "return 2");
  files_.WriteFile("e/fsb", "a new sound bank");
  files_.WriteFile("e/new", "<new/>");
  Settings settings;
  settings.inputPath = "b.sds";
  settings.edits = {{ResourceEdit::Kind::kWrite, nullptr, "#7", "e/xml"},
                    {ResourceEdit::Kind::kWrite, nullptr, "scripts/city/util.lua", "e/lua"},
                    {ResourceEdit::Kind::kWrite, nullptr, "#2", "e/fsb"},
                    {ResourceEdit::Kind::kDelete, nullptr, "#5", nullptr},
                    {ResourceEdit::Kind::kAdd, "XML", "extra/new.xml", "e/new"}};
  RecordingReporter reporter;
  UpdateArchive(settings, files_, reporter);
  ASSERT_EQ(reporter.outcome(), Outcome::kDone) << reporter.text();

  HttpResponse saved = Send("/api/edit/save");
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(Bytes("a.sds"), Bytes("b.sds"));
  EXPECT_FALSE(service_->HasChanges());
  EXPECT_EQ(shown_, "a.sds");
  EXPECT_EQ(index_->entries().size(), 8u);
  // The staging folder went with the save.
  EXPECT_FALSE(files_.IsFolder("a.sds.morvane-staging-99"));
}

TEST_F(EditServiceTest, RefusesToSaveOverAnArchiveChangedOnDiskAndSavesAsANewOne) {
  const std::string original = Bytes("a.sds");
  ASSERT_EQ(Send("/api/edit/remove", {{"n", "0"}}).status, 200);
  // Another program put a new file in its place.
  files_.WriteFile("a.sds", original);
  HttpResponse refused = Send("/api/edit/save");
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.body.find("no longer the one this page opened"), std::string::npos);
  EXPECT_EQ(Bytes("a.sds"), original);
  EXPECT_TRUE(service_->HasChanges());

  // Save as: a new archive, the original untouched, the new one shown.
  files_.WriteFile("taken.sds", "x");
  EXPECT_EQ(Send("/api/edit/save", {{"as", "taken.sds"}}).status, 409);
  EXPECT_EQ(Send("/api/edit/save", {{"as", "a.sds"}}).status, 400);
  HttpResponse saved = Send("/api/edit/save", {{"as", "b.sds"}});
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(Bytes("a.sds"), original);
  EXPECT_EQ(shown_, "b.sds");
  EXPECT_EQ(index_->entries().size(), 7u);
  EXPECT_NE(service_->StateJson().find("\"archive\":\"b.sds\""), std::string::npos);
  // Saving over the new one is no change on disk.
  ASSERT_EQ(Send("/api/edit/remove", {{"n", "0"}}).status, 200);
  ASSERT_EQ(Send("/api/edit/save").status, 200);
  EXPECT_EQ(index_->entries().size(), 6u);
}

TEST_F(EditServiceTest, RefusesChangesUCannotMakeAndStagesNothingForThem) {
  struct Case {
    const char* path;
    std::map<std::string, std::string> query;
    const char* reason;
  };
  const Case cases[] = {
      {"/api/edit/upload/add", {{"type", "Nothing"}, {"name", "x"}}, "Unknown resource type"},
      {"/api/edit/upload/add", {{"type", "Script"}, {"name", "x"}}, "cannot be added here"},
      {"/api/edit/upload/add", {{"type", "XML"}, {"name", ""}}, "needs a name"},
      {"/api/edit/upload/add", {{"type", "XML"}, {"name", "two\nlines"}}, "needs a name"},
      {"/api/edit/upload/replace", {{"n", "8"}}, "no such resource"},
      {"/api/edit/upload/replace", {{"n", "x"}}, "names no resource"},
      {"/api/edit/upload/replace", {{"n", "4"}, {"file", "nothing.lua"}}, "has no file"},
      {"/api/edit/upload/replace", {{"n", "4"}}, "one file at a time"},
      {"/api/edit/upload/replace", {{"n", "7"}, {"raw", "1"}}, "Only a script directory"},
      {"/api/edit/remove", {{"n", "8"}}, "no such resource"},
  };
  for (const Case& c : cases) {
    HttpResponse answer = std::string(c.path) == "/api/edit/remove"
                              ? Send(c.path, c.query)
                              : Stage(c.path, c.query, "bytes");
    EXPECT_EQ(answer.status, 400) << c.reason;
    EXPECT_NE(answer.body.find(c.reason), std::string::npos) << answer.body;
  }
  EXPECT_FALSE(service_->HasChanges());
  EXPECT_FALSE(files_.IsFolder("a.sds.morvane-staging-99"));
  EXPECT_EQ(Send("/api/edit/save").status, 400);
}

TEST_F(EditServiceTest, WarnsOfAReplacementTenTimesTheSizeOfTheOld) {
  // The table holds 11 bytes.
  ASSERT_EQ(Stage("/api/edit/upload/replace", {{"n", "6"}}, std::string(109, 't')).status, 200);
  EXPECT_EQ(State(*service_)["warnings"].items.size(), 0u);
  ASSERT_EQ(Stage("/api/edit/upload/replace", {{"n", "6"}}, std::string(110, 't')).status, 200);
  JsonValue state = State(*service_);
  ASSERT_EQ(state["changes"].items.size(), 1u) << "the second replacement takes the first one's place";
  ASSERT_EQ(state["warnings"].items.size(), 1u);
  EXPECT_EQ(state["warnings"].items[0].text,
            "#6: the new content is 10 times the size of the old (110 bytes for 11); the game "
            "may keep room for the old size alone.");
  // Discarded: nothing staged is left.
  EXPECT_EQ(Send("/api/edit/discard").status, 200);
  EXPECT_FALSE(service_->HasChanges());
  EXPECT_FALSE(files_.IsFolder("a.sds.morvane-staging-99"));
}

}  // namespace
}  // namespace morvane
