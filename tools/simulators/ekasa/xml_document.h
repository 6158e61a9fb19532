#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// NOLINTBEGIN(bugprone-reserved-identifier): these are libxml2's own names.
struct _xmlDoc;
struct _xmlNode;
// NOLINTEND(bugprone-reserved-identifier)

namespace sim {

using XmlAttributes = std::map<std::string, std::string>;

/// An element of an XmlDocument, or none: every query of a missing element gives nothing.
class XmlElement {
public:
    explicit XmlElement(const _xmlNode* node = nullptr) : node_(node) {}
    explicit operator bool() const { return node_ != nullptr; }

    std::string localName() const;
    bool is(std::string_view namespaceUri, std::string_view name) const;
    std::vector<XmlElement> children() const;
    XmlElement child(std::string_view namespaceUri, std::string_view name) const;

    /// By their local names.
    XmlAttributes attributes() const;
    std::string attribute(const std::string& name) const { return attributes()[name]; }
    std::string text() const;
    /// The element and its subtree in Exclusive XML Canonicalization 1.0.
    std::string canonicalForm() const;

private:
    const _xmlNode* node_;
};

/// XML as libxml2 reads it: strictly, and with namespaces.
class XmlDocument {
public:
    explicit XmlDocument(std::string_view text);

    /// None when the text is not well-formed.
    XmlElement root() const;

private:
    std::shared_ptr<_xmlDoc> document_;
};

}  // namespace sim
