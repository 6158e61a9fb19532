#include "model/documents/outcome_texts.h"

#include "ekasa/client/registration_result.h"
#include "foundation/text.h"

namespace nolta::qm3100::bll {
namespace {

std::string knownState(const EKasa::RegistrationResult& result)
{
    if (result.code() == EKasa::RegistrationResult::kRegistered)
        return "evidencia v eKase prebehla (UID "_cp1250 + utf8ToCp1250(result.id()) + "). Neposielajte znova.";
    if (result.isRejection())
        return "eKasa evidenciu odmietla.";
    // Even a write that seems to have failed may have put an offline document into the CHDU, to be sent later.
    const std::string isRegistered = "či evidencia v eKase prebehla"_cp1250;
    const std::string isWaiting = "či nečaká v CHDU na odoslanie ako offline doklad"_cp1250;
    const std::string doubt = result.isOnline()       ? isRegistered
                              : result.wasNeverSent() ? isWaiting
                                                      : isRegistered + " a " + isWaiting;
    return "nie je známe, "_cp1250 + doubt + ". Overte to pred ďalším odoslaním."_cp1250;
}

}  // namespace

FmException rejection(int code, const std::string& reason)
{
    return {static_cast<short>(code), "Chyba spracovania správy: "_cp1250 + std::to_string(code) + "\r\n" + reason};
}

FmException rejection(const be::Receipt& document)
{
    const EKasa::RegistrationResult result = document.ekasaResponse();
    return rejection(result.code(), utf8ToCp1250(result.message()));
}

std::string documentName(const be::Receipt& document)
{
    return document.isLocationDocument() ? "Poloha" : "Doklad " + document.billNumber();
}

std::string registrationNote(const be::Receipt& document)
{
    return documentName(document) + ": " + knownState(document.ekasaResponse());
}

}  // namespace nolta::qm3100::bll
