/*
 * Turns a pugixml element and its subtree into canonical text by recursion, without changing the
 * tree. Each level writes its child elements first, then its own text, and wraps both in a start
 * tag with sorted attributes. Text and attribute values share one escaping routine but pass it
 * different sets of special characters.
 */
#include "ekasa/client/canonical_xml.h"

#include <algorithm>
#include <cctype>
#include <set>

#include <fmt/format.h>

#include "foundation/errors.h"

namespace nolta::EKasa {
namespace {

/// Far more than any request has. A damaged one from the CHDU must not exhaust the stack.
constexpr int kDeepestNesting = 64;

// The default case writes a control character as an upper-case hexadecimal reference: a carriage
// return becomes &#xD; and a tab &#x9;.
std::string referenceTo(char character)
{
    switch (character) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return fmt::format("&#x{:X};", static_cast<int>(character));
    }
}

std::string escape(std::string_view text, std::string_view special)
{
    std::string escaped;
    for (const char character : text) {
        if (special.find(character) == std::string_view::npos)
            escaped += character;
        else
            escaped += referenceTo(character);
    }
    return escaped;
}

// Ignores case, and finds the word anywhere in the name, so both xmlns and xmlns:ekasa match.
bool declaresNamespace(pugi::xml_attribute attribute)
{
    // The unsigned parameter matters: std::tolower is undefined for a negative char.
    const auto sameLetter = [](unsigned char letter, char lowerCase) { return std::tolower(letter) == lowerCase; };
    return !std::ranges::search(std::string_view(attribute.name()), std::string_view("xmlns"), sameLetter).empty();
}

std::string canonicalElement(pugi::xml_node element, std::string_view topNamespaces, int depth)
{
    // Text, comments and other non-element children add nothing here; the parent fetches its text
    // itself.
    if (element.type() != pugi::node_element)
        return "";
    // The top element has depth 0, so 65 levels pass and the 66th throws.
    if (depth > kDeepestNesting)
        throw XmlNodeException(element.name());
    std::string content;
    // Children get no inherited declaration, which would otherwise be repeated on each of them.
    for (const pugi::xml_node child : element.children())
        content += canonicalElement(child, {}, depth + 1);
    content += escape(element.text().get(), "&<>\r");
    // An element without content still gets a separate end tag, as canonical XML demands: <a></a>,
    // not <a/>.
    return fmt::format("<{0}{1}{2}>{3}</{0}>", element.name(), topNamespaces, canonicalAttributes(element), content);
}

}  // namespace

std::string canonicalXml(pugi::xml_node element, std::string_view topNamespaces)
{
    return canonicalElement(element, topNamespaces, 0);
}

std::string canonicalAttributes(pugi::xml_node element)
{
    // The sets do the sorting, by the finished text of each entry, so the attributes' order in the
    // document has no effect.
    std::set<std::string> declarations;
    std::set<std::string> others;
    for (const pugi::xml_attribute attribute : element.attributes()) {
        if (declaresNamespace(attribute))
            declarations.insert(fmt::format(R"( {}="{}")", attribute.name(), attribute.value()));
        else
            others.insert(fmt::format(R"( {}="{}")", attribute.name(), escapeAttributeValue(attribute.value())));
    }
    return fmt::format("{}{}", fmt::join(declarations, ""), fmt::join(others, ""));
}

std::string escapeAttributeValue(std::string_view value)
{
    return escape(value, "&<\"\t\n\r");
}

}  // namespace nolta::EKasa
