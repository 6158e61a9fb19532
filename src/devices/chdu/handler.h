#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "devices/chdu/info.h"
#include "devices/chdu/packet.h"
#include "devices/chdu/response.h"
#include "devices/chdu/vault.h"
#include "devices/link/printer_model.h"
#include "ekasa/model/chdu_document_filter.h"

namespace nolta::CHDU {

/// What one operation has seen of the CHDU's silence, over however many connections it makes.
struct SilenceWatch {
    bool hasFallenSilent = false;
};

/// The commands of the CHDU. A printer connection supplies the exchange of packets under them.
///
/// A refusal is never raised: reads give the empty text and writes the reply. Errors of the link pass through.
/// Nothing here locks: callers hold a `PrinterGuard`. A document's `identifier` is YYYYMMDDhhmm and six digits.
class IHandler {
public:
    IHandler(const IHandler&) = delete;
    IHandler& operator=(const IHandler&) = delete;
    virtual ~IHandler() = default;

    /// Sends a request, repeated up to `retries` times after a fault of the line. A long one goes in chunks, each sent
    /// once. Returns the reply to the last chunk sent. The data of an accepted reply is whole and checked.
    Response request(const Packet& packet, int retries);

    /// Whether `request` sends the packet in more than one chunk, each of which the CHDU takes on its own.
    static bool isSentInParts(const Packet& packet);

    virtual Vault& vault() = 0;

    /// While a watch is set, a request that the CHDU leaves unanswered is the last that reaches it: every later one,
    /// and all that the vault would say, fails at once as unanswered, until the watch is taken away. For an operation
    /// that must not hold the till up for more than one silence, however many requests it makes.
    void watchSilence(SilenceWatch* watch) { silenceWatch_ = watch; }
    /// Whether a watched CHDU has left a request unanswered: nothing more reaches it then.
    bool hasFallenSilent() const { return silenceWatch_ && silenceWatch_->hasFallenSilent; }

    /// The CHDU's signature of `text`, or the empty text.
    std::string sign(std::string_view text);

    /// The information record: the cached one while it is valid, unless `refresh` is set. Empty when refused.
    Info readInfo(bool refresh);
    /// The information record with the last receipt of the month of `time`. Empty when refused.
    Info readInfoAt(const std::tm& time);
    /// What the last of those two reads gave.
    Info& cachedInfo() { return cachedInfo_; }

    std::string readIR();    ///< The printer's real-time status. Empty for a PX3100.
    std::string readIN();    ///< The identification bytes. Empty for a PX3100.
    std::string readIV();    ///< The CHDU's version, which is also put into the configuration.
    std::string readIn();    ///< The CHDU's model, which is also put into the configuration.
    std::uint64_t readIF();  ///< The free memory, 0 for a PX3100. Raises `std::invalid_argument` when refused.
    /// 0 when the real-time status is just "0", 1 for any other, -1 when refused.
    int irState();
    /// Whether this may be another CHDU than at the last call.
    bool identityChanged();

    std::string readUC();  ///< The key store, as Base64 text or raw bytes. Empty for a PX3100.
    std::string readUA();  ///< The authentication data. Empty for a PX3100.
    std::string readUI();  ///< The identity data. Empty for a PX3100.
    std::string readUT();  ///< The header of printed documents.
    Response writeUC(std::string_view keyStore);
    Response writeUA(std::string_view authenticationData);
    Response writeUI(std::string_view identityData);
    Response writeUT(std::string_view header);

    /// Prints `text` without storing it as a document. Returns whether it was accepted.
    bool writeBT(std::string_view text);

    /// The identifiers of the offline documents that pass the filter.
    std::vector<std::string> readXH(const EKasa::ChduDocumentFilter& filter = {});
    /// How many offline documents wait, or -1 when the CHDU does not say. It is asked once; accepted writes then
    /// keep the count up to date.
    int offlineCount();
    /// Makes the next `offlineCount` ask the CHDU again.
    void resetOfflineCount() { offlineCount_ = kUnknownCount; }

    std::string readXN(std::string_view identifier);  ///< A stored offline document.
    std::string readXE(std::string_view identifier);  ///< A stored error receipt.
    /// Notes a failed attempt on an offline document.
    void writeXR(std::string_view identifier);
    /// Notes a failed attempt on an offline document by storing it again with `text` after it.
    void writeXRAppended(std::string_view identifier, std::string_view text);

protected:
    IHandler() = default;

    /// Sends one packet that needs no splitting and returns its reply.
    virtual Response exchange(const Packet& packet, int retries) = 0;

    virtual qm3100::dal::PrinterModel printerModel() = 0;

    /// Tells the watch, if any, that a wait for the CHDU has run out.
    void noteSilence()
    {
        if (silenceWatch_)
            silenceWatch_->hasFallenSilent = true;
    }

private:
    static constexpr int kUnknownCount = -1;

    bool isPx3100();
    Response read(std::string_view command, int retries);
    Response write(std::string_view command, std::string_view payload, int retries);
    Response readDocument(std::string_view command, std::string_view identifier);
    void writeAttempt(std::string_view identifier, std::string_view payload);
    std::string readIdentityRecord(std::string_view command);
    Response requestInfoAt(const std::tm& time);
    void cacheInfo(const Response& reply);

    std::string cachedIdentification_;
    Info cachedInfo_;
    int offlineCount_ = kUnknownCount;
    SilenceWatch* silenceWatch_ = nullptr;
};

}  // namespace nolta::CHDU
