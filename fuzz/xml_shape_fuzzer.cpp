// Holds the measures to their promises: the XML library never nests deeper
// than MeasureXmlDepth finds, nor makes more nodes than XmlNodeCeiling
// allows, and a text cut where MeasureXmlPrefix says gives the root and the
// children asked for as the whole text does (XmlPrefixWalk, walking on from
// part to part, cutting at the same places), and a text cut where it says
// the parser stops gives the children finished before. Each text within
// the depth bound is parsed and its tree measured.
#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "xml/xml_parse.h"
#include "xml/xml_shape.h"

namespace {

struct TreeShape {
  uint32_t depth = 0;
  uint64_t nodes = 0;
};

// The deepest element level and the number of nodes and attributes below
// the document, walked without recursion.
TreeShape MeasureTree(const TiXmlDocument& document) {
  TreeShape shape;
  std::vector<std::pair<const TiXmlNode*, uint32_t>> pending;
  for (const TiXmlNode* child = document.FirstChild(); child; child = child->NextSibling()) {
    pending.emplace_back(child, 1);
  }
  while (!pending.empty()) {
    auto [node, level] = pending.back();
    pending.pop_back();
    ++shape.nodes;
    if (const TiXmlElement* element = node->ToElement()) {
      if (level > shape.depth) shape.depth = level;
      for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) ++shape.nodes;
    }
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
      pending.emplace_back(child, level + 1);
    }
  }
  return shape;
}

// The printed root "xml" and its first `children` children (all when 0).
std::string PrintedRoot(const TiXmlDocument& document, uint64_t children) {
  const TiXmlElement* root = document.FirstChildElement("xml");
  if (root == nullptr) return "no root";
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  uint64_t printed = 0;
  for (const TiXmlNode* child = root->FirstChild(); child && (children == 0 || printed < children);
       child = child->NextSibling(), ++printed) {
    child->Accept(&printer);
    printer.Visit(TiXmlText("|"));
  }
  return printer.Str();
}

uint64_t RootChildren(const TiXmlDocument& document) {
  const TiXmlElement* root = document.FirstChildElement("xml");
  uint64_t children = 0;
  for (const TiXmlNode* child = root ? root->FirstChild() : nullptr; child;
       child = child->NextSibling()) {
    ++children;
  }
  return children;
}

// A text cut where the parser stops gives the children that the whole text
// gives before the one it could not finish.
void CompareStopped(const std::string& text, const char* stop, const TiXmlDocument& document) {
  std::string cut(text.c_str(), stop);
  cut.append(morvane::kXmlParseSlack, '\0');
  TiXmlDocument part;
  part.Parse(cut.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  uint64_t finished = RootChildren(part);
  if (finished < 2) return;
  if (PrintedRoot(part, finished - 1) != PrintedRoot(document, finished - 1)) {
    abort();  // the text cut where the parser stops holds other children
  }
}

bool WithinDepth(const std::string& text, uint32_t maxDepth) {
  return morvane::MeasureXmlDepth(text.c_str(), maxDepth).withinBound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.append(morvane::kXmlParseSlack, '\0');
  // Only a text within the bound is safe to parse.
  if (!WithinDepth(text, morvane::kMaxXmlDepth)) return 0;
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  TreeShape tree = MeasureTree(document);
  if (tree.depth > 0 && WithinDepth(text, tree.depth - 1)) {
    abort();  // the library nested deeper than measured
  }
  morvane::XmlNodeCeiling ceiling;
  ceiling.Add(reinterpret_cast<const char*>(data), size);
  if (tree.nodes > ceiling.nodes()) abort();  // the library made more nodes than allowed
  morvane::XmlPrefixWalk walk(text.c_str(), morvane::kMaxXmlDepth, "xml");
  for (uint64_t children : {1, 2, 5}) {
    morvane::XmlPrefix prefix =
        morvane::MeasureXmlPrefix(text.c_str(), morvane::kMaxXmlDepth, "xml", children);
    morvane::XmlPrefix extended = walk.Extend(children);
    if (extended.end != prefix.end || extended.moreChildren != prefix.moreChildren) {
      abort();  // walking on from a part ends elsewhere than walking anew
    }
    if (prefix.end == nullptr) {
      if (prefix.stop != nullptr) CompareStopped(text, prefix.stop, document);
      continue;
    }
    std::string cut(text.c_str(), prefix.end);
    cut.append(morvane::kXmlParseSlack, '\0');
    TiXmlDocument part;
    part.Parse(cut.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    uint64_t compared = prefix.moreChildren ? children : 0;
    if (PrintedRoot(part, compared) != PrintedRoot(document, compared)) {
      abort();  // the part holds other children than the whole text
    }
  }
  return 0;
}
