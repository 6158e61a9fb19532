#include "intake/bill_loader.h"

#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "intake/job_language.h"
#include "intake/readers/esc_attributes_loader.h"
#include "intake/readers/esc_location.h"
#include "platform/code_page.h"

namespace nolta::qm3100::dal {
namespace {

constexpr short kNoLeadingSequence = -1001;
const std::string kNoLeadingSequenceText = "Inicializacna sekvencia nebola najdena";

/// What an editor writes in front of a text that it saved in UTF-8. Read as code page 1250, every letter of such a job
/// would reach eKasa garbled.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

void readEkasaData(be::Receipt& receipt, const std::string& job)
{
    if (receipt.kind() == be::JobKind::Location) {
        JobStream stream(job);
        receipt.location = EKasa::readEscLocation(stream);
    } else if (receipt.kind() == be::JobKind::Document) {
        EKasa::EscAttributesLoader loader(job);
        receipt.receiptData = loader.load();
        receipt.itemRecords = loader.itemRecords();
    }
}

/// What may follow the end of a job, or the block of an ESC F job up to its end.
const std::string kAllowedTail = "medzery, konce riadkov, znaky NUL a 0x1A a ďalšie <ESC>e"_cp1250;

/// Each of these would otherwise drop a part of the job, or change its kind, without a word. The first four hold for
/// either family, since a printer would lose the same part, or wait for ever for the end of a block.
void requireSoundFrame(const std::string& job, const JobSequence& sequence, bool carriedOutHere)
{
    if (endsBeforeItBegins(job, sequence))
        throw FmException(errc::kForbiddenSequence, "Sekvencia <ESC>e pred začiatkom úlohy"_cp1250);
    if (hasUnclosedRawBlock(job))
        throw FmException(errc::kForbiddenSequence, "Blok <ESC>F nie je ukončený znakom ETX"_cp1250);
    if (continuesAfterItsEnd(job))
        throw FmException(errc::kForbiddenSequence, "Za koncom úlohy <ESC>e smú nasledovať iba "_cp1250 + kAllowedTail);
    if (sequenceMatches(sequence, kEscG) && holdsMoreThanItsLocation(job, sequence))
        throw FmException(errc::kForbiddenSequence, "Úloha s polohou smie obsahovať iba údaje o polohe"_cp1250);
    if (!carriedOutHere)
        return;  // The printer carries the job out, and its last document tells what it made of it.
    if (holdsRecordsInFront(job, sequence))
        throw FmException(errc::kForbiddenSequence, "Sekvencia dokladu pred jeho začiatkom"_cp1250);
    if (holdsMoreThanItsCommand(job, sequence))
        throw FmException(errc::kForbiddenSequence, "Za príkazom smie nasledovať iba <ESC>e"_cp1250);
    if (continuesAfterItsBlock(job, sequence))
        throw FmException(errc::kForbiddenSequence, "Za blokom <ESC>F smú nasledovať iba "_cp1250 + kAllowedTail);
}

}  // namespace

std::unique_ptr<be::Receipt> IBillLoader::readReceipts(bool readAttributes) const
{
    if (!isRefused() && holdsNothing(data()))
        throw FmException(kNoLeadingSequence, kNoLeadingSequenceText).withNote("Úloha je prázdna."_cp1250);
    if (data().starts_with(kUtf8Mark))
        throw FmException(errc::kForbiddenSequence,
                          "Úloha začína značkou BOM kódovania UTF-8, úlohy sa však "
                          "píšu v kódovej stránke 1250"_cp1250);
    std::string job = text();
    if (job.find(kEscHash) != std::string::npos)
        refuseSequence();
    job.erase(0, job.find(kEsc));

    auto receipt = std::make_unique<be::Receipt>();
    receipt->sequence = findLeadingSequence(job);
    if (!receipt->hasSequence())
        throw FmException(kNoLeadingSequence, kNoLeadingSequenceText);
    requireSoundFrame(job, receipt->sequence, readAttributes);
    receipt->documentBehindCommand = holdsMoreThanItsCommand(job, receipt->sequence);
    if (readAttributes)
        readEkasaData(*receipt, job);

    job.resize(findDocumentEnd(job));
    receipt->text = std::move(job);
    return receipt;
}

std::unique_ptr<be::Receipt> IBillLoader::commandBehindRefusedFront(bool readAttributes) const
try {
    if (isRefused())
        return nullptr;
    const std::string job = text();
    const std::size_t firstEsc = job.find(kEsc);
    if (firstEsc == std::string::npos)
        return nullptr;
    const JobSequence sequence = findLeadingSequence(std::string_view(job).substr(firstEsc));
    const std::size_t recordAt = sequence.code().empty() ? std::string::npos : job.find(sequence.code(), firstEsc);
    if (recordAt == std::string::npos || recordAt == firstEsc)
        return nullptr;
    auto command = BufferBillLoader(job.substr(recordAt)).readReceipts(readAttributes);
    if (command->kind() != be::JobKind::Command || command->documentBehindCommand)
        return nullptr;
    return command;
} catch (const std::exception&) {
    return nullptr;
}

}  // namespace nolta::qm3100::dal
