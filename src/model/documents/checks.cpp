#include "devices/chdu/handler.h"
#include "devices/chdu/stored_document.h"
#include "ekasa/client/client.h"
#include "ekasa/client/crypto/pkcs12.h"
#include "foundation/lang.h"
#include "model/documents/chdu_records.h"
#include "model/documents/outcome_texts.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"
#include "model/refusals.h"
#include "model/service_texts.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/code_page.h"

namespace nolta::qm3100::bll {
namespace {

constexpr short kNoIdentity = -1012;
constexpr short kChduFull = -1126;
constexpr short kWrongCorrection = -1230;

constexpr std::uint64_t kAmpleCapacityKb = 12'000'000;
constexpr std::uint64_t kMinimumCapacityKb = 6'000;
constexpr std::time_t kServerClockTolerance = 90'000;
constexpr std::time_t kChduClockTolerance = 86'400;

void checkCapacity(CHDU::IHandler& chdu, std::uint64_t freeKb)
{
    if (freeKb >= kAmpleCapacityKb)
        return;
    if (freeKb > kMinimumCapacityKb)
        UiLocator::get()->asyncNotify(Lang::translate("chduLowCapacity", "Chdu capacity is low, consider new one"));
    else if (chdu.readIF() < kMinimumCapacityKb)
        throw FmException(kChduFull, "Chdu capacity reached minimum " + std::to_string(freeKb));
}

}  // namespace

void NoltaModel::checkDevice(be::Receipt& document)
{
    requireReady(printer().fiscal().checkState());
    checkServerClock();
    checkChduCapacity(true);
    checkCertificate(false);
    takeOverFromErrorReceipt(document);
}

/// A server that cannot be reached is no error: the document will be an offline one.
void NoltaModel::checkServerClock()
{
    const std::optional<std::tm> serverTime = client_->serverTime(serverAddress());
    if (serverTime && std::abs(platform::fromLocalTime(*serverTime) - platform::currentTime()) > kServerClockTolerance)
        throw wrongClock();
}

void NoltaModel::checkChduCapacity(bool correctErrorReceipt)
{
    const PrinterUse use(*this);
    const CHDU::Info info = chdu().readInfo(false);
    checkCapacity(chdu(), info.freeCapacity);
    refreshIdentity();
    if (platform::fromLocalTime(info.lastProcessDate) > platform::currentTime() + kChduClockTolerance)
        throw wrongClock();
    if (correctErrorReceipt && hasNumberedErrorReceipt(info))
        opravaDokladu(info.lastErrorReceipt);
}

void NoltaModel::refreshIdentity()
{
    if (chdu().identityChanged())
        resetChduIdentity();
    if (keyStore_ && client_->hasIdentity())
        return;
    if (!client_->hasIdentity())
        chduRecords_.identity.clear();  // What was read before may be what could not be understood.
    if (!chduIdentityRecord().empty())
        configureEkasaClient(true);
    if (!client_->hasIdentity())
        throw FmException(kNoIdentity, "Naimportujte identifikačné údaje"_cp1250);
}

/// A new document that the server rejected was never issued. The next one is its correction, and counts its sendings.
void NoltaModel::takeOverFromErrorReceipt(be::Receipt& document)
{
    const CHDU::Info info = chdu().readInfo(false);
    if (!info.hasErrorReceipt() || hasNumberedErrorReceipt(info))
        return;
    const be::Receipt rejected = dal::extractReceipt(chdu().readXE(info.lastErrorReceipt), info.lastErrorReceipt);
    if (rejected.isLocationDocument() != document.isLocationDocument()) {
        const std::string waiting =
            rejected.isLocationDocument()
                ? "\r\n" + documentName(rejected) + " nebola potvrdená. "_cp1250 + locationWaitNote()
                : "";
        throw FmException(kWrongCorrection, "Nespravny typ opravneho dokladu" + waiting);
    }
    document.setSendingCount(rejected.sendingCount() + 1);
}

std::string NoltaModel::checkCertificate(bool warn)
{
    if (!keyStore_)
        loadChduCertificate();
    const OpenSSL::ExpiryState state = keyStore_->expiryState();
    if (state == OpenSSL::ExpiryState::Expired)
        throw FmException(errc::kCertificate, "Platnosť certifikátu vypršala"_cp1250);

    const int daysLeft = static_cast<int>(keyStore_->daysLeft());
    if (warn && state == OpenSSL::ExpiryState::Expiring && std::exchange(daysLeftAtLastWarning_, daysLeft) != daysLeft)
        return certificateExpiryWarning(*keyStore_);
    return {};
}

}  // namespace nolta::qm3100::bll
