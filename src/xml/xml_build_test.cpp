#include "xml/xml_build.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>

#include "support/memory_file.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::TempDir;

// Every kind of node TinyXML prints, nested, with the texts that need
// escaping and attributes with both kinds of quote.
void FillDocument(TiXmlDocument* document, int resources) {
  document->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "yes"));
  document->LinkEndChild(new TiXmlComment(" made by a test "));
  TiXmlElement* root = new TiXmlElement("StreamMap");
  document->LinkEndChild(root);
  for (int i = 0; i < resources; ++i) {
    TiXmlElement* resource = new TiXmlElement("Resource");
    root->LinkEndChild(resource);
    resource->SetAttribute("index", i);
    resource->SetAttribute("quoted", "say \"hi\" & 'bye' <now>");
    AddTextElement(resource, "Type", "Script");
    AddTextElement(resource, "Name", "dir/a & b <c> \"d\" 'e'");
    AddTextElement(resource, "Empty", "");
    resource->LinkEndChild(new TiXmlElement("Nothing"));
    TiXmlElement* script = new TiXmlElement("Script");
    resource->LinkEndChild(script);
    AddTextElement(script, "Path", "scripts\\main.lua");
    TiXmlText* cdata = new TiXmlText("raw <bytes>");
    cdata->SetCDATA(true);
    TiXmlElement* mixed = new TiXmlElement("Mixed");
    resource->LinkEndChild(mixed);
    mixed->LinkEndChild(new TiXmlText("before"));
    mixed->LinkEndChild(new TiXmlElement("Inner"));
    mixed->LinkEndChild(cdata);
    mixed->LinkEndChild(new TiXmlText("after"));
  }
}

// SaveXmlFile writes what TinyXML's own SaveFile writes, also for a
// document printed in several pieces.
TEST(SaveXmlFileTest, WritesWhatTheLibraryPrints) {
  for (int resources : {0, 1, 3, 2000}) {
    SCOPED_TRACE(resources);
    TempDir dir;
    TiXmlDocument document;
    FillDocument(&document, resources);
    ASSERT_TRUE(document.SaveFile((dir / "library.xml").c_str()));
    File file;
    ASSERT_TRUE(file.Open((dir / "ours.xml").c_str(), "w"));
    EXPECT_TRUE(SaveXmlFile(document, &file));
    EXPECT_TRUE(file.Close());
    std::string expected = morvane_test::ReadFile(dir / "library.xml");
    EXPECT_EQ(morvane_test::ReadFile(dir / "ours.xml"), expected);
    if (resources == 2000) {
      EXPECT_GT(expected.size(), 4u * 64 * 1024);  // several pieces
    }
  }
}

TEST(SaveXmlFileTest, AFileThatRefusesBytesIsAFailure) {
  TiXmlDocument document;
  FillDocument(&document, 2000);
  for (uint64_t capacity : {0u, 100u, 70000u}) {
    File file;
    file.Adopt(std::unique_ptr<WritableFile>(new morvane_test::MemoryWritableFile(0, capacity)));
    EXPECT_FALSE(SaveXmlFile(document, &file)) << capacity;
  }
}

}  // namespace
}  // namespace morvane
