#pragma once

#include <vector>

#include <pugixml.hpp>

namespace nolta::EKasa {

/// The main elements of a message's SOAP body. An element that the message lacks is null.
struct XmlBody {
    virtual ~XmlBody() = default;

    /// Appends the empty body of a request to the envelope element.
    virtual void create(pugi::xml_node envelope) = 0;
    /// Finds the elements in a parsed message. A request that lacks one is refused with an FmException.
    virtual void bind(pugi::xml_node envelope) = 0;

    pugi::xml_node body;
    pugi::xml_node header;  ///< The eKasa header, not SOAP's, though an answer may carry it within SOAP's.
    pugi::xml_node data;    ///< ReceiptData or LocationData.
};

struct XmlReceiptRequest : XmlBody {
    void create(pugi::xml_node envelope) override;
    void bind(pugi::xml_node envelope) override;

    pugi::xml_node validationCode;
};

struct XmlLocationRequest : XmlBody {
    void create(pugi::xml_node envelope) override;
    void bind(pugi::xml_node envelope) override;
};

/// An answer has either a fault or the other elements.
struct XmlResponse : XmlBody {
    /// Answers are only ever read.
    void create(pugi::xml_node /*envelope*/) override {}

    pugi::xml_node root;  ///< The whole answer.
    pugi::xml_node fault;
    /// Every element of the answer that is named as an eKasa header, wherever it stands and of whatever namespace.
    std::vector<pugi::xml_node> headers;
};

struct XmlReceiptResponse : XmlResponse {
    void bind(pugi::xml_node envelope) override;
};

struct XmlLocationResponse : XmlResponse {
    void bind(pugi::xml_node envelope) override;
};

}  // namespace nolta::EKasa
