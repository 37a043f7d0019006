#include "xml/xml_parse.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system_file_system.h"
#include "support/run_tool.h"
#include "support/sds_builder.h"

namespace morvane {
namespace {

using morvane_test::TempDir;
using morvane_test::WriteFile;

std::string Printed(const TiXmlDocument& document) {
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}

// LoadXmlFile gives what the library's own LoadFile gives: the same tree,
// the same error and the same error position.
TEST(XmlParseTest, LoadsAsTheLibraryDoes) {
  const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
  const std::string cases[] = {
      kDeclaration + "<StreamMap>\r\n  <Resource>a</Resource>\r</StreamMap>\n",
      "\xEF\xBB\xBF<a>with a byte-order mark</a>",
      "<a>text</a>" + std::string(1, '\0') + "<b>after a zero byte</b>",
      kDeclaration + "<a>\n<b>\n</a>",  // an error on line 3
      kDeclaration + "<a x='1' x='2'/>",
      "   ",
      "",
  };
  TempDir dir;
  for (const std::string& text : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    WriteFile(dir / "map.xml", text);
    TiXmlDocument expected;
    bool expectedLoaded = expected.LoadFile((dir / "map.xml").c_str(), TIXML_ENCODING_UNKNOWN);
    TiXmlDocument loaded;
    XmlLoadError error;
    EXPECT_EQ(LoadXmlFile(SystemFileSystem(), (dir / "map.xml").c_str(), &loaded, &error),
              expectedLoaded);
    if (!expectedLoaded) {
      EXPECT_STREQ(error.description, expected.ErrorDesc());
      EXPECT_EQ(error.row, static_cast<unsigned>(expected.ErrorRow()));
    }
    EXPECT_EQ(loaded.ErrorId(), expected.ErrorId());
    EXPECT_EQ(loaded.ErrorRow(), expected.ErrorRow());
    EXPECT_EQ(loaded.ErrorCol(), expected.ErrorCol());
    EXPECT_EQ(Printed(loaded), Printed(expected));
  }
  TiXmlDocument missing;
  XmlLoadError error;
  EXPECT_FALSE(LoadXmlFile(SystemFileSystem(), (dir / "missing.xml").c_str(), &missing, &error));
  EXPECT_EQ(missing.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
  TiXmlDocument folder;
  EXPECT_FALSE(LoadXmlFile(SystemFileSystem(), dir.path().c_str(), &folder, &error));
  EXPECT_EQ(folder.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
}

// A UTF-8 document that ends inside a multi-byte sequence makes the library
// step over the end of its text (the fuzzing of stream maps found it reading
// past its buffer); loaded here it is an ordinary parse error.
TEST(XmlParseTest, ATextEndingInsideAMultiByteSequenceIsAnError) {
  const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  TempDir dir;
  for (const char* end : {"<a>b\xC3", "<a>b\xE0", "<a>b\xF0\x9F", "<a b=\"\xE0", "<a>\xE0\xA0"}) {
    SCOPED_TRACE(::testing::PrintToString(end));
    WriteFile(dir / "map.xml", kDeclaration + end);
    TiXmlDocument document;
    XmlLoadError error;
    EXPECT_FALSE(LoadXmlFile(SystemFileSystem(), (dir / "map.xml").c_str(), &document, &error));
    EXPECT_TRUE(document.Error());
  }
}

}  // namespace
}  // namespace morvane
