#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "simulators/ekasa/xml_document.h"

namespace sim {

inline constexpr std::string_view kSoapNamespace = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view kEkasaNamespace = "http://financnasprava.sk/ekasa/schema/v2";

/// The eKasa error codes with which a wrong request is refused.
inline constexpr int kEkasaBadInput = -2;
inline constexpr int kEkasaBadSignature = -10;
inline constexpr int kEkasaBadPkp = -100;
inline constexpr int kEkasaBadOkp = -111;

/// A registration request as the server understood it. Texts are UTF-8.
struct EkasaRequest {
    std::string xml;  ///< As received.
    bool isLocation = false;
    XmlAttributes header;  ///< RequestDate, SwId, Uuid, SendingCount, Exception.
    XmlAttributes data;    ///< Of ReceiptData or LocationData: Amount, ReceiptNumber, CreateDate and so on.
    std::vector<XmlAttributes> items;
    XmlAttributes location;    ///< Of the Gps or PhysicalAddress element.
    std::string locationText;  ///< Of the Other element.
    std::string pkp;
    std::string okp;

    /// 0 for a sound request, else the code of the first thing that is wrong with it.
    int errorCode = 0;
    std::string errorText;
    /// The Id under which the server registered the document; empty when it did not.
    std::string id;
};

/// Reads a request and checks its structure, its digest and signature, its PKP against its own attributes, and its
/// OKP against the PKP. The certificate is taken as it comes: who issued it and until when is not looked at.
EkasaRequest inspectEkasaRequest(std::string_view xml);

}  // namespace sim
