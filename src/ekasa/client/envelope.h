#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "ekasa/client/xml_body.h"
#include "ekasa/client/xml_head.h"

namespace nolta::EKasa {

enum class MessageKind { ReceiptRequest = 0, ReceiptResponse = 1, LocationRequest = 2, LocationResponse = 3 };

/// One SOAP message to or from the eKasa server. Its texts are UTF-8.
class Envelope {
public:
    /// Reads a stored request back. Throws XmlParserException for text that is not XML, and XmlNodeException or
    /// another FmException for XML that is not a whole request.
    explicit Envelope(std::string_view storedRequest);

    /// A request with all its elements and none of its values, or an empty response to call loadResponse() on.
    explicit Envelope(MessageKind kind);
    static std::unique_ptr<Envelope> create(MessageKind kind) { return std::make_unique<Envelope>(kind); }

    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    /// Fills a response with the text of an answer. Text that is not XML gives false and leaves the response empty.
    bool loadResponse(std::string_view text);
    /// The text that loadResponse() was given, byte for byte. Not part of a stored response.
    const std::string& receivedText() const { return receivedText_; }

    /// What came with an HTTP error status, as it came, when the response holds the fault that stands for it.
    /// Not part of a stored response.
    const std::string& page() const { return page_; }
    void setPage(std::string page) { page_ = std::move(page); }

    /// The kind of the response, for a request too: `create(request.kind())` makes the answer that belongs to it.
    MessageKind kind() const { return kind_; }
    bool isLocation() const { return kind_ == MessageKind::LocationResponse; }

    const XmlHead& head() const { return head_; }
    const XmlBody& body() const { return *body_; }

    /// The message on one line after an XML declaration, as it is sent and stored.
    std::string toString() const;

    /// Values of a request; empty (or 0) where the message has none.
    std::string pkp() const;
    std::string okp() const;
    std::string createDate() const;
    std::string issueDate() const;
    unsigned sendingCount() const;

    /// Breaks the signature until the request is prepared for its next sending, which also counts that sending.
    void setSendingCount(unsigned count);

    /// The Date of the HTTP reply that brought this response, as an eKasa time stamp; else empty.
    const std::string& responseDate() const { return responseDate_; }
    void setResponseDate(std::string date) { responseDate_ = std::move(date); }

    /// True for the local fault that stands for a request which certainly never left this computer.
    /// Not part of the text, so a response read back from storage says false.
    bool wasNeverSent() const { return neverSent_; }
    void markNeverSent() { neverSent_ = true; }

private:
    void becomeKind(MessageKind kind);
    void bind();

    pugi::xml_document document_;
    XmlHead head_;
    std::unique_ptr<XmlBody> body_;
    MessageKind kind_ = MessageKind::ReceiptResponse;
    std::string responseDate_;
    std::string receivedText_;
    std::string page_;
    bool neverSent_ = false;
};

/// The request's CreateDate as local calendar time; the current time when it has none.
std::tm requestCreateDate(const Envelope& request);

}  // namespace nolta::EKasa
