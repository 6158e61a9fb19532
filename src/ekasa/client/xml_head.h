#pragma once

#include <pugixml.hpp>

namespace nolta::EKasa {

/// The places in a message's WS-Security header that signing fills. An element that the message lacks is null.
struct XmlHead {
    /// Appends the SOAP header, still without certificate, digest and signature, to the envelope element.
    void create(pugi::xml_node envelope);
    /// Finds the places in a parsed message.
    void bind(pugi::xml_node envelope);

    pugi::xml_node binarySecurityToken;
    pugi::xml_node signedInfo;
    pugi::xml_node digestValue;
    pugi::xml_node signatureValue;
};

}  // namespace nolta::EKasa
