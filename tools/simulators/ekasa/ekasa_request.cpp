/*
 * Parses a registration request into an EkasaRequest and checks it in a fixed order: structure,
 * certificate, XML signature and, for receipts, the validation codes. A check that fails throws a
 * Refusal through require(), which ends the work at the first fault; inspectEkasaRequest() turns
 * it into an error code and text. The request is filled in place, so a refused one keeps whatever
 * was read before. The only state that outlasts a call is the certificate cached for each thread.
 */
#include "simulators/ekasa/ekasa_request.h"

#include <initializer_list>

#include <fmt/format.h>

#include "simulators/tls/openssl_support.h"

namespace sim {
namespace {

constexpr std::string_view kSecurityNamespace =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
constexpr std::string_view kSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";
constexpr std::string_view kExclusiveCanonicalization = "http://www.w3.org/2001/10/xml-exc-c14n#";
constexpr std::string_view kRsaSha256 = "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256";
constexpr std::string_view kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";

// Carries the first failed check up to inspectEkasaRequest(), which catches it; it does not leave
// this namespace.
struct Refusal {
    int code;
    std::string text;
};

void require(bool condition, int code, std::string_view text)
{
    // The text is copied because the view may point into a temporary, as it does when
    // requireAttributes() formats its message.
    if (!condition)
        throw Refusal{code, std::string(text)};
}

void requireAttributes(const XmlAttributes& attributes, std::initializer_list<const char*> names)
{
    // Only presence is checked, so an attribute with an empty value passes. The first missing name
    // in list order is the one reported.
    for (const char* name : names)
        require(attributes.contains(name), kEkasaBadInput, fmt::format("Zlé vstupné hodnoty: chýba {}.", name));
}

void readReceipt(XmlElement message, EkasaRequest& request)
{
    const XmlElement data = message.child(kEkasaNamespace, "ReceiptData");
    request.data = data.attributes();
    for (const XmlElement& item : data.child(kEkasaNamespace, "Items").children())
        request.items.push_back(item.attributes());

    const XmlElement codes = message.child(kEkasaNamespace, "ValidationCode");
    request.pkp = codes.child(kEkasaNamespace, "PKP").text();
    request.okp = codes.child(kEkasaNamespace, "OKP").text();
    // Exception is required of receipts only. These checks come after the reading, so a refused
    // receipt still shows its items and codes.
    requireAttributes(request.header, {"Exception"});
    requireAttributes(request.data, {"Amount", "IssueDate", "ReceiptNumber", "ReceiptType", "Paragon"});
}

void readLocation(XmlElement message, EkasaRequest& request)
{
    const XmlElement data = message.child(kEkasaNamespace, "LocationData");
    request.data = data.attributes();
    const std::vector<XmlElement> places = data.child(kEkasaNamespace, "Location").children();
    // Both no place and more than one are refused. The check also has to precede front(), which is
    // undefined on an empty vector.
    require(places.size() == 1, kEkasaBadInput, "Zlé vstupné hodnoty: chýba poloha.");
    request.location = places.front().attributes();
    request.locationText = places.front().text();
}

void readBody(XmlElement body, EkasaRequest& request)
{
    // A location request is looked for first, so it wins if the body holds both kinds.
    const XmlElement location = body.child(kEkasaNamespace, "RegisterLocationRequest");
    const XmlElement message = location ? location : body.child(kEkasaNamespace, "RegisterReceiptRequest");
    require(static_cast<bool>(message), kEkasaBadInput, "Zlé vstupné hodnoty: správa nie je požiadavkou eKasa.");

    request.isLocation = static_cast<bool>(location);
    request.header = message.child(kEkasaNamespace, "Header").attributes();
    (location ? readLocation : readReceipt)(message, request);
    // The attributes common to both kinds are checked after those of the kind itself: a receipt
    // without Amount and Dic is refused for Amount. Later code relies on these checks when it
    // looks attributes up with at().
    requireAttributes(request.header, {"RequestDate", "SwId", "Uuid", "SendingCount"});
    requireAttributes(request.data, {"Dic", "CashRegisterCode", "CreateDate"});
}

/// Decoding a certificate costs more than all the checks together, and a connection brings the same one every time.
const X509& readCertificate(XmlElement security)
{
    // Being thread_local, the cache needs no lock. The returned reference holds until the same
    // thread reads a different certificate.
    thread_local std::string der;
    thread_local Certificate certificate;
    // A token that cannot be decoded is cached as a null certificate, so sending it again skips
    // the decoding but is still refused below. An empty first token equals the initial `der` and
    // ends the same way.
    if (std::string sent = fromBase64(security.child(kSecurityNamespace, "BinarySecurityToken").text()); sent != der) {
        der = std::move(sent);
        // d2i_X509 moves the pointer it is given, hence a separate cursor, taken after `der` has
        // its new content.
        const unsigned char* cursor = asBytes(der);
        certificate.reset(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    }
    require(certificate != nullptr, kEkasaBadSignature, "Chyba v podpise dátovej správy: chýba certifikát.");
    return *certificate;
}

bool isSignedBy(const X509& certificate, std::string_view text, std::string_view signatureBase64)
{
    const std::string signature = fromBase64(signatureBase64);
    const Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    // OpenSSL reports failure as 0 or as a negative number, so the results are compared with 1
    // instead of being used as booleans. The key is borrowed from the certificate and must not be
    // freed.
    return EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, X509_get0_pubkey(&certificate)) == 1 &&
           EVP_DigestVerify(context.get(), asBytes(signature), signature.size(), asBytes(text), text.size()) == 1;
}

std::string algorithmOf(XmlElement parent, std::string_view name)
{
    return parent.child(kSignatureNamespace, name).attribute("Algorithm");
}

void checkSignature(XmlElement signature, XmlElement body, const X509& certificate)
{
    const XmlElement signedInfo = signature.child(kSignatureNamespace, "SignedInfo");
    const XmlElement reference = signedInfo.child(kSignatureNamespace, "Reference");
    // The checks below compute exactly these algorithms, so a request that declares others is
    // refused before anything is compared.
    require(algorithmOf(signedInfo, "CanonicalizationMethod") == kExclusiveCanonicalization &&
                algorithmOf(signedInfo, "SignatureMethod") == kRsaSha256 &&
                algorithmOf(reference.child(kSignatureNamespace, "Transforms"), "Transform") ==
                    kExclusiveCanonicalization &&
                algorithmOf(reference, "DigestMethod") == kSha256,
            kEkasaBadSignature, "Chyba v podpise dátovej správy: nepodporovaný algoritmus.");
    // The reference must point at this very body: an Id of "abc" needs the URI "#abc". The digest
    // is compared as base64 text, not as bytes.
    require(reference.attribute("URI") == "#" + body.attribute("Id") &&
                reference.child(kSignatureNamespace, "DigestValue").text() ==
                    toBase64(digestOf(body.canonicalForm(), EVP_sha256())),
            kEkasaBadSignature, "Chyba v podpise dátovej správy: odtlačok tela nesúhlasí.");
    // The signature covers SignedInfo, and the body only through the digest in it. Both checks are
    // therefore needed to bind the body to the certificate.
    require(isSignedBy(certificate, signedInfo.canonicalForm(),
                       signature.child(kSignatureNamespace, "SignatureValue").text()),
            kEkasaBadSignature, "Chyba v podpise dátovej správy.");
}

std::string okpOf(std::string_view pkp)
{
    std::string okp;
    for (const char byte : digestOf(fromBase64(pkp), EVP_sha1())) {
        // The 20 bytes of a SHA-1 digest give 40 digits in five groups of eight. A dash is due at
        // lengths 8, 17, 26 and 35, each of which leaves 8 when divided by 9, so the result has 44
        // characters and no dash at the end.
        if (okp.size() % 9 == 8)
            okp += '-';
        okp += fmt::format("{:02X}", static_cast<unsigned char>(byte));
    }
    return okp;
}

void checkValidationCodes(const EkasaRequest& request, const X509& certificate)
{
    const XmlAttributes& data = request.data;
    // The schema's decimal type has no negative zero.
    const std::string amount = data.at("Amount") == "-0.00" ? "0.00" : data.at("Amount");
    // Order, separators and spelling must match what the client signed byte for byte, so the
    // attributes are used as the texts that arrived.
    const std::string signedText =
        fmt::format("{}|{}|{}|{}|{}|{}", data.at("Dic"), data.at("CashRegisterCode"), data.at("ReceiptType"),
                    data.at("ReceiptNumber"), data.at("CreateDate"), amount);
    // PKP comes first, so it is the code reported when both are wrong. The OKP has to match
    // exactly, with upper-case digits and dashes.
    require(isSignedBy(certificate, signedText, request.pkp), kEkasaBadPkp, "Nesprávna hodnota PKP.");
    require(request.okp == okpOf(request.pkp), kEkasaBadOkp, "Nesprávna hodnota OKP.");
}

void readAndCheck(EkasaRequest& request)
{
    const XmlDocument document(request.xml);
    const XmlElement envelope = document.root();
    require(envelope.is(kSoapNamespace, "Envelope"), kEkasaBadInput, "Zlé vstupné hodnoty: správa nie je SOAP 1.2.");
    const XmlElement body = envelope.child(kSoapNamespace, "Body");
    // Reading the body first means that a structural fault is reported ahead of a bad signature,
    // and that the request is already filled in when the signature fails.
    readBody(body, request);

    const XmlElement security = envelope.child(kSoapNamespace, "Header").child(kSecurityNamespace, "Security");
    const X509& certificate = readCertificate(security);
    checkSignature(security.child(kSignatureNamespace, "Signature"), body, certificate);
    if (!request.isLocation)
        checkValidationCodes(request, certificate);
}

}  // namespace

EkasaRequest inspectEkasaRequest(std::string_view xml)
{
    EkasaRequest request;
    request.xml = xml;
    try {
        // Only a Refusal becomes an error code; any other exception passes on to the caller.
        readAndCheck(request);
    } catch (const Refusal& refusal) {
        request.errorCode = refusal.code;
        request.errorText = refusal.text;
    }
    return request;
}

}  // namespace sim
