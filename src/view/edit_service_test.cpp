/*
 * Drives EditService through its request handlers and checks what it stages, reports and saves,
 * with the files held in memory. The fixture opens an archive, keeps its index, and hands the
 * service two callbacks: one returns the current index, the other reads an archive anew and
 * replaces that index. Tests stage changes, look at them through the state JSON or the staging
 * folder, then save, undo or discard. Two tests make the same edits with UpdateArchive on a copy
 * and require identical bytes, so that function is the reference for saving.
 */
#include "view/edit_service.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "image/png_codec.h"
#include "platform/memory_file_system.h"
#include "replacement/texture_from_png.h"
#include "report/reporter.h"
#include "support/dds_images.h"
#include "support/json_value.h"
#include "support/sds_builder.h"
#include "support/typed_payloads.h"
#include "update/update_archive.h"

namespace morvane {
namespace {

using morvane_test::DdsFourCcImage;
using morvane_test::EveryTypeArchive;
using morvane_test::JsonValue;
using morvane_test::RegistryVersion;
using morvane_test::SdsFixture;
using morvane_test::Text;
using morvane_test::TexturePayload;

// Text that does not parse fails the test with the parser's message, but the caller still gets a
// value back and runs on.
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
  // Shows the archive before the service exists, so index_ is filled when the first callback runs.
  // The callbacks capture `this` and look index_ up when called, so the service gets the index of
  // the latest successful read, not the one present here. The 99 comes back as the end of the
  // staging folder's name, which the tests look for.
  void SetUp() override {
    files_.WriteFile("a.sds", Text(EveryTypeArchive(256, true).Build()));
    ASSERT_TRUE(Show("a.sds").ok());
    service_ = std::make_unique<EditService>(
        files_, "a.sds", 99, [this] { return index_; },
        [this](const std::string& path) { return Show(path); });
  }

  // Reads into a fresh index and swaps it in only on success, so a failed read leaves the previous
  // one in place and a holder of the old pointer sees no change. shown_ takes the path in either
  // case.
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
    // Only the pointer is tested, so an empty string is still an upload.
    if (body == nullptr) {
      service_->Handle(request, &response);
    } else {
      // The reader hands the whole body to the taker in one call and passes the taker's verdict
      // back to the service.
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

  // A missing file yields an empty string, so two missing files would compare equal; the failure
  // recorded here is what catches that.
  std::string Bytes(const std::string& path) {
    Result<std::string> bytes = files_.ReadFile(path);
    EXPECT_TRUE(bytes.ok()) << path;
    return bytes.ok() ? bytes.value() : std::string();
  }

  MemoryFileSystem files_;
  std::shared_ptr<const ArchiveIndex> index_;
  std::string shown_;
  // Declared last and so destroyed first, while the index and file system its callbacks reach
  // through `this` still exist.
  std::unique_ptr<EditService> service_;
};

TEST_F(EditServiceTest, SavesWhatUWritesForTheSameEditsAndShowsTheSavedArchive) {
  // Kept before anything is staged, because the save overwrites a.sds and the reference run needs
  // the same starting bytes.
  const std::string original = Bytes("a.sds");
  for (const auto& [path, query, body] :
       std::vector<std::tuple<std::string, std::map<std::string, std::string>, std::string>>{
           {"/api/edit/upload/replace", {{"n", "7"}}, "<b/>"},
           {"/api/edit/upload/replace",
            {{"n", "4"}, {"file", "scripts/city/util.lua"}},
            "return 2"},
           {"/api/edit/upload/replace", {{"n", "2"}}, "a new sound bank"},
           {"/api/edit/upload/add", {{"type", "XML"}, {"name", "extra/new.xml"}}, "<new/>"},
           {"/api/edit/upload/replace", {{"n", "6"}}, "undone"}}) {
    HttpResponse answer = Stage(path, query, body);
    ASSERT_EQ(answer.status, 200) << answer.body;
  }
  ASSERT_EQ(Send("/api/edit/remove", {{"n", "5"}}).status, 200);
  // Figures beside a new content, and of the resource added (change 4).
  ASSERT_EQ(Send("/api/edit/figures", {{"n", "2"}, {"figures", "1,2,3,4294967295"}}).status, 200);
  // A leading zero is accepted and read as decimal: 08 is 8, matching the {5, 6, 7, 8} given to
  // UpdateArchive below.
  ASSERT_EQ(Send("/api/edit/figures", {{"id", "4"}, {"figures", "5,6,7,08"}}).status, 200);
  // The rule is exactly four decimal numbers that fit 32 bits: 4294967295 passed above, 4294967296
  // is one too large. A refusal must also leave the figures already set for #2 alone, or the
  // archives would differ at the end.
  for (const char* refused :
       {"1,2,3", "1,2,3,4,5", "1,2,3,4294967296", "1,-2,3,4", "1, 2,3,4", ""}) {
    EXPECT_EQ(Send("/api/edit/figures", {{"n", "2"}, {"figures", refused}}).status, 400) << refused;
  }
  // The replacement of #6 is undone; its staged file goes.
  JsonValue state = State(*service_);
  // Five uploads, one removal and two accepted figure requests are eight requests but seven
  // changes: one of the figure requests joins a change already listed.
  ASSERT_EQ(state["changes"].items.size(), 7u);
  // Changes are listed in the order they were staged, so index 4 is the fifth upload, the
  // replacement of #6.
  const std::string undone = std::to_string(state["changes"].items[4]["id"].number);
  EXPECT_EQ(Send("/api/edit/undo", {{"id", undone}}).status, 200);
  EXPECT_TRUE(service_->HasChanges());

  // u with the same edits, on a copy.
  files_.WriteFile("b.sds", original);
  files_.WriteFile("e/xml", "<b/>");
  files_.WriteFile("e/lua", "return 2");
  files_.WriteFile("e/fsb", "a new sound bank");
  files_.WriteFile("e/new", "<new/>");
  UpdateOptions options;
  options.input = "b.sds";
  // #6 is absent because its replacement was undone. The deletion stands before the addition here
  // and after it in the requests, and the added resource is addressed by name instead of by change
  // id; the bytes must match all the same.
  options.edits = {{ResourceEdit::Kind::kWrite, nullptr, "#7", "e/xml"},
                   {ResourceEdit::Kind::kWrite, nullptr, "scripts/city/util.lua", "e/lua"},
                   {ResourceEdit::Kind::kWrite, nullptr, "#2", "e/fsb"},
                   {ResourceEdit::Kind::kDelete, nullptr, "#5", nullptr},
                   {ResourceEdit::Kind::kFigures, nullptr, "#2", nullptr, {1, 2, 3, 4294967295u}},
                   {ResourceEdit::Kind::kAdd, "XML", "extra/new.xml", "e/new"},
                   {ResourceEdit::Kind::kFigures, nullptr, "extra/new.xml", nullptr, {5, 6, 7, 8}}};
  RecordingReporter reporter;
  UpdateArchive(options, files_, reporter);
  ASSERT_EQ(reporter.outcome(), Outcome::kDone) << reporter.text();

  HttpResponse saved = Send("/api/edit/save");
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(Bytes("a.sds"), Bytes("b.sds"));
  EXPECT_FALSE(service_->HasChanges());
  EXPECT_EQ(shown_, "a.sds");
  // Eight resources, less #5, plus extra/new.xml, make eight again.
  EXPECT_EQ(index_->entries().size(), 8u);
  // The staging folder went with the save.
  EXPECT_FALSE(files_.IsFolder("a.sds.morvane-staging-99"));
}

TEST_F(EditServiceTest, AScriptDirectoryReplacedRawIsSavedAsURWritesItBeforeTheOtherChanges) {
  const std::string original = Bytes("a.sds");
  // The whole payload of a script directory of one file, as e -r writes it.
  const std::string raw = Text(morvane_test::ScriptPayload(
      "scripts/new", {{"scripts/new/only.lua", {9, 9, 9, 9}, morvane_test::ToBytes("x = 1")}}));
  // #4 is a script directory, for which a replacement needs either a file name or raw=1; with
  // raw=1 the upload stands for the whole payload.
  ASSERT_EQ(Stage("/api/edit/upload/replace", {{"n", "4"}, {"raw", "1"}}, raw).status, 200);
  ASSERT_EQ(Stage("/api/edit/upload/replace", {{"n", "7"}}, "<c/>").status, 200);
  ASSERT_EQ(Send("/api/edit/remove", {{"n", "6"}}).status, 200);
  HttpResponse saved = Send("/api/edit/save");
  ASSERT_EQ(saved.status, 200) << saved.body;

  files_.WriteFile("b.sds", original);
  files_.WriteFile("e/raw", raw);
  files_.WriteFile("e/xml", "<c/>");
  // Two runs, because options.raw holds for a whole run: the raw payload goes in first, and the
  // second run edits the b.sds the first one wrote. The service has to reach the same bytes with
  // one save.
  for (bool first : {true, false}) {
    UpdateOptions options;
    options.input = "b.sds";
    options.raw = first;
    if (first) {
      options.edits = {{ResourceEdit::Kind::kWrite, nullptr, "#4", "e/raw"}};
    } else {
      options.edits = {{ResourceEdit::Kind::kWrite, nullptr, "#7", "e/xml"},
                       {ResourceEdit::Kind::kDelete, nullptr, "#6", nullptr}};
    }
    RecordingReporter reporter;
    UpdateArchive(options, files_, reporter);
    ASSERT_EQ(reporter.outcome(), Outcome::kDone) << reporter.text();
  }
  EXPECT_EQ(Bytes("a.sds"), Bytes("b.sds"));
  // The directory's name comes first, then its one file. The entry is still #4 because the removed
  // resource, #6, comes after it.
  EXPECT_EQ(index_->entries()[4].scriptNames,
            (std::vector<std::string>{"scripts/new", "scripts/new/only.lua"}));
  EXPECT_FALSE(files_.IsFolder("a.sds.morvane-staging-99")) << "the first pass goes too";
}

TEST_F(EditServiceTest, RefusesToSaveOverAnArchiveChangedOnDiskAndSavesAsANewOne) {
  const std::string original = Bytes("a.sds");
  ASSERT_EQ(Send("/api/edit/remove", {{"n", "0"}}).status, 200);
  // Another program put a new file in its place.
  files_.WriteFile("a.sds", original);
  // The file was rewritten with the very same bytes, so comparing contents would not explain this
  // refusal: being written again is enough. Both the file and the staged removal must survive it.
  HttpResponse refused = Send("/api/edit/save");
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.body.find("no longer the one this page opened"), std::string::npos);
  EXPECT_EQ(Bytes("a.sds"), original);
  EXPECT_TRUE(service_->HasChanges());

  // Save as: a new archive, the original untouched, the new one shown.
  files_.WriteFile("taken.sds", "x");
  // An existing target is a conflict (409), the opened archive's own name a bad request (400).
  // Neither drops the staged removal, which the save as b.sds still applies: 8 - 1 = 7 entries.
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
  // The service now works on b.sds, so the removal above took the first of its seven resources and
  // this save leaves six.
  ASSERT_EQ(Send("/api/edit/save").status, 200);
  EXPECT_EQ(index_->entries().size(), 6u);
}

TEST_F(EditServiceTest, RefusesChangesUCannotMakeAndStagesNothingForThem) {
  struct Case {
    const char* path;
    std::map<std::string, std::string> query;
    const char* reason;
  };
  // The archive holds #0 to #7, so 8 is the first number out of range. #4 is the script directory,
  // hence its own refusals; #7 is not one, so raw is refused for it.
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
    // A removal has no body and goes through Handle, while the upload paths need Upload.
    HttpResponse answer = std::string(c.path) == "/api/edit/remove"
                              ? Send(c.path, c.query)
                              : Stage(c.path, c.query, "bytes");
    EXPECT_EQ(answer.status, 400) << c.reason;
    EXPECT_NE(answer.body.find(c.reason), std::string::npos) << answer.body;
  }
  // Neither a change nor a staging folder may remain from the refused uploads, and a save with
  // nothing staged is itself refused.
  EXPECT_FALSE(service_->HasChanges());
  EXPECT_FALSE(files_.IsFolder("a.sds.morvane-staging-99"));
  EXPECT_EQ(Send("/api/edit/save").status, 400);
}

TEST_F(EditServiceTest, WarnsOfAReplacementTenTimesTheSizeOfTheOld) {
  // The table holds 11 bytes.
  ASSERT_EQ(Stage("/api/edit/upload/replace", {{"n", "6"}}, std::string(109, 't')).status, 200);
  // Ten times 11 is 110, so 109 bytes stay just below the limit and 110, the next size tried,
  // reaches it.
  EXPECT_EQ(State(*service_)["warnings"].items.size(), 0u);
  ASSERT_EQ(Stage("/api/edit/upload/replace", {{"n", "6"}}, std::string(110, 't')).status, 200);
  JsonValue state = State(*service_);
  ASSERT_EQ(state["changes"].items.size(), 1u)
      << "the second replacement takes the first one's place";
  ASSERT_EQ(state["warnings"].items.size(), 2u);
  // Only the first 40 characters are compared, which covers the resource and the new size but not
  // the rest of the wording.
  EXPECT_EQ(state["warnings"].items[0].text.substr(0, 40),
            "#6: The new content is 110 bytes, the ol");
  // Discarded: nothing staged is left.
  EXPECT_EQ(Send("/api/edit/discard").status, 200);
  EXPECT_FALSE(service_->HasChanges());
  EXPECT_FALSE(files_.IsFolder("a.sds.morvane-staging-99"));
}

// A 16 x 8 image of colour ramps as a PNG file.
std::string RampPng(uint32_t width, uint32_t height) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  // Four bytes a pixel; widening the width first keeps the product out of 32-bit arithmetic.
  image.pixels.resize(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* pixel = image.Pixel(x, y);
      // At 16 x 8 the ramps end at 15 * 16 = 240 and 7 * 32 = 224. In a larger image the cast
      // wraps them: x = 16 gives 256, stored as 0.
      pixel[0] = static_cast<uint8_t>(x * 16);
      pixel[1] = static_cast<uint8_t>(y * 32);
      pixel[2] = 90;
      pixel[3] = 255;
    }
  }
  Result<std::vector<uint8_t>> png = EncodePng(image);
  EXPECT_TRUE(png.ok());
  return std::string(png.value().begin(), png.value().end());
}

TEST_F(EditServiceTest, APngDroppedOnATextureIsStagedAsItsImageInTheTexturesOwnFormat) {
  // A 16 x 8 DXT1 texture of 5 levels behind its 10 header bytes.
  SdsFixture fixture;
  fixture.Type("Texture");
  const morvane_test::Bytes head = {1, 0, 0, 0, 8, 0, 8, 0, 1, 0};
  // DXT1 stores each 4 x 4 block in 8 bytes, and a level takes at least one block: 16 x 8 is 8
  // blocks or 64 bytes, 8 x 4 is 16, and 4 x 2, 2 x 1 and 1 x 1 are 8 each.
  fixture.Entry(
      0, RegistryVersion("Texture"),
      TexturePayload(
          head, DdsFourCcImage("DXT1", 16, 8, 5, morvane_test::MixedBytes(64 + 16 + 8 + 8 + 8, 3))),
      "tex/ramp.dds");
  files_.WriteFile("t.sds", Text(fixture.Build()));
  ASSERT_TRUE(Show("t.sds").ok());
  // Takes the place of the service SetUp made over a.sds, after Show has put the index of t.sds in
  // index_.
  service_ = std::make_unique<EditService>(
      files_, "t.sds", 99, [this] { return index_; },
      [this](const std::string& path) { return Show(path); });
  // Built from the same arguments as the entry above, so it equals the payload in the archive.
  const std::string oldPayload = Text(TexturePayload(
      head, DdsFourCcImage("DXT1", 16, 8, 5, morvane_test::MixedBytes(64 + 16 + 8 + 8 + 8, 3))));

  const std::string png = RampPng(16, 8);
  HttpResponse answer =
      Stage("/api/edit/upload/replace", {{"n", "0"}, {"source", "ramp.png"}}, png);
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The expected bytes come from TexturePayloadFromPng itself, so this checks what gets staged,
  // not how well the image is converted. The 10 is the length of `head`.
  Result<PngReplacement> expected =
      TexturePayloadFromPng(reinterpret_cast<const uint8_t*>(oldPayload.data()), oldPayload.size(),
                            10, reinterpret_cast<const uint8_t*>(png.data()), png.size());
  ASSERT_TRUE(expected.ok());
  // Staged in the form u -w takes: the image behind the header bytes kept.
  const std::vector<std::string> staged = files_.Names("t.sds.morvane-staging-99");
  ASSERT_EQ(staged.size(), 1u) << "the PNG itself is not kept";
  // The converted payload still starts with the 10 header bytes, so the comparison skips them.
  EXPECT_EQ(Bytes("t.sds.morvane-staging-99/" + staged[0]),
            std::string(expected.value().payload.begin() + 10, expected.value().payload.end()));
  JsonValue state = State(*service_);
  EXPECT_TRUE(state["changes"].items[0]["png"].boolean);
  EXPECT_TRUE(state["warnings"].items.empty()) << "the same size, format and levels";

  // Another size of powers of two: staged, with the warnings; any other
  // size refused with the reason.
  ASSERT_EQ(Stage("/api/edit/upload/replace", {{"n", "0"}}, RampPng(32, 16)).status, 200);
  state = State(*service_);
  ASSERT_FALSE(state["warnings"].items.empty());
  EXPECT_EQ(state["warnings"].items[0].text,
            "#0: The new image is 32 x 16 pixels, the old one 16 x 8: the game may expect the old "
            "size.");
  EXPECT_EQ(state["changes"].items[0]["figuresNote"].text,
            "The new image takes another amount of memory than the old one: the memory figures "
            "may need changing.");
  // 12 is not a power of two. The refusal must leave the 32 x 16 replacement in place: still one
  // change and one staged file.
  HttpResponse refused = Stage("/api/edit/upload/replace", {{"n", "0"}}, RampPng(12, 8));
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(State(*service_)["changes"].items.size(), 1u);
  EXPECT_EQ(files_.Names("t.sds.morvane-staging-99").size(), 1u);
}

}  // namespace
}  // namespace morvane
