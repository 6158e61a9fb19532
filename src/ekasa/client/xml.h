#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "ekasa/model/vocabulary.h"

namespace nolta::EKasa {

/// The node's name without its namespace prefix.
std::string_view localName(pugi::xml_node node);

/// The namespace that the node's prefix, or the default namespace where it has none, stands for in its scope; empty
/// when nothing declares it.
std::string_view namespaceOf(pugi::xml_node node);

/// The first element, depth first from `start` itself, whose whole name or local name is `name`; else a null node.
pugi::xml_node findElement(std::string_view name, pugi::xml_node start);

void appendAttributes(pugi::xml_node element, const Attributes& attributes);
pugi::xml_node appendElement(pugi::xml_node parent, std::string_view name, const Attributes& attributes = {});

/// Loads UTF-8 text, which ends at its first NUL, if it has one.
pugi::xml_parse_result loadXml(pugi::xml_document& document, std::string_view text,
                               unsigned options = pugi::parse_default);

/// Collects what pugixml writes.
class StringWriter : public pugi::xml_writer {
public:
    explicit StringWriter(std::string& target) : target_(target) {}

    void write(const void* data, std::size_t size) override { target_.append(static_cast<const char*>(data), size); }

private:
    std::string& target_;
};

}  // namespace nolta::EKasa
