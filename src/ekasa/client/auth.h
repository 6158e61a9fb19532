#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "ekasa/client/crypto/pkcs12.h"
#include "ekasa/client/identity.h"

namespace nolta::EKasa {

/// The two documents that the tax authority issues for a register, with the password of its certificate.
class Auth {
public:
    struct Files {
        std::string authenticationPath;
        std::string identityPath;
    };

    /// Throws -1116 when either text is not XML.
    Auth(std::string_view authenticationXml, std::string_view identityXml, std::string password);
    /// Throws -1116 when either file is missing or is not XML.
    Auth(const Files& files, std::string password);

    /// The key store in base64; empty when the document has none.
    std::string certificateData() const;
    /// The documents as indented UTF-8 text, as the CHDU keeps them.
    std::string authenticationText() const;
    std::string identityText() const;
    const std::string& password() const { return password_; }

    const pugi::xml_document& authentication() const { return authentication_; }
    const pugi::xml_document& identity() const { return identity_; }

private:
    pugi::xml_document authentication_;
    pugi::xml_document identity_;
    std::string password_;
};

/// The contents of the authentication document.
class AuthData {
public:
    /// Throws -1117 when the document lacks an element.
    explicit AuthData(const Auth& auth);

    /// The cash register code; empty when the document's alias cannot be one.
    const std::string& certificateAlias() const { return certificateAlias_; }
    /// Throws as OpenSSL::Pkcs12 does.
    std::unique_ptr<OpenSSL::Pkcs12> keyStore() const;

private:
    std::string data_;
    std::string password_;
    std::string certificateAlias_;
};

/// Null when the identity document lacks a required element; -507 when a value is outside the schema.
std::unique_ptr<Identity> identityFromDocuments(const Auth& auth);

/// Tells whether identity, alias and certificate name the same register. Every failure gives false, with its reason
/// in `message`. An expired certificate gives true, with a warning there; otherwise `message` is left alone.
bool validateAuthData(const Auth& auth, std::string& message);

}  // namespace nolta::EKasa
