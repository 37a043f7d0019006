#include "xml/xml_build.h"

#include <new>
#include <string>

namespace morvane {

TiXmlElement* AddTextElement(TiXmlNode* parent, const char* name, const char* content) {
  TiXmlElement* element = new (std::nothrow) TiXmlElement(name);
  if (element == nullptr || parent->LinkEndChild(element) == nullptr) return nullptr;
  TiXmlText* text = new (std::nothrow) TiXmlText(content);
  if (text == nullptr || element->LinkEndChild(text) == nullptr) {
    parent->RemoveChild(element);
    return nullptr;
  }
  return element;
}

TiXmlElement* AddIntElement(TiXmlNode* parent, const char* name, const char* content) {
  TiXmlElement* element = AddTextElement(parent, name, content);
  if (element != nullptr) element->SetAttribute("__type", "int");
  return element;
}

TiXmlElement* AddCustomDebugInfo(TiXmlNode* parent) {
  TiXmlElement* element = new (std::nothrow) TiXmlElement("CustomDebugInfo");
  if (element == nullptr) return nullptr;
  return parent->LinkEndChild(element) != nullptr ? element : nullptr;
}

const char* ElementText(const TiXmlElement* element) {
  const TiXmlNode* child = element->FirstChild();
  if (child == nullptr || child->ToText() == nullptr) return nullptr;
  return child->Value();
}

namespace {

// The printed text on its way into the file: it is handed over in pieces,
// so that a large document never stands in memory a second time as text.
struct PrintedText {
  static constexpr size_t kPieceSize = 64 * 1024;

  File* file = nullptr;
  std::string text;
  bool written = true;

  void HandOver() {
    written = file->Write(text.data(), text.size()) && written;
    text.clear();
  }
  void HandOverWhenFull() {
    if (text.size() >= kPieceSize) HandOver();
  }
};

void Indent(int depth, std::string* out) {
  for (int i = 0; i < depth; ++i) out->append("    ");
}

void AppendEncoded(const char* text, std::string* out) {
  TIXML_STRING encoded;
  TiXmlBase::EncodeString(TIXML_STRING(text), &encoded);
  out->append(encoded.c_str(), encoded.length());
}

void PrintNode(const TiXmlNode& node, int depth, PrintedText* printed);

// As TiXmlElement::Print: a lone text child stays on the element's line.
void PrintElement(const TiXmlElement& element, int depth, PrintedText* printed) {
  std::string* out = &printed->text;
  Indent(depth, out);
  out->append("<").append(element.Value());
  for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next()) {
    TIXML_STRING text;
    attribute->Print(nullptr, depth, &text);
    out->append(" ").append(text.c_str(), text.length());
  }
  const TiXmlNode* first = element.FirstChild();
  if (first == nullptr) {
    out->append(" />");
  } else if (first == element.LastChild() && first->ToText() != nullptr) {
    out->append(">");
    PrintNode(*first, depth + 1, printed);
    out->append("</").append(element.Value()).append(">");
  } else {
    out->append(">");
    for (const TiXmlNode* child = first; child != nullptr; child = child->NextSibling()) {
      if (child->ToText() == nullptr) out->append("\n");
      PrintNode(*child, depth + 1, printed);
      printed->HandOverWhenFull();
    }
    out->append("\n");
    Indent(depth, out);
    out->append("</").append(element.Value()).append(">");
  }
}

void PrintNode(const TiXmlNode& node, int depth, PrintedText* printed) {
  std::string* out = &printed->text;
  if (const TiXmlElement* element = node.ToElement()) {
    PrintElement(*element, depth, printed);
  } else if (const TiXmlText* text = node.ToText()) {
    if (text->CDATA()) {
      out->append("\n");
      Indent(depth, out);
      out->append("<![CDATA[").append(text->Value()).append("]]>\n");
    } else {
      AppendEncoded(text->Value(), out);
    }
  } else if (const TiXmlDeclaration* declaration = node.ToDeclaration()) {
    TIXML_STRING printed;
    declaration->Print(nullptr, depth, &printed);
    out->append(printed.c_str(), printed.length());
  } else if (node.ToComment() != nullptr) {
    Indent(depth, out);
    out->append("<!--").append(node.Value()).append("-->");
  } else {
    Indent(depth, out);
    out->append("<").append(node.Value()).append(">");
  }
}

}  // namespace

bool SaveXmlFile(const TiXmlDocument& document, File* file) {
  PrintedText printed;
  printed.file = file;
  for (const TiXmlNode* node = document.FirstChild(); node != nullptr; node = node->NextSibling()) {
    PrintNode(*node, 0, &printed);
    printed.text.append("\n");
  }
  printed.HandOver();
  return printed.written;
}

}  // namespace morvane
