#include "ekasa/client/auth.h"

#include <fmt/format.h>

#include "ekasa/client/certificate_subject.h"
#include "ekasa/client/xml.h"
#include "foundation/base64.h"
#include "foundation/errors.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/code_page.h"
#include "platform/files.h"

namespace nolta::EKasa {
namespace {

constexpr short kErrBadAuthenticationData = -1117;

void requireFile(const std::string& path, std::string_view description)
{
    if (!fileExists(path))
        throw FmException(kErrXmlNotLoaded, fmt::format("{}: '{}' neexistuje!", description, path));
}

void requireParsed(const pugi::xml_parse_result& parsed)
{
    if (!parsed)
        throw FmException(kErrXmlNotLoaded, "Xml data sa nepodarilo načítať"_cp1250);
}

std::string indentedText(const pugi::xml_document& document)
{
    std::string text;
    StringWriter writer(text);
    document.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration);
    return text;
}

std::string cleanAlias(std::string_view text)
{
    const std::string alias = keepDigitsAndMinus(text);
    return alias.size() == 16 || alias.size() == 17 ? alias : "";
}

bool nameOneRegister(const Identity& identity, const AuthData& authData, const OpenSSL::Pkcs12& keyStore)
{
    const std::string& code = identity.organizationUnit().cashRegisterCode();
    return identity.isComplete() && authData.certificateAlias() == code &&
           certificateSubjectFields(keyStore).organizationUnit == code;
}

}  // namespace

Auth::Auth(std::string_view authenticationXml, std::string_view identityXml, std::string password)
    : password_(std::move(password))
{
    requireParsed(loadXml(authentication_, authenticationXml));
    requireParsed(loadXml(identity_, identityXml));
}

Auth::Auth(const Files& files, std::string password) : password_(std::move(password))
{
    requireFile(files.authenticationPath, "Autentifikačný úbor"_cp1250);
    requireFile(files.identityPath, "Identifikačný súbor"_cp1250);
    requireParsed(authentication_.load_file(platform::nativePath(files.authenticationPath).c_str()));
    requireParsed(identity_.load_file(platform::nativePath(files.identityPath).c_str()));
}

std::string Auth::certificateData() const
{
    return findElement("Data", authentication_).text().get();
}

std::string Auth::authenticationText() const
{
    return indentedText(authentication_);
}

std::string Auth::identityText() const
{
    return indentedText(identity_);
}

AuthData::AuthData(const Auth& auth) : password_(auth.password())
{
    const pugi::xml_node data = findElement("Data", auth.authentication());
    const pugi::xml_node alias = findElement("CertificateAlias", auth.authentication());
    if (!data || !alias || !findElement("KeyStoreType", auth.authentication()))
        throw FmException(kErrBadAuthenticationData, "Xml dokument nie je v správnom formáte"_cp1250);
    data_ = base64Decode(data.text().get());
    certificateAlias_ = cleanAlias(alias.text().get());
}

std::unique_ptr<OpenSSL::Pkcs12> AuthData::keyStore() const
{
    return std::make_unique<OpenSSL::Pkcs12>(data_, password_);
}

std::unique_ptr<Identity> identityFromDocuments(const Auth& auth)
{
    return parseIdentityData(auth.identity());
}

bool validateAuthData(const Auth& auth, std::string& message)
{
    try {
        const AuthData authData(auth);
        const auto identity = identityFromDocuments(auth);
        const auto keyStore = authData.keyStore();
        if (!identity || !nameOneRegister(*identity, authData, *keyStore)) {
            message = identity ? "ORP sa nezhodujú"_cp1250 : "Bad xml structure";
            return false;
        }
        if (!keyStore->isValid())
            message = "Certifikát je neplatný"_cp1250;
        return true;
    } catch (const std::runtime_error& error) {
        message = error.what();
        return false;
    }
}

}  // namespace nolta::EKasa
