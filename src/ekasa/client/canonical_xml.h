#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

// Exclusive XML Canonicalization 1.0, as far as our own requests need it: every namespace is declared where it is
// first used, and an element holds either other elements or text.
namespace nolta::EKasa {

/// The element and its subtree. `topNamespaces` is the declaration that the element inherits, with a leading blank.
std::string canonicalXml(pugi::xml_node element, std::string_view topNamespaces = {});

/// The namespace declarations and then the other attributes, each group sorted and each entry after a blank.
std::string canonicalAttributes(pugi::xml_node element);

std::string escapeAttributeValue(std::string_view value);

}  // namespace nolta::EKasa
