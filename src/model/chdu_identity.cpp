/*
 * Turns the records kept in the CHDU into the client's identity and the key store, and writes new
 * records on an import. The records are cached in chduRecords_, where an empty string counts as
 * not read yet. The getters that fill the identity and certificate entries make no PrinterUse
 * themselves; loadIdentity() and loadCertificate() make theirs before calling them.
 */
#include "devices/chdu/handler.h"
#include "ekasa/client/auth.h"
#include "ekasa/client/client.h"
#include "ekasa/client/crypto/openssl_error.h"
#include "ekasa/client/crypto/pkcs12.h"
#include "ekasa/client/receipt_header.h"
#include "foundation/base64.h"
#include "foundation/text.h"
#include "foundation/user_interface.h"
#include "model/nolta_model.h"
#include "model/printer_use.h"

namespace nolta::qm3100::bll {
namespace {

constexpr short kOtherTaxpayer = -1119;
constexpr short kImportAborted = -1123;
constexpr short kKeyStoreUnreadable = -1125;

const std::string kNoChdu = "CHDU nie je inicializované"_cp1250;

std::unique_ptr<OpenSSL::Pkcs12> makeP12Identity(std::string_view bytes, std::string_view password)
{
    return std::make_unique<OpenSSL::Pkcs12>(bytes, password);
}

// Repeats the write until the CHDU acknowledges it or the operator gives up. A refusal for another
// tax ID ends it without the question. Both ways out throw, so the caller reaches the next record
// only after an acknowledgement.
void writeIdentityRecord(const std::string& label, const std::function<CHDU::Response()>& write)
{
    for (CHDU::Response reply = write(); !reply.isAck(); reply = write()) {
        if (reply.isRefusedWith(CHDU::kStatusOtherTaxId))
            throw FmException(kOtherTaxpayer, reply.statusText());
        if (!UiLocator::get()->ask(label + " sa nepodarilo zapísať:\r\n"_cp1250 + reply.statusText() +
                                   "\r\nOpakovať pokus?"_cp1250))
            throw FmException(kImportAborted, "Import prerušený"_cp1250);
    }
}

}  // namespace

CHDU::Info NoltaModel::getChduInfo()
{
    const PrinterUse use(*this);
    return printerModel() == dal::PrinterModel::Px2100 ? chdu().readInfo(true) : CHDU::Info();
}

std::string NoltaModel::chduInfoText()
{
    const PrinterUse use(*this);
    return printer_ ? chdu().readIV() : kNoChdu;
}

std::string NoltaModel::chduSerialNumber()
{
    const PrinterUse use(*this);
    return printer_ ? CHDU::toGroupedHex(chdu().readIN()) : kNoChdu;
}

void NoltaModel::configureEkasaClient(bool withIdentity)
{
    client_->setException(config_.eet.exception);
    client_->setTimeout(std::chrono::milliseconds(config_.eet.responseTimeout()));
    if (withIdentity)
        client_->setIdentity(EKasa::loadIdentity(chduIdentityRecord()));
}

const std::string& NoltaModel::cashRegisterCode() const
{
    return client_->requireIdentity().organizationUnit().cashRegisterCode();
}

// An empty reading is not remembered: the next call asks the CHDU again. The reference is to the
// cache itself, which resetChduIdentity() empties.
const std::string& NoltaModel::chduIdentityRecord()
{
    if (chduRecords_.identity.empty() && printer_)
        chduRecords_.identity = chdu().readUI();
    return chduRecords_.identity;
}

const std::string& NoltaModel::chduCertificateRecord()
{
    if (chduRecords_.certificate.empty() && printer_) {
        const std::string record = chdu().readUC();
        chduRecords_.certificate = isBase64(record) ? base64Decode(record) : record;
    }
    return chduRecords_.certificate;
}

// All of this belongs to the identity in the CHDU and is dropped together; a part left behind
// would mix the old identity with the new one.
void NoltaModel::resetChduIdentity()
{
    keyStore_.reset();
    client_->setIdentity(nullptr);
    chduRecords_ = {};
    chdu().resetOfflineCount();
}

std::unique_ptr<OpenSSL::Pkcs12> NoltaModel::loadCertificate()
{
    const PrinterUse use(*this);
    const std::string& bytes = chduCertificateRecord();
    try {
        if (bytes.empty())
            return nullptr;
        return makeP12Identity(bytes, config_.eet.password);
    } catch (const OpenSSLException&) {
        chduRecords_.certificate.clear();  // The next reading may be a better one.
        throw;
    }
}

void NoltaModel::loadChduCertificate()
{
    try {
        // When loading throws, the assignment does not happen and the former key store stays; when
        // the CHDU gives no certificate, keyStore_ becomes null.
        keyStore_ = loadCertificate();
    } catch (const OpenSSLException& error) {
        LogLocator::get()->log(kKeyStoreUnreadable, error.what());
        throw FmException(errc::kCertificate, "Cert data corrupted");
    }
    if (!keyStore_)
        throw FmException(errc::kCertificate, "Nepodarilo sa vyčítať certifikačné data z CHDU"_cp1250);
}

std::unique_ptr<EKasa::Auth> NoltaModel::loadIdentity()
{
    const PrinterUse use(*this);
    if (!printer_)
        return nullptr;
    // Must come before the cached records are used, or the result would be built from those of the
    // former identity.
    if (chdu().identityChanged())
        resetChduIdentity();
    if (chduRecords_.authentication.empty())
        chduRecords_.authentication = chdu().readUA();
    // The getter also fills chduRecords_.identity, which the return below reads directly. Without
    // authentication data the identity is not asked for at all.
    if (chduRecords_.authentication.empty() || chduIdentityRecord().empty())
        return nullptr;
    return std::make_unique<EKasa::Auth>(chduRecords_.authentication, chduRecords_.identity, config_.eet.password);
}

bool NoltaModel::writeAuthToChdu(const EKasa::Auth& auth)
{
    if (std::string reason; !EKasa::validateAuthData(auth, reason)) {
        UiLocator::get()->notify(reason);
        return false;
    }
    // Identity and header are built before the CHDU is written to, so if building them throws, the
    // old records are still in place.
    std::unique_ptr<EKasa::Identity> identity = EKasa::identityFromDocuments(auth);
    const std::string header = utf8ToCp852(EKasa::receiptHeaderText(*identity));

    const PrinterUse use(*this);
    resetChduIdentity();  // Also an import that ends half-way has changed the records.
    writeIdentityRecord("Identifikačné data"_cp1250, [&] { return chdu().writeUI(auth.identityText()); });
    writeIdentityRecord("Certifikát"_cp1250, [&] { return chdu().writeUC(auth.certificateData()); });
    writeIdentityRecord("Autentifikačné data"_cp1250, [&] { return chdu().writeUA(auth.authenticationText()); });
    writeIdentityRecord("Hlavička dokladu"_cp1250, [&] { return chdu().writeUT(header); });

    // Reached only when all four records were acknowledged. An import given up earlier leaves the
    // old password configured and the client without an identity.
    changeConfiguration([&] { config_.eet.password = auth.password(); });
    client_->setIdentity(std::move(identity));
    reportCustomer();
    return true;
}

}  // namespace nolta::qm3100::bll
