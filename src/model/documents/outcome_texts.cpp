/*
 * Turns what is known of a document, a job file, the books or the CHDU into Slovak texts for the
 * operator and into errors that carry a code. The helpers at the top write fragments and the
 * public functions join them, so a fragment's first letter, spaces and final stop matter to the
 * messages around it. Texts are built in code page 1250: literals with Slovak letters carry
 * _cp1250, and values in UTF-8, such as the UID and eKasa's message, pass through utf8ToCp1250
 * once. Nothing is stored between calls. Two of the questions take their wording from
 * Lang::translate.
 */
#include "model/documents/outcome_texts.h"

#include <fmt/format.h>

#include "ekasa/client/registration_result.h"
#include "ekasa/model/location.h"
#include "foundation/lang.h"
#include "foundation/text.h"
#include "model/documents/verdict.h"

namespace nolta::qm3100::bll {
namespace {

/// eKasa may hold a receipt whose refused sending came after one that may have been registered. `state` says where the
/// receipt stands now.
std::string mayBeHeldText(std::string_view state)
{
    // `state` goes on from "Doklad " and is followed by a full stop, so it must begin with a verb
    // or a small letter and end without punctuation.
    return "eKasa toto odoslanie odmietla, ale skoršie odoslanie mohla zaevidovať a odmietnutie to nezruší. Doklad "_cp1250 +
           std::string(state) + ". Overte ho v eKase. Neposielajte znova."_cp1250;
}

// Tests the certain outcomes first, then the doubtful refusal; what is left over counts as
// unknown. Only a plain refusal comes without a warning, because only then is sending again
// harmless to the numbering of what eKasa holds.
std::string knownState(const EKasa::RegistrationResult& result)
{
    // The second literal has no _cp1250 because it is pure ASCII, which reads the same in both
    // encodings. Adding a letter with a diacritic to such a literal calls for the suffix.
    if (result.code() == EKasa::RegistrationResult::kRegistered)
        return "evidencia v eKase prebehla (UID "_cp1250 + utf8ToCp1250(result.id()) + "). Neposielajte znova.";
    if (verdictOn(result) == Verdict::Refused)
        return "eKasa evidenciu odmietla.";
    if (verdictOn(result) == Verdict::RefusedAfterDoubt)
        return mayBeHeldText("ostáva pod svojím číslom"_cp1250);
    // Even a write that seems to have failed may have put an offline document into the CHDU, to be sent later.
    const std::string isRegistered = "či evidencia v eKase prebehla"_cp1250;
    const std::string isWaiting = "či nečaká v CHDU na odoslanie ako offline doklad"_cp1250;
    // An online result leaves only the registration in doubt. One that was never sent can only be
    // waiting in the CHDU. Any other leaves both open, and the two questions are joined by " a ".
    const std::string doubt = result.isOnline()       ? isRegistered
                              : result.wasNeverSent() ? isWaiting
                                                      : isRegistered + " a " + isWaiting;
    return "nie je známe, "_cp1250 + doubt + ". Overte to pred ďalším odoslaním."_cp1250;
}

std::string interruptedAt(std::string_view number)
{
    // An empty number drops its leading space too, so the text reads "...spracovania dokladu." and
    // not "...dokladu .". The line break at the end lets callers go on with a sentence of their
    // own.
    return "Program sa skončil počas spracovania dokladu"_cp1250 + (number.empty() ? "" : " " + std::string(number)) +
           ".\r\n";
}

std::string paperState(const StandingDocument& document)
{
    // Printing at the start outranks isPrinted, which may still say what the CHDU knew before it.
    if (document.isPrintedNow)
        return "Vytlačil sa teraz."_cp1250;
    // This asks whether the optional holds an answer, not what the answer is. With isPrinted set
    // to false the test fails, and the line below gives "Nebol vytlačený."; only an empty optional
    // gives "Nie je známe".
    if (!document.isPrinted)
        return "Nie je známe, či bol vytlačený."_cp1250;
    return *document.isPrinted ? "Bol vytlačený."_cp1250 : "Nebol vytlačený."_cp1250;
}

std::string printedState(const StandingDocument& document)
{
    // An empty optional equals neither true nor false. So mailed gives the mail sentence alone, a
    // failed mail gives its sentence and then the state of the paper, and mail that was not tried
    // gives the paper alone.
    if (document.isMailed == true)
        return "Poslal sa teraz e-mailom."_cp1250;
    return (document.isMailed == false ? "E-mailom sa poslať nedal. "_cp1250 : std::string()) + paperState(document);
}

std::string listOf(const std::vector<std::string>& numbers)
{
    // {"25031400007", "25031400008"} gives "25031400007, 25031400008"; an empty list gives an
    // empty text.
    return fmt::format("{}", fmt::join(numbers, ", "));
}

/// Begins with a small letter, to follow a colon.
std::string salesWaitText(const std::vector<std::string>& numbers)
{
    // Slovak changes the noun, the pronoun and the verb with the count, so there are two whole
    // wordings. Exactly one number takes the singular; an empty list would take the plural and
    // name nothing, so callers pass at least one. Both wordings begin with "p", on which
    // standingSalesWaitError relies.
    const std::string waiting =
        numbers.size() == 1
            ? "predaj dokladu "_cp1250 + listOf(numbers) + ", ktorý platí, ešte nie je zapísaný"_cp1250
            : "predaje dokladov "_cp1250 + listOf(numbers) + ", ktoré platia, ešte nie sú zapísané"_cp1250;
    return waiting +
           " v databáze predaja. Uvoľnite disk alebo ukončite program, ktorý zamyká Sales/sales.db, a skúste to "
           "znova."_cp1250;
}

std::string recordsWaitText(const std::vector<std::string>& numbers)
{
    // Begins with a small letter as well, to follow the colon in recordsWaitError and
    // standingSalesWaitError. The list must not be empty here either.
    return numbers.size() == 1 ? "doklad "_cp1250 + listOf(numbers) +
                                     ", ktorý platí, ešte nie je zapísaný v CHDU. Skúste to znova, keď ho CHDU prijme "
                                     "po pripojení tlačiarne."_cp1250
                               : "doklady "_cp1250 + listOf(numbers) +
                                     ", ktoré platia, ešte nie sú zapísané v CHDU. Skúste to znova, keď ich CHDU "
                                     "prijme po pripojení tlačiarne."_cp1250;
}

}  // namespace

FmException rejection(int code, const std::string& reason)
{
    // The text prints the code as an int while the error holds it as a short, so the two agree
    // only for codes from -32768 to 32767.
    return {static_cast<short>(code), "Chyba spracovania správy: "_cp1250 + std::to_string(code) + "\r\n" + reason};
}

FmException rejection(const be::Receipt& document)
{
    const EKasa::RegistrationResult result = document.ekasaResponse();
    // The message comes in UTF-8 and the other overload takes its reason in code page 1250, so the
    // conversion belongs here and must not be repeated there.
    return rejection(result.code(), utf8ToCp1250(result.message()));
}

std::string refusedAfterDoubtNotice(const be::Receipt& document)
{
    const EKasa::RegistrationResult result = document.ekasaResponse();
    // The last line is the text that rejection() would give for the same answer, so the operator
    // sees the same code and reason as for a plain refusal.
    return documentName(document) + ": " +
           mayBeHeldText("preto platí pod svojím číslom ako offline doklad a odošle sa znova s ostatnými"_cp1250) +
           "\r\n" + rejection(result.code(), utf8ToCp1250(result.message())).what();
}

std::string stoppedResendingNotice(const be::Receipt& document, const FmException& stopped)
{
    std::string reason = stopped.what();
    // The reason closes the notice, so it gets a full stop unless it has one. The check for an
    // empty text must come first, because back() needs at least one character.
    if (!reason.empty() && reason.back() != '.')
        reason += '.';
    return documentName(document) +
           ": eKasa ho mohla zaevidovať, ale hneď znova sa odoslať nedal. Platí preto pod svojím číslom ako offline "
           "doklad a odošle sa znova s ostatnými. Neposielajte znova.\r\n"_cp1250 +
           reason;
}

std::string documentName(const be::Receipt& document)
{
    if (!document.isLocationDocument())
        return "Doklad " + document.billNumber();
    // A location document may come without its location; then the bare "Poloha" stands for it, and
    // the pointer is not followed.
    return document.location ? "Poloha (" + locationText(*document.location) + ")" : std::string("Poloha");
}

std::string registrationNote(const be::Receipt& document)
{
    const EKasa::RegistrationResult result = document.ekasaResponse();
    const std::string note = documentName(document) + ": " + knownState(result);
    // The extra line is added only for a location whose result is neither registered nor offline,
    // since it is then that other documents are held up by it.
    return document.isLocationDocument() && !result.isOkOrOffline() ? note + "\r\n" + locationWaitNote() : note;
}

std::string locationText(const EKasa::Location& location)
{
    std::vector<std::string> parts;
    // The text of an Other goes in before the attribute values, so it leads the line.
    if (const auto* other = dynamic_cast<const EKasa::Other*>(&location))
        parts.push_back(other->text());
    // Empty values are left out, or the line would show two commas in a row: "Národná", "" and
    // "Žilina" give "Národná, Žilina". The parts are joined in UTF-8 and converted once, at the
    // end.
    for (const auto& [name, value] : location.attributes()) {
        if (!value.empty())
            parts.push_back(value);
    }
    return utf8ToCp1250(fmt::format("{}", fmt::join(parts, ", ")));
}

std::string locationWaitNote()
{
    return "Kým eKasa polohu nepotvrdí, každý doklad sa odmietne. Pošlite polohu znova."_cp1250;
}

std::string interruptionNotice(std::string_view number)
{
    return interruptedAt(number) + "Overte, či je doklad zaevidovaný a vytlačený, skôr než ho pošlete znova."_cp1250;
}

std::string rejectedMarkerNotice(std::string_view reason, std::string_view setAside)
{
    // When the marker could not be moved there is no name to give, and the whole sentence falls
    // away.
    const std::string where = setAside.empty() ? "" : " Je odložený ako "_cp1250 + std::string(setAside) + "."_cp1250;
    // `reason` continues the sentence about pending.ini, so it needs a small letter and no full
    // stop, as reasonOf in pending_documents.cpp writes it.
    return "Záznam rozpracovaných dokladov pending.ini "_cp1250 + std::string(reason) + ", preto sa nepoužil."_cp1250 +
           where + "\r\n" + interruptionNotice("") +
           " Overte aj doklady, ktoré čakali na zápis do CHDU alebo do uzávierok."_cp1250;
}

std::string interruptionNotice(const StandingDocument& document)
{
    // A document without a UID has not been registered online yet, so it is described as an
    // offline one.
    const std::string registration =
        document.uid.empty() ? " ako offline doklad" : " (UID " + utf8ToCp1250(document.uid) + ")";
    // Comes before the texts about books and paper: without its CHDU record the document is
    // reported as not printed, and its sale, isPrinted and isMailed are not looked at.
    if (document.awaitsChdu) {
        return interruptedAt(document.number) + "Doklad platí"_cp1250 + registration +
               ", ale CHDU ho ešte nemá. Zapíše sa do nej, hneď ako bude tlačiareň pripravená, a dovtedy sa "
               "ďalší doklad nevydá. Nebol vytlačený. Neposielajte znova."_cp1250;
    }
    using Sale = StandingDocument::Sale;
    // Each fragment continues "Doklad platí..." and ends with a space for the sentence on
    // printing. An offline document with BookedNow and isPrinted true reads "Doklad platí ako
    // offline doklad a bol doplnený do uzávierok. Bol vytlačený. Neposielajte znova." Missing has
    // no test of its own and takes the last wording, as would a value added to Sale later.
    const std::string books =
        document.sale == Sale::BookedNow       ? " a bol doplnený do uzávierok. "_cp1250
        : document.sale == Sale::AlreadyBooked ? " a v uzávierkach je. "_cp1250
        : document.sale == Sale::Waiting ? ". Do uzávierok sa doplní sám, hneď ako to databáza predaja dovolí. "_cp1250
        : document.sale == Sale::NeverBooked ? " ako testovací doklad, ktorý sa do uzávierok nezapisuje. "_cp1250
                                             : ", ale chýba v uzávierkach. "_cp1250;
    // Stands on a line of its own at the very end, after the warning not to send again.
    const std::string refusal = document.refusal.empty() ? "" : "\r\n" + document.refusal;
    return interruptedAt(document.number) + "Doklad platí"_cp1250 + registration + books + printedState(document) +
           " Neposielajte znova." + refusal;
}

std::string doubtfulJobNote(std::string_view path, bool isPutAside)
{
    const std::string job = "Súbor úlohy "_cp1250 + std::string(path);
    return isPutAside ? job + " sa odložil ako chybný, lebo môže byť úlohou tohto dokladu."_cp1250
                      : job + " sa nedá odložiť. Odstráňte ho ručne."_cp1250;
}

std::string lostRecordNotice(std::string_view path, std::string_view number)
{
    return "Záznam posledného dokladu "_cp1250 + std::string(path) +
           " chýba, a tak program nevie, ako sa skončila posledná úloha POS. POS dostane kód -10001. Posledný doklad v "
           "CHDU je "_cp1250 +
           std::string(number) +
           ". Skôr, ako predaj pošle znova, skontrolujte, či jeho doklad nestojí (v eKase a v CHDU)."_cp1250;
}

std::string untoldJobsCause(const std::vector<std::string>& paths)
{
    // The wording has a small first letter and no full stop, which is the form heldNumbersError
    // needs of its cause.
    const std::string listed = fmt::format("{}", fmt::join(paths, ", "));
    return paths.size() == 1
               ? "v priečinku čakala úloha "_cp1250 + listed + ", o ktorej záznamy správ eKasa nič nevedia"_cp1250
               : "v priečinku čakali úlohy "_cp1250 + listed + ", o ktorých záznamy správ eKasa nič nevedia"_cp1250;
}

std::string interruptedRejectionNotice(std::string_view number, std::string_view reason)
{
    return interruptedAt(number) + "Pri opätovnom odoslaní ho eKasa odmietla, takže neplatí: "_cp1250 +
           std::string(reason) + "\r\nPredaj môžete poslať znova."_cp1250;
}

/// The operator answers it with the customer at the till, so it speaks the operator's language. "#" stands for the
/// number, so that a translation cannot break a format.
std::string printNowQuestion(std::string_view number)
{
    std::string question = Lang::translate("printNowQ",
                                           "Doklad # platí, ale nebol vytlačený a jeho kópia sa z CHDU vytlačiť nedá. "
                                           "Vytlačiť ho teraz?"_cp1250);
    // Only the first "#" is replaced, and a translation without one is shown as it is: replace()
    // with npos as its position would throw.
    if (const std::size_t at = question.find('#'); at != std::string::npos)
        question.replace(at, 1, number);
    return question;
}

/// The operator answers it with the customer at the till, so it speaks the operator's language.
std::string chduRetryQuestion()
{
    return Lang::translate("chduRecordFailed", "Chyba pri ukladaní doklad do CHDU"_cp1250) + "\r\n" +
           Lang::translate("retryQ", "Opakovať pokus?"_cp1250);
}

std::string px3100InterruptionNotice(std::string_view before, const std::optional<std::string>& printersLast)
{
    const std::string start = interruptedAt("");
    // Without the printer's answer there is nothing to compare, so the notice only repeats the
    // earlier number, if there is one, and leaves the check to the operator.
    if (!printersLast) {
        return start +
               (before.empty() ? std::string()
                               : "Predchádzajúci doklad v tlačiarni bol "_cp1250 + std::string(before) + ". ") +
               "Tlačiareň sa nedá opýtať. Overte, či doklad vytlačila, skôr než ho pošlete znova."_cp1250;
    }
    // The job was not a numbered document, so a changed number would prove nothing; the printer's
    // last one is named for the operator to judge.
    if (before.empty())
        return start + "Posledný doklad v tlačiarni je "_cp1250 + *printersLast +
               ". Overte, či je to tento, skôr než ho pošlete znova."_cp1250;
    // A changed last number means that the printer took the job: with "41" before and "42" now,
    // the document is 42 and must not be sent again. If it is still "41", the job was not taken,
    // and no warning is given.
    if (*printersLast != before)
        return start + "Tlačiareň ho prijala ako doklad "_cp1250 + *printersLast + ". Neposielajte znova.";
    return start + "Tlačiareň ho neprijala, jej posledný doklad je stále "_cp1250 + *printersLast + ".";
}

std::string bookingWaitsNotice(std::string_view number)
{
    return "Doklad "_cp1250 + std::string(number) +
           " platí, ale databáza predaja ho teraz neprijala. Do uzávierok sa doplní sám, hneď ako to pôjde."_cp1250;
}

std::string missingSaleNotice(std::string_view number)
{
    return "Doklad "_cp1250 + std::string(number) + " platí, ale chýba v uzávierkach."_cp1250;
}

FmException bookingFailure(const std::exception& cause)
{
    return {errc::kUnexpected, std::string("Zapis predaja do db zlyhal\n") + cause.what()};
}

FmException salesWaitError(std::string_view refused, const std::vector<std::string>& numbers)
{
    return {errc::kSalesDatabase, std::string(refused) + ": " + salesWaitText(numbers)};
}

std::string missingSalesNotice(const std::vector<std::string>& numbers, int unread)
{
    std::string notice =
        "Databáza predaja nemá všetky doklady, ktoré eviduje CHDU: mohla byť obnovená zo staršej zálohy alebo "
        "poškodená výpadkom prúdu."_cp1250;
    for (const std::string& number : numbers)
        notice += "\r\n" + missingSaleNotice(number);
    // `unread` is an upper limit, hence "najviac"; zero or less adds no line.
    if (unread > 0)
        notice += "\r\nV uzávierkach môže chýbať ešte najviac "_cp1250 + std::to_string(unread) +
                  " ďalších dokladov z CHDU."_cp1250;
    return notice +
           "\r\nNajbližšia denná uzávierka ich vymenuje. Ak máte novšiu zálohu databázy predaja, ukončite program a "
           "obnovte ju."_cp1250;
}

std::string restoredClosureNotice(std::int64_t number, std::string_view lastClosed)
{
    const std::string closure = "uzávierku č. "_cp1250 + std::to_string(number);
    return "Databáza predaja nemala dennú "_cp1250 + closure +
           ", ktorú pokladňa vykonala: mohla byť obnovená zo staršej zálohy alebo poškodená výpadkom prúdu. Denná "
           "uzávierka č. "_cp1250 +
           std::to_string(number) + " sa do nej doplnila a znova uzavrela doklady do dokladu "_cp1250 +
           std::string(lastClosed) + ", aby ich ďalšia uzávierka nezapočítala druhý raz a nedostala jej číslo."_cp1250;
}

std::string missingOnClosureNote(const std::vector<std::string>& numbers)
{
    // Begins with a line break because it is appended to the closure's text. The heading is broken
    // into short lines, and each number ends its own line.
    std::string note = "\r\nV uzávierke chýbajú doklady,\r\nktoré platia:\r\n"_cp1250;
    for (const std::string& number : numbers)
        note += number + "\r\n";
    return note;
}

std::string bookedNotice(std::string_view number)
{
    return "Doklad "_cp1250 + std::string(number) + " bol doplnený do uzávierok."_cp1250;
}

FmException awaitsChduError(std::string_view number, std::string_view uid)
{
    const std::string registration = uid.empty() ? " ako offline doklad" : " v eKase (UID " + utf8ToCp1250(uid) + ")";
    return {errc::kChduUnresolved, "Doklad "_cp1250 + std::string(number) + " je zaevidovaný"_cp1250 + registration +
                                       ", ale CHDU ho ešte neprijala. Kým ho neprijme, ďalší doklad sa nevydá."_cp1250};
}

FmException recordsWaitError(std::string_view refused, const std::vector<std::string>& numbers)
{
    return {errc::kChduUnresolved, std::string(refused) + ": " + recordsWaitText(numbers)};
}

FmException standingSalesWaitError(std::string_view refused, const std::vector<std::string>& unrecorded,
                                   const std::vector<std::string>& unbooked, const std::string& whyUnbooked)
{
    // Documents without a CHDU record come first, and each list is worded only when it has
    // something in it, since neither helper has words for an empty one.
    std::string waiting = unrecorded.empty() ? "" : recordsWaitText(unrecorded);
    if (!unbooked.empty()) {
        std::string sales = salesWaitText(unbooked);
        // After the first sentence the sales begin a new one, so their small "p" is raised by
        // writing over one byte. That works because both wordings of salesWaitText begin with that
        // ASCII letter. Directly after the colon the small letter stays.
        if (!waiting.empty())
            sales.front() = 'P';  // A sentence of its own: "Predaj…", "Predaje…".
        waiting += (waiting.empty() ? "" : " ") + sales;
    }
    // A missing CHDU record decides the code whenever there is one; the code of the sales database
    // is used only when `unrecorded` is empty.
    const FmException refusal(unrecorded.empty() ? errc::kSalesDatabase : errc::kChduUnresolved,
                              std::string(refused) + ": " + waiting);
    return whyUnbooked.empty() ? refusal : refusal.withNote(whyUnbooked);
}

std::string cutRecordNotice(std::string_view number, std::string_view uid)
{
    const std::string registration = uid.empty() ? " ako offline doklad" : " v eKase (UID " + utf8ToCp1250(uid) + ")";
    return "Doklad "_cp1250 + std::string(number) + " je zaevidovaný"_cp1250 + registration +
           ", ale CHDU má z jeho záznamu len časť, ktorú nemožno doplniť. Nebol vytlačený. Neposielajte znova."_cp1250;
}

FmException heldNumbersError(std::string_view cause, bool isMarkerSetAside)
{
    std::string told(cause);
    // With a marker set aside the cause follows "a " and keeps its small letter; otherwise it
    // opens the sentence, and "v priečinku..." becomes "V priečinku...". Only the ASCII letters a
    // to z are raised, so a first letter with a diacritic stays as it is.
    if (!isMarkerSetAside && !told.empty() && told[0] >= 'a' && told[0] <= 'z')
        told[0] = static_cast<char>(told[0] - 'a' + 'A');  // It begins the sentence.
    return {errc::kChduUnresolved,
            (isMarkerSetAside ? "Záznam rozpracovaných dokladov sa nepoužil a "_cp1250 : std::string()) + told +
                ", preto nie je známe, či eKasa neeviduje doklad pod číslom, ktoré by dostal ďalší doklad. Overte v "
                "eKase posledný doklad a potom znova pripojte tlačiareň. Dovtedy sa ďalší doklad nevydá."_cp1250};
}

std::string checkedNumberQuestion(std::string_view number)
{
    const std::string named(number);
    // The question is worded so that Yes means eKasa does not hold the number. Turning the
    // sentence round would turn round the meaning of the operator's answer.
    return "Doklady sa nevydávajú, lebo nie je známe, či eKasa neeviduje doklad "_cp1250 + named +
           ", ktorého číslo by dostal ďalší doklad. Overili ste v eKase, že doklad "_cp1250 + named +
           " neeviduje? Ak ho eviduje, zvoľte Nie a zavolajte servis."_cp1250;
}

}  // namespace nolta::qm3100::bll
