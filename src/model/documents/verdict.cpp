#include "model/documents/verdict.h"

namespace nolta::qm3100::bll {

using EKasa::RegistrationResult;

/// A status of the HTTP server or of a proxy, a page, a confirmation without an Id and a fault without an eKasa code
/// all come from something that may have handed the request on: none of them is eKasa's word that it did not register
/// it. An answer that names another request never gets here; the client leaves it in doubt.
Verdict verdictOn(const RegistrationResult& result)
{
    if (result.code() == RegistrationResult::kRegistered)
        return Verdict::Registered;
    if (!result.isOnline())
        return Verdict::Offline;
    if (!result.isRejection())
        return Verdict::InDoubt;
    return result.followsPossibleRegistration() ? Verdict::RefusedAfterDoubt : Verdict::Refused;
}

/// A request that certainly never left cannot have been registered, whatever stands in for its answer.
bool mayBeRegistered(const RegistrationResult& result)
{
    return result.followsPossibleRegistration() || (verdictOn(result) != Verdict::Refused && !result.wasNeverSent());
}

void countLatestSending(be::Receipt& document)
{
    if (document.receiptData)
        document.followsPossibleRegistration = mayBeRegistered(document.ekasaResponse());
}

}  // namespace nolta::qm3100::bll
