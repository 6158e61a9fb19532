#pragma once

#include <ctime>
#include <string_view>

#include "simulators/ekasa/ekasa_request.h"
#include "simulators/tls/http_message.h"

namespace sim {

/// The answer to a request that was registered under its `id`. Its ProcessDate is local, with the offset, or in UTC.
HttpReply confirmationReply(const EkasaRequest& request, std::time_t processTime, bool inUtc = false);
/// The same without an Id, or with an empty one.
HttpReply unnamedConfirmationReply(const EkasaRequest& request, std::time_t processTime, bool withEmptyId);
/// A SOAP fault with an eKasa error code. Given a `requestUuid`, an eKasa header in the SOAP header names that request.
HttpReply rejectionReply(int ekasaCode, std::string_view text, std::string_view requestUuid = "");
/// A SOAP fault with an eKasa error code, whose eKasa header in the SOAP header names no request. Given an `ownUuid`,
/// one header names that request and the other has an empty RequestUuid; else the one header has none at all.
HttpReply unnamedRejectionReply(int ekasaCode, std::string_view text, std::string_view ownUuid);
/// A SOAP fault without an eKasa error code.
HttpReply codelessFaultReply();
/// A proxy's HTML page, which is not well-formed XML.
HttpReply errorPageReply(int status, std::string_view page = {});
/// A proxy's refusal, with status 400 and a well-formed XHTML page.
HttpReply refusalPageReply();

}  // namespace sim
