/*
 * Small helpers over pugixml that look elements up with or without their prefix and build new
 * ones. Names are taken as string views, and copied into strings wherever pugixml needs a
 * terminating NUL.
 */
#include "ekasa/client/xml.h"

#include <string>

namespace nolta::EKasa {

std::string_view localName(pugi::xml_node node)
{
    // The view points into the node's own name, so it is valid only while the node keeps that
    // name.
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view namespaceOf(pugi::xml_node node)
{
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    const std::string declaration =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    // The nearest declaration wins, as XML scoping demands; an empty xmlns="" also ends the search
    // and gives an empty result.
    for (pugi::xml_node scope = node; scope; scope = scope.parent()) {
        if (const pugi::xml_attribute declared = scope.attribute(declaration.c_str()))
            return declared.value();
    }
    return {};
}

pugi::xml_node findElement(std::string_view name, pugi::xml_node start)
{
    const auto matches = [name](pugi::xml_node node) { return node.name() == name || localName(node) == name; };
    // find_node visits only descendants, so the start is tested separately.
    return matches(start) ? start : start.find_node(matches);
}

void appendAttributes(pugi::xml_node element, const Attributes& attributes)
{
    for (const auto& [name, value] : attributes)
        element.append_attribute(name.c_str()).set_value(value.c_str());
}

pugi::xml_node appendElement(pugi::xml_node parent, std::string_view name, const Attributes& attributes)
{
    const pugi::xml_node element = parent.append_child(std::string(name).c_str());
    appendAttributes(element, attributes);
    return element;
}

pugi::xml_parse_result loadXml(pugi::xml_document& document, std::string_view text, unsigned options)
{
    return document.load_string(std::string(text).c_str(), options);
}

}  // namespace nolta::EKasa
