#include "foundation/log.h"
#include "foundation/user_interface.h"
#include "model/documents/pending_documents.h"
#include "model/errors.h"
#include "model/nolta_model.h"
#include "platform/code_page.h"

// An offline document that eKasa registers later gives its UID to its sale in the books, which may not take it then.
// The UID waits in the marker as a sale does, and is written as soon as they take it, with the time of its
// registration: a sale must not keep an empty UID for good, nor tell the POS that it has none. A location's Id waits
// in the same way for its row. Each answer is checked against them all, so an Id that the books will never take stays
// kept too: no other document may stand under it.

namespace nolta::qm3100::bll {
namespace {

using Patience = dal::SummaryService::Patience;

bool isOfLocation(const KeptIdentifier& identifier)
{
    return identifier.number.empty();
}

std::string missingIdentifierNotice(const KeptIdentifier& identifier)
{
    if (isOfLocation(identifier))
        return "Poloha je zaevidovaná, ale v databáze predaja chýba jej Id "_cp1250 + identifier.uid + ".";
    return "Doklad "_cp1250 + identifier.number + " je zaevidovaný, ale v databáze predaja chýba jeho UID "_cp1250 +
           identifier.uid + ".";
}

std::string identifierWaitsNotice(const KeptIdentifier& identifier)
{
    const std::string waits = isOfLocation(identifier)
                                  ? "Poloha je zaevidovaná, ale databáza predaja teraz neprijala jej Id "_cp1250
                                  : "Doklad "_cp1250 + identifier.number +
                                        " je zaevidovaný, ale databáza predaja teraz neprijala jeho UID "_cp1250;
    return waits + identifier.uid + ". Zapíše sa doň samo, hneď ako to pôjde."_cp1250;
}

std::string identifierWrittenNotice(const KeptIdentifier& identifier)
{
    if (isOfLocation(identifier))
        return "Id polohy "_cp1250 + identifier.uid + " je zapísané v databáze predaja."_cp1250;
    return "UID dokladu "_cp1250 + identifier.number + " je zapísané v databáze predaja."_cp1250;
}

/// A sale that the books refused before its UID came never takes it, so its UID is refused with it.
void write(dal::SummaryService& sales, const KeptIdentifier& identifier, Patience patience)
{
    if (!isOfLocation(identifier)) {
        if (!sales.updateReceiptUid(identifier.number, identifier.uid, identifier.registeredAt, patience))
            throw FmException(errc::kUnexpected,
                              "Predaj dokladu "_cp1250 + identifier.number + " nie je v databáze predaja."_cp1250);
        return;
    }
    // A marker that could not forget the Id once it was written has it written once only.
    if (!sales.holdsLocationUid(identifier.uid, patience))
        sales.storeLocationUid(identifier.uid, identifier.registeredAt, patience);
}

}  // namespace

void NoltaModel::bookIdentifier(const KeptIdentifier& identifier)
{
    // A UID can wait, so this first try does not wait for another program's lock.
    try {
        write(summaryService(Patience::None), identifier, Patience::None);
        return;
    } catch (const std::exception& error) {
        if (!dal::mayPassLater(error))
            return handOverIdentifier(identifier, error);
        logError(withNote(error, identifierWaitsNotice(identifier)));
    }
    try {
        pending_.keepIdentifier(identifier);
    } catch (const std::exception& error) {
        logError(error);
        UiLocator::get()->asyncNotify(missingIdentifierNotice(identifier));  // Nothing keeps it: the operator must.
        return;
    }
    UiLocator::get()->asyncNotify(identifierWaitsNotice(identifier));
    scheduleBookings();
}

/// Trying again would never do better, so the operator takes over.
void NoltaModel::handOverIdentifier(const KeptIdentifier& identifier, const std::exception& refusal)
{
    const std::string notice = missingIdentifierNotice(identifier);
    logError(withNote(refusal, notice));
    UiLocator::get()->asyncNotify(notice + "\r\n" + refusal.what());
    holdIdentifier(identifier.number, identifier.uid);
}

void NoltaModel::holdIdentifier(std::string_view number, std::string_view uid)
{
    if (uid.empty())
        return;
    // One that cannot be kept is the operator's, who has been told of its document.
    Errors().attempt(
        [&] { pending_.keepIdentifier({.number = std::string(number), .uid = std::string(uid), .isRefused = true}); });
}

void NoltaModel::holdMissingSale(std::string_view number, std::string_view uid)
{
    // One that cannot be kept is the operator's, who has been told of its document.
    Errors().attempt([&] { pending_.keepMissingSale(number, uid); });
}

bool NoltaModel::writeKeptIdentifiers(Patience patience)
{
    const std::lock_guard lock(deviceLock_);
    bool isWaiting = false;
    for (const KeptIdentifier& kept : pending_.keptIdentifiers()) {
        try {
            write(summaryService(patience), kept, patience);
            UiLocator::get()->asyncNotify(identifierWrittenNotice(kept));
        } catch (const std::exception& error) {
            if (dal::mayPassLater(error)) {
                isWaiting = true;
                continue;
            }
            handOverIdentifier(kept, error);
            continue;  // It stays, refused for good.
        }
        // A marker that cannot be changed now only has the same UID written once more.
        Errors().attempt([&] { pending_.forgetIdentifier(kept); });
    }
    return isWaiting;
}

void NoltaModel::requireWrittenIdentifier(std::string_view number) const
{
    for (const KeptIdentifier& kept : pending_.keptIdentifiers()) {
        if (kept.number == number) {
            throw FmException(errc::kSalesDatabase,
                              "Údaje dokladu nemožno poskytnúť: UID dokladu "_cp1250 + kept.number +
                                  " ešte nie je zapísané v databáze predaja. Uvoľnite disk alebo ukončite program, "
                                  "ktorý zamyká Sales/sales.db, a skúste to znova."_cp1250);
        }
    }
}

}  // namespace nolta::qm3100::bll
