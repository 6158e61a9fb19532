/*
 * Renews a stored request in place so that it can be sent once more. The sending's own fields
 * change every time, the document's dates and codes only on demand, and the signature is made at
 * the end over the result.
 */
#include "ekasa/client/resend.h"

#include "ekasa/client/request_header.h"
#include "ekasa/client/request_signer.h"
#include "ekasa/model/timestamp.h"
#include "foundation/errors.h"

namespace nolta::EKasa {
namespace {

void renewDates(pugi::xml_node data, const std::string& now)
{
    data.attribute("CreateDate").set_value(now.c_str());
    // A paragon was issued when it was written by hand, not when it is registered.
    if (!data.attribute("Paragon").as_bool())
        data.attribute("IssueDate").set_value(now.c_str());
}

}  // namespace

void prepareResend(const Client& client, Envelope& request, const OpenSSL::Pkcs12& keyStore, DocumentDates dates)
{
    const Identity& identity = client.requireIdentity();
    const pugi::xml_node header = request.body().header;
    if (!header.attribute("SendingCount"))
        throw XmlNodeException("SendingCount");
    // The last step that can fail on the clock, taken before the first change to the request.
    const std::string now = ekasaTimestamp();

    request.setSendingCount(request.sendingCount() + 1);
    header.attribute("Uuid").set_value(makeRequestUuid(identity).c_str());
    header.attribute("RequestDate").set_value(now.c_str());

    const RequestSigner signer(keyStore);
    if (dates == DocumentDates::Renew) {
        renewDates(request.body().data, now);
        // The PKP covers CreateDate, so a new date needs a new code; Uuid and SendingCount are not
        // part of it.
        signer.writeValidationCode(request);
    }
    signer.signEnvelope(request);
}

}  // namespace nolta::EKasa
