/*
 * Builds, reads back and writes SOAP messages as one pugixml tree. The tree belongs to document_,
 * while head_ and body_ find their elements in it, so they must be bound again whenever it is
 * loaded anew. A constructor first picks the body class for the message kind, then a request is
 * either bound to its parsed text or created element by element; a response waits for
 * loadResponse().
 */
#include "ekasa/client/envelope.h"

#include "ekasa/client/xml.h"
#include "foundation/constants.h"
#include "foundation/date_time.h"
#include "foundation/errors.h"
#include "foundation/text.h"

namespace nolta::EKasa {
namespace {

std::unique_ptr<XmlBody> makeBody(MessageKind kind)
{
    switch (kind) {
    case MessageKind::ReceiptRequest:
        return std::make_unique<XmlReceiptRequest>();
    case MessageKind::LocationRequest:
        return std::make_unique<XmlLocationRequest>();
    case MessageKind::LocationResponse:
        return std::make_unique<XmlLocationResponse>();
    default:
        return std::make_unique<XmlReceiptResponse>();
    }
}

// The kind is not stored with the text; the element inside tells it. A response has neither
// element and is refused.
MessageKind kindOfRequest(pugi::xml_node envelope)
{
    if (findElement("RegisterReceiptRequest", envelope))
        return MessageKind::ReceiptRequest;
    if (findElement("RegisterLocationRequest", envelope))
        return MessageKind::LocationRequest;
    throw XmlNodeException("Xml is missing body element");
}

}  // namespace

Envelope::Envelope(std::string_view storedRequest)
{
    // A location's text must come back as it was signed, even if it is all blanks.
    const auto parsed = loadXml(document_, storedRequest, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed)
        throw XmlParserException(parsed.description());
    // This makes body_, which bind() uses, so it has to come first.
    becomeKind(kindOfRequest(document_.document_element()));
    bind();
}

Envelope::Envelope(MessageKind kind)
{
    becomeKind(kind);
    if (kind == MessageKind::ReceiptRequest || kind == MessageKind::LocationRequest) {
        const pugi::xml_node root =
            appendElement(document_, kSoapEnvelope, {{"xmlns:soap-env", std::string(kSoapNamespace)}});
        head_.create(root);
        body_->create(root);
    }
}

bool Envelope::loadResponse(std::string_view text)
{
    receivedText_ = text;
    const bool parsed = loadXml(document_, text);
    // A failed parse can leave the part of the tree read so far. It is dropped, and bind() still
    // runs, so that head and body do not keep nodes of an earlier tree.
    if (!parsed)
        document_.reset();
    bind();
    return parsed;
}

// The CR is replaced in the finished text, since in the tree pugixml would escape the "&" of
// "&#13;" once more. Raw format adds no line breaks of its own.
std::string Envelope::toString() const
{
    std::string text;
    StringWriter writer(text);
    document_.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    // pugixml leaves a CR in element text as it is. The server would read it as LF, and the signature would fail.
    return replaceAll(text, "\r", "&#13;");
}

// A missing element is a null node in pugixml, whose text is empty, so no check is needed here or
// in the getters below.
std::string Envelope::pkp() const
{
    return findElement("PKP", body_->body).text().get();
}

std::string Envelope::okp() const
{
    return findElement("OKP", body_->body).text().get();
}

std::string Envelope::createDate() const
{
    return body_->data.attribute("CreateDate").value();
}

std::string Envelope::issueDate() const
{
    return body_->data.attribute("IssueDate").value();
}

unsigned Envelope::sendingCount() const
{
    return body_->header.attribute("SendingCount").as_uint();
}

// Changes an attribute that is there; where it is missing, pugixml ignores the call and nothing is
// added.
void Envelope::setSendingCount(unsigned count)
{
    body_->header.attribute("SendingCount").set_value(count);
}

// For a LocationRequest kind_ becomes LocationResponse, while body_ is still an
// XmlLocationRequest: the body follows the message itself, kind_ its answer.
void Envelope::becomeKind(MessageKind kind)
{
    const bool location = kind == MessageKind::LocationRequest || kind == MessageKind::LocationResponse;
    kind_ = location ? MessageKind::LocationResponse : MessageKind::ReceiptResponse;
    body_ = makeBody(kind);
}

void Envelope::bind()
{
    body_->bind(document_.document_element());
    head_.bind(document_.document_element());
}

std::tm requestCreateDate(const Envelope& request)
{
    return parseDateTime(request.createDate());
}

}  // namespace nolta::EKasa
