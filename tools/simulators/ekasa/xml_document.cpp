/*
 * Gives read-only access to XML parsed by libxml2. XmlDocument parses in its constructor and owns
 * the tree; root, child and children hand out XmlElement values that merely point into it, so an
 * element may be used only while its document or a copy of that lives. An element without a node
 * answers with empty values, which lets lookups be chained and tested once at the end.
 */
#include "simulators/ekasa/xml_document.h"

#include <mutex>

#include <libxml/c14n.h>
#include <libxml/parser.h>

namespace sim {
namespace {

std::string toString(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string contentOf(const xmlNode* node)
{
    // libxml2 allocates this text, so it must go back through xmlFree.
    const std::unique_ptr<xmlChar, xmlFreeFunc> content(xmlNodeGetContent(node), xmlFree);
    return toString(content.get());
}

/// A namespace declaration has no parent link of its own, so libxml2 hands its element over separately.
int isInSubtree(void* top, xmlNode* node, xmlNode* parent)
{
    // An attribute's parent is its element, so the walk serves attributes too. A nonzero result
    // makes libxml2 write the node.
    const xmlNode* ancestor = node && node->type != XML_NAMESPACE_DECL ? node : parent;
    while (ancestor && ancestor != top)
        ancestor = ancestor->parent;
    return ancestor != nullptr;
}

int appendToString(void* target, const char* data, int size)
{
    static_cast<std::string*>(target)->append(data, static_cast<std::size_t>(size));
    return size;
}

xmlDoc* parse(std::string_view text)
{
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    // There is no recovery option here, so text that is not well-formed gives null.
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

}  // namespace

std::string XmlElement::localName() const
{
    return node_ ? toString(node_->name) : "";
}

bool XmlElement::is(std::string_view namespaceUri, std::string_view name) const
{
    // An element in no namespace never matches, not even an empty URI.
    return node_ && node_->ns && toString(node_->ns->href) == namespaceUri && localName() == name;
}

std::vector<XmlElement> XmlElement::children() const
{
    std::vector<XmlElement> elements;
    for (const xmlNode* node = node_ ? node_->children : nullptr; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            elements.emplace_back(node);
    }
    return elements;
}

XmlElement XmlElement::child(std::string_view namespaceUri, std::string_view name) const
{
    for (const XmlElement& element : children()) {
        if (element.is(namespaceUri, name))
            return element;
    }
    return XmlElement();
}

XmlAttributes XmlElement::attributes() const
{
    XmlAttributes values;
    // Attributes with the same local name in different namespaces share one entry, and the last
    // one fills it.
    for (const xmlAttr* attribute = node_ ? node_->properties : nullptr; attribute; attribute = attribute->next)
        values[toString(attribute->name)] = contentOf(attribute->children);
    return values;
}

std::string XmlElement::text() const
{
    return contentOf(node_);
}

std::string XmlElement::canonicalForm() const
{
    std::string form;
    if (node_) {
        xmlOutputBuffer* output = xmlOutputBufferCreateIO(appendToString, nullptr, &form, nullptr);
        // Comments are left out. A namespace declared on an ancestor is written where the subtree
        // uses it.
        xmlC14NExecute(node_->doc, isInSubtree, const_cast<xmlNode*>(node_), XML_C14N_EXCLUSIVE_1_0, nullptr, 0,
                       output);
        // Flushes what is still buffered; until then form may lack its end.
        xmlOutputBufferClose(output);
    }
    return form;
}

XmlDocument::XmlDocument(std::string_view text) : document_(parse(text), xmlFreeDoc) {}

XmlElement XmlDocument::root() const
{
    return XmlElement(document_ ? xmlDocGetRootElement(document_.get()) : nullptr);
}

}  // namespace sim
