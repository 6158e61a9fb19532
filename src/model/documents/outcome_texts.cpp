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

std::string interruptedAt(std::string_view number)
{
    return "Program sa skončil počas spracovania dokladu"_cp1250 + (number.empty() ? "" : " " + std::string(number)) +
           ".\r\n";
}

std::string printedState(const std::optional<bool>& isPrinted)
{
    if (!isPrinted)
        return "Nie je známe, či bol vytlačený."_cp1250;
    return *isPrinted ? "Bol vytlačený."_cp1250 : "Nebol vytlačený, vytlačte jeho kópiu."_cp1250;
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

std::string interruptionNotice(std::string_view number)
{
    return interruptedAt(number) + "Overte, či je doklad zaevidovaný a vytlačený, skôr než ho pošlete znova."_cp1250;
}

std::string interruptionNotice(const StandingDocument& document)
{
    const std::string registration =
        document.uid.empty() ? " ako offline doklad" : " (UID " + utf8ToCp1250(document.uid) + ")";
    using Sale = StandingDocument::Sale;
    const std::string books = document.sale == Sale::BookedNow       ? " a bol doplnený do uzávierok. "_cp1250
                              : document.sale == Sale::AlreadyBooked ? " a v uzávierkach je. "_cp1250
                                                                     : ", ale chýba v uzávierkach. "_cp1250;
    return interruptedAt(document.number) + "Doklad platí"_cp1250 + registration + books +
           printedState(document.isPrinted) + " Neposielajte znova.";
}

}  // namespace nolta::qm3100::bll
