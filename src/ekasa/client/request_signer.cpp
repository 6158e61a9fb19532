/*
 * Signs a request in two layers that share one RSA key. The validation code signs a few receipt
 * fields, and its PKP and OKP are written into the body. The envelope signature then covers the
 * whole body, so writeValidationCode has to run before signEnvelope.
 */
#include "ekasa/client/request_signer.h"

#include <fmt/format.h>

#include "ekasa/client/canonical_xml.h"
#include "ekasa/client/crypto/digest.h"
#include "ekasa/client/signature_names.h"
#include "ekasa/client/xml.h"
#include "ekasa/model/software_id.h"
#include "foundation/base64.h"

namespace nolta::EKasa {
namespace {

/// The SHA-1 digest of the raw PKP, in five groups of eight digits.
std::string okpOf(std::string_view pkpSignature)
{
    constexpr std::size_t kGroupSize = 8;
    std::string okp = sha1Hex(pkpSignature);
    // Each step is one more than the group, since the dash just inserted shifts the rest: 40
    // digits get dashes at 8, 17, 26 and 35, which makes 44 characters.
    for (std::size_t dash = kGroupSize; dash < okp.size(); dash += kGroupSize + 1)
        okp.insert(dash, 1, '-');
    return okp;
}

std::string declaration(std::string_view prefix, std::string_view uri)
{
    // The leading space lets the declaration follow an element's name directly.
    return fmt::format(R"( xmlns:{}="{}")", prefix, uri);
}

void setText(pugi::xml_node element, const std::string& text)
{
    // Setting replaces the element's earlier text, so a request can be signed again without piling
    // up values.
    element.text().set(text.c_str());
}

}  // namespace

std::string pkpInput(const Envelope& receiptRequest)
{
    const auto value = [&](const char* name) -> std::string_view {
        return receiptRequest.body().data.attribute(name).value();
    };
    // The server reads the amount as a decimal number, and those have no negative zero.
    const std::string_view amount = value("Amount") == "-0.00" ? "0.00" : value("Amount");
    return fmt::format("{}|{}|{}|{}|{}|{}", value("Dic"), value("CashRegisterCode"), value("ReceiptType"),
                       value("ReceiptNumber"), value("CreateDate"), amount);
}

RequestSigner::RequestSigner(const OpenSSL::Pkcs12& keyStore)
    : keys_(keyStore), certificate_(keyStore.certificateBase64())
{}

void RequestSigner::writeValidationCode(Envelope& request) const
{
    const auto* receipt = dynamic_cast<const XmlReceiptRequest*>(&request.body());
    if (!receipt)
        return;
    const std::string pkpSignature = sign(pkpInput(request));
    setText(findElement("PKP", receipt->validationCode), base64Encode(pkpSignature));
    // The digest is taken over the raw signature bytes, not over the base64 text stored in the
    // PKP.
    setText(findElement("OKP", receipt->validationCode), okpOf(pkpSignature));
}

void RequestSigner::signEnvelope(Envelope& request) const
{
    const XmlHead& head = request.head();
    setText(head.binarySecurityToken, certificate_);

    // The body is canonicalized as an element on its own, so the declaration of its soap-env
    // prefix is handed along.
    const std::string body = canonicalXml(request.body().body, declaration("soap-env", kSoapNamespace));
    setText(head.digestValue, OpenSSL::sha256(body));

    // SignedInfo is canonicalized only after the digest is written, because the signature vouches
    // for the body through that digest.
    const std::string signedInfo = canonicalXml(head.signedInfo, declaration("ds", kSignatureNamespace));
    setText(head.signatureValue, base64Encode(sign(signedInfo)));
}

std::string RequestSigner::sign(std::string_view text) const
{
    return keys_.sign(OpenSSL::sha256Digest(text));
}

}  // namespace nolta::EKasa
