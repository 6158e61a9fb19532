/*
 * Builds the body of a request, or finds the parts of a parsed message and keeps handles to them.
 * Requests are strict: binding throws when a needed element is missing. Answers are lenient:
 * missing parts stay null nodes, which pugixml reads as empty, and the reader of the answer
 * decides what that means. The handles point into the document and own nothing, so it must outlive
 * them.
 */
#include "ekasa/client/xml_body.h"

#include <string>

#include "ekasa/client/signature_names.h"
#include "ekasa/client/xml.h"
#include "foundation/constants.h"
#include "foundation/errors.h"
#include "platform/code_page.h"

namespace nolta::EKasa {
namespace {

constexpr short kErrIncompleteLocationRequest = -1114;

/// Returns the request element, which holds the header and the data.
pugi::xml_node createRequest(XmlBody& parts, pugi::xml_node envelope, std::string_view requestName,
                             std::string_view dataName)
{
    // The Id is what the XML signature can refer to, and the wsu prefix is declared on the same
    // element that uses it.
    parts.body = appendElement(envelope, kSoapBody, {{"xmlns:wsu", kUtilityNamespace}, {"wsu:Id", kBodyId}});
    const pugi::xml_node request =
        appendElement(parts.body, requestName, {{"xmlns:ekasa", std::string(kEkasaNamespace)}});
    parts.header = appendElement(request, kEkasaHeader);
    parts.data = appendElement(request, dataName);
    return request;
}

/// Tells whether all three elements are there.
bool findParts(XmlBody& parts, pugi::xml_node envelope, std::string_view dataName)
{
    parts.body = findElement("Body", envelope);
    // Searching inside the body passes over SOAP's own Header, which stands beside it.
    parts.header = findElement("Header", parts.body);
    parts.data = findElement(dataName, parts.body);
    // The body needs no test of its own: both parts were looked for inside it, and a null body
    // yields null parts.
    return parts.header && parts.data;
}

/// SOAP's own header is only the container of others.
bool isSoapHeader(pugi::xml_node node)
{
    // All three conditions count: an element named Header elsewhere, or in another namespace, is
    // still treated as an eKasa header.
    return localName(node) == "Header" && localName(node.parent()) == "Envelope" && namespaceOf(node) == kSoapNamespace;
}

bool isNamedHeader(pugi::xml_node node)
{
    return node.type() == pugi::node_element && localName(node) == "Header" && !isSoapHeader(node);
}

/// The first eKasa header within `start`, which may be the SOAP envelope.
pugi::xml_node findEkasaHeader(pugi::xml_node start)
{
    return start.find_node(isNamedHeader);
}

std::vector<pugi::xml_node> allHeaders(pugi::xml_node envelope)
{
    std::vector<pugi::xml_node> headers;
    // find_node serves here as a plain walk over the descendants, in document order.
    envelope.find_node([&headers](pugi::xml_node node) {
        if (isNamedHeader(node))
            headers.push_back(node);
        return false;  // On through the whole answer.
    });
    return headers;
}

/// An answer's eKasa header stands in the body, or in the SOAP header. A fault may carry one in its detail.
void bindResponse(XmlResponse& parts, pugi::xml_node envelope, std::string_view dataName)
{
    parts.root = envelope;
    parts.fault = findElement("Fault", envelope);
    // With a fault the search gets a null node, so body, header and data all become null and
    // nothing beside the fault can pass for a confirmation.
    findParts(parts, parts.fault ? pugi::xml_node() : envelope, dataName);
    if (parts.fault)
        parts.header = findEkasaHeader(parts.fault.parent());
    if (!parts.header)
        parts.header = findEkasaHeader(envelope.parent());
    parts.headers = allHeaders(envelope);
}

}  // namespace

void XmlReceiptRequest::create(pugi::xml_node envelope)
{
    const pugi::xml_node request = createRequest(*this, envelope, kEkasaRegisterReceiptRequest, kEkasaReceiptData);
    // Appended after the header and the data, so it comes last in the request element.
    validationCode = appendElement(request, kEkasaValidationCode);
    appendElement(validationCode, kEkasaPkp, {{"cipher", "RSA2048"}, {"digest", "SHA256"}, {"encoding", "base64"}});
    appendElement(validationCode, kEkasaOkp, {{"digest", "SHA1"}, {"encoding", "base16"}});
}

void XmlReceiptRequest::bind(pugi::xml_node envelope)
{
    const bool found = findParts(*this, envelope, "ReceiptData");
    validationCode = findElement("ValidationCode", body);
    // The parts are assigned before this check, so after a throw some of them may be set and
    // others null.
    if (!found || !validationCode)
        throw XmlNodeException("Missing node in receipt body");
}

void XmlLocationRequest::create(pugi::xml_node envelope)
{
    createRequest(*this, envelope, kEkasaRegisterLocationRequest, kEkasaLocationData);
}

void XmlLocationRequest::bind(pugi::xml_node envelope)
{
    if (!findParts(*this, envelope, "LocationData"))
        throw FmException(kErrIncompleteLocationRequest, "Nepodarilo sa načítať všetky xml elementy"_cp1250);
}

void XmlReceiptResponse::bind(pugi::xml_node envelope)
{
    // Throws nothing for a missing part, unlike the binding of requests.
    bindResponse(*this, envelope, "ReceiptData");
}

void XmlLocationResponse::bind(pugi::xml_node envelope)
{
    bindResponse(*this, envelope, "LocationData");
}

}  // namespace nolta::EKasa
