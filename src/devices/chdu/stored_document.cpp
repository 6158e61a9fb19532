/*
 * Rebuilds a receipt from the stored text of a document. findMessages cuts the text into its XML
 * messages, rebuild loads the first request and the last response, and extractReceipt adds the
 * number and turns failure into an empty receipt. The messages are views into the caller's text,
 * which must outlive the work.
 */
#include "devices/chdu/stored_document.h"

#include <algorithm>
#include <memory>

#include "ekasa/client/envelope.h"
#include "ekasa/model/location.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/errors.h"
#include "intake/readers/xml_loaders.h"

namespace nolta::qm3100::dal {

namespace {

constexpr std::string_view kMessageStart = "<?xml version";
constexpr std::string_view kSignedBodyId = "id-TheBodyId";

/// Leaves a damaged count room to go on counting.
constexpr int kMostSendings = 1'000'000'000;

/// The eKasa messages that follow the printable text of a stored document.
struct Messages {
    std::string_view firstRequest;
    std::string_view lastResponse;
    int requestCount = 0;
};

// A message runs from one XML declaration to the next, and whatever stands before the first is
// passed over. Those with the signed body's id are requests, the others responses. Request,
// response, request gives a count of 2, the first request and that one response.
Messages findMessages(std::string_view data)
{
    Messages found;
    for (std::size_t start = data.find(kMessageStart); start != std::string_view::npos;) {
        const std::size_t end = data.find(kMessageStart, start + 1);
        // For the last message end is npos, and substr then takes all that is left.
        const std::string_view message = data.substr(start, end - start);
        if (message.find(kSignedBodyId) == std::string_view::npos)
            found.lastResponse = message;
        else if (++found.requestCount == 1)
            found.firstRequest = message;
        start = end;
    }
    return found;
}

// Needs at least one request, which extractReceipt checks beforehand. The response stays unset
// when none was stored.
be::Receipt rebuild(const Messages& messages)
{
    be::Receipt receipt;
    receipt.request = std::make_unique<EKasa::Envelope>(messages.firstRequest);
    if (!messages.lastResponse.empty()) {
        receipt.response = EKasa::Envelope::create(receipt.request->kind());
        receipt.response->loadResponse(messages.lastResponse);
    }
    if (receipt.request->isLocation())
        receipt.location = EKasa::XmlLocationLoader(messages.firstRequest).location();
    else
        receipt.receiptData = EKasa::XmlAttributesLoader(messages.firstRequest).load();
    // The first request already carries its own count, so only the later ones are added: a count
    // of 1 with three requests gives 3.
    receipt.setSendingCount(std::min(receipt.sendingCount(), kMostSendings) + messages.requestCount - 1);
    return receipt;
}

}  // namespace

be::Receipt extractReceipt(std::string_view data, std::string_view stamp)
{
    const Messages messages = findMessages(data);
    if (messages.requestCount == 0)
        return {};
    try {
        be::Receipt receipt = rebuild(messages);
        receipt.setBillNumber(stamp);
        return receipt;
    } catch (const FmException&) {
        // A message that raises FmException gives the same empty receipt as a text without
        // requests; other exceptions pass through.
        return {};
    }
}

}  // namespace nolta::qm3100::dal
