/*
 * Builds the WS-Security header as a skeleton with empty places for the certificate, the digest
 * and the signature, and keeps handles to them. create() appends the elements and ends with
 * bind(), which finds the places by name just as it does in a parsed message. The handles point
 * into the pugixml document and are good only while it lives. The digest has to be filled in
 * before SignedInfo is signed, because the signature covers it.
 */
#include "ekasa/client/xml_head.h"

#include <string>

#include "ekasa/client/signature_names.h"
#include "ekasa/client/xml.h"
#include "foundation/constants.h"

namespace nolta::EKasa {
namespace {

constexpr char kTokenId[] = "id-TheWsuId";

std::string referenceTo(const char* id)
{
    return std::string("#") + id;
}

void appendCanonicalization(pugi::xml_node parent, std::string_view name)
{
    const pugi::xml_node method = appendElement(parent, name, {{"Algorithm", kExclusiveCanonicalization}});
    // The standard asks for a PrefixList here, but this is the form that the server is known to accept.
    appendElement(method, "ec:InclusiveNamespaces", {{"xmlns:ec", kExclusiveCanonicalization}});
}

void appendSignedInfo(pugi::xml_node signature)
{
    const pugi::xml_node signedInfo = appendElement(signature, "ds:SignedInfo");
    appendCanonicalization(signedInfo, "ds:CanonicalizationMethod");
    appendElement(signedInfo, "ds:SignatureMethod", {{"Algorithm", kRsaSha256Signature}});

    // The URI names the element that is digested by its id, so the SOAP body has to carry kBodyId
    // for the reference to resolve.
    const pugi::xml_node reference = appendElement(signedInfo, "ds:Reference", {{"URI", referenceTo(kBodyId)}});
    appendCanonicalization(appendElement(reference, "ds:Transforms"), "ds:Transform");
    appendElement(reference, "ds:DigestMethod", {{"Algorithm", kSha256Digest}});
    appendElement(reference, "ds:DigestValue");
}

void appendKeyInfo(pugi::xml_node signature)
{
    const pugi::xml_node keyInfo = appendElement(signature, "ds:KeyInfo", {{"Id", "TheKeyInfo"}});
    const pugi::xml_node tokenReference =
        appendElement(keyInfo, "wsse:SecurityTokenReference", {{"wsu:Id", "id-TheSecurityTokenReference"}});
    // Leads from the signature to the certificate: "#id-TheWsuId" is the token's own wsu:Id with a
    // hash in front, so both have to change together.
    appendElement(tokenReference, "wsse:Reference", {{"ValueType", kX509Token}, {"URI", referenceTo(kTokenId)}});
}

}  // namespace

void XmlHead::create(pugi::xml_node envelope)
{
    // The wsu and wsse prefixes are declared here because the token and the key reference below
    // use them.
    const pugi::xml_node security =
        appendElement(appendElement(envelope, kSoapHeader), "wsse:Security",
                      {{"xmlns:wsu", kUtilityNamespace}, {"xmlns:wsse", kSecurityNamespace}});
    appendElement(security, "wsse:BinarySecurityToken",
                  {{"EncodingType", kBase64Encoding}, {"wsu:Id", kTokenId}, {"ValueType", kX509Token}});

    const pugi::xml_node signature =
        appendElement(security, "ds:Signature", {{"Id", "id-TheSignature"}, {"xmlns:ds", kSignatureNamespace}});
    appendSignedInfo(signature);
    appendElement(signature, "ds:SignatureValue");
    appendKeyInfo(signature);
    bind(envelope);
}

void XmlHead::bind(pugi::xml_node envelope)
{
    const pugi::xml_node header = findElement("Header", envelope);
    binarySecurityToken = findElement("BinarySecurityToken", header);
    signedInfo = findElement("SignedInfo", header);
    // Searched within signedInfo, which therefore has to be found first.
    digestValue = findElement("DigestValue", signedInfo);
    signatureValue = findElement("SignatureValue", header);
}

}  // namespace nolta::EKasa
