/*
 * Builds small TinyXML subtrees and reads an element's text back, allocating without exceptions so
 * that a lack of memory comes back as nullptr.
 */
#include "descriptor/xml_build.h"

#include <new>

namespace morvane {

TiXmlElement* AddTextElement(TiXmlNode* parent, const char* name, const char* content) {
  TiXmlElement* element = new (std::nothrow) TiXmlElement(name);
  // LinkEndChild hands the node to the tree and deletes one it refuses, so a failed link leaves
  // nothing to free here.
  if (element == nullptr || parent->LinkEndChild(element) == nullptr) return nullptr;
  TiXmlText* text = new (std::nothrow) TiXmlText(content);
  if (text == nullptr || element->LinkEndChild(text) == nullptr) {
    // RemoveChild also deletes the element, so no half-built child stays in the parent.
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
  // The text returned belongs to the tree and lives no longer than its node.
  const TiXmlNode* child = element->FirstChild();
  if (child == nullptr || child->ToText() == nullptr) return nullptr;
  return child->Value();
}

}  // namespace morvane
