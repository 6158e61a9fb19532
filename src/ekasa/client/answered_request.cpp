#include "ekasa/client/answered_request.h"

#include "ekasa/client/registration_result.h"
#include "ekasa/client/xml.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

constexpr char kRequestUuid[] = "RequestUuid";

std::string_view localAttributeName(pugi::xml_attribute attribute)
{
    const std::string_view name = attribute.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<Unanswered> whyNotNamed(std::string_view named, std::string_view asked)
{
    if (named.empty())
        return Unanswered{"má hlavičku, ktorá nemenuje žiadnu požiadavku"_cp1250};
    if (!isSameIdentifier(named, asked))
        return Unanswered{"patrí k inej požiadavke: "_cp1250 + std::string(named)};
    return std::nullopt;
}

/// A `RequestUuid` of any prefix on any element, be it a header or not.
std::optional<Unanswered> whyNotNamedAnywhere(pugi::xml_node node, std::string_view asked)
{
    for (const pugi::xml_attribute attribute : node.attributes()) {
        if (localAttributeName(attribute) != std::string_view(kRequestUuid))
            continue;
        if (std::optional<Unanswered> unnamed = whyNotNamed(attribute.value(), asked))
            return unnamed;
    }
    for (const pugi::xml_node child : node.children()) {
        if (std::optional<Unanswered> unnamed = whyNotNamedAnywhere(child, asked))
            return unnamed;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Unanswered> whyNoWordOn(std::string_view asked, const XmlResponse& answer)
{
    for (const pugi::xml_node header : answer.headers) {
        const std::string_view space = namespaceOf(header);
        if (space != kEkasaNamespace)
            return Unanswered{"má hlavičku iného menného priestoru: "_cp1250 + std::string(space)};
        if (std::optional<Unanswered> unnamed = whyNotNamed(header.attribute(kRequestUuid).value(), asked))
            return unnamed;
    }
    return whyNotNamedAnywhere(answer.root, asked);
}

}  // namespace nolta::EKasa
