/*
 * Turns commands into packets, sends them through request and takes the result out of the reply.
 * request cuts a long packet into chunks and passes them to the exchange that a subclass supplies,
 * and each accepted chunk may move the count of offline documents. The information record, the
 * identification and that count stay in the object between calls, so later answers depend on
 * earlier ones. Version and model are also copied into the shared configuration. Some reads are
 * answered without asking the CHDU, depending on the printer model.
 */
#include "devices/chdu/handler.h"

#include <sstream>
#include <utility>

#include "settings/configuration.h"

namespace nolta::CHDU {

namespace {

using qm3100::dal::PrinterModel;

constexpr std::size_t kLargestPayload = 28000;
constexpr std::size_t kShortestListEntry = 9;
constexpr int kOneRetry = 1;
constexpr int kTwoRetries = 2;

// What the CHDU gives as the last receipt of a month that has none.
constexpr std::string_view kNoReceiptDate = "200101";

/// A request about one stored document, which the CHDU knows by its number and its minute.
RequestBuilder aboutDocument(std::string_view identifier, std::string_view payload = {})
{
    const auto key = EKasa::ChduDocumentFilter::Bound::fromTimestamp(identifier);
    return RequestBuilder(payload).argument(key.number).date(key.calendar);
}

/// Every bill reads the CHDU's type again, while the main thread may be copying the settings.
void assignIfChanged(std::string& setting, const std::string& value)
{
    // The shared string is written only when the value differs, so reading the same version or
    // model again leaves it untouched.
    if (setting != value)
        setting = value;
}

}  // namespace

Response IHandler::request(const Packet& packet, int retries)
{
    // A payload of 60000 bytes becomes chunks of 28000, 28000 and 4000 bytes, sent without
    // repeats. One of exactly 28000 bytes stays whole and keeps its retries.
    const std::vector<Packet> chunks = packet.split(kLargestPayload);
    // The CHDU adds each chunk to what it has: one whose reply was lost may have been taken, and sent again would be
    // recorded twice.
    const int chunkRetries = chunks.size() > 1 ? 0 : retries;
    // This value is always replaced, because split returns at least one packet even for an empty
    // payload.
    Response reply = kChduErrorET;
    for (const Packet& chunk : chunks) {
        reply = exchange(chunk, chunkRetries);
        if (!reply.isAck())
            break;
        // Reached only after an ACK, so a refused document leaves the count as it was.
        chunk.countDocument(offlineCount_);
    }
    return reply;
}

bool IHandler::isSentInParts(const Packet& packet)
{
    return packet.split(kLargestPayload).size() > 1;
}

std::string IHandler::sign(std::string_view text)
{
    return vault().sign(text);
}

Info IHandler::readInfo(bool refresh)
{
    // A refusal leaves an empty record in the cache, which is not valid, so the next call asks
    // again even without refresh.
    if (cachedInfo_.isValid() && !refresh)
        return cachedInfo_;

    cacheInfo(read("IA", kOneRetry));
    if (cachedInfo_.lastReceipt.starts_with(kNoReceiptDate)) {
        // Nothing has been sold this month, so the last receipt is in the month of the last processing.
        if (const Response reply = requestInfoAt(cachedInfo_.lastProcessDate); reply.isAck())
            cachedInfo_ = Info(reply.data());
    }
    return cachedInfo_;
}

Info IHandler::readInfoAt(const std::tm& time)
{
    cacheInfo(requestInfoAt(time));
    return cachedInfo_;
}

Response IHandler::requestInfoAt(const std::tm& time)
{
    return request(RequestBuilder().read().command("IA").date(time).build(), kOneRetry);
}

void IHandler::cacheInfo(const Response& reply)
{
    // Done for a refusal as well: its reply has no data, so the cache becomes the empty record,
    // while the configuration keeps the last known version and model.
    cachedInfo_ = Info(reply.data());
    if (reply.isAck()) {
        assignIfChanged(configurationLocator().chduVersion, cachedInfo_.chduVersion);
        assignIfChanged(configurationLocator().chduModel, cachedInfo_.model);
    }
}

std::string IHandler::readIR()
{
    return isPx3100() ? "" : read("IR", kOneRetry).data();
}

std::string IHandler::readIN()
{
    return isPx3100() ? "" : read("IN", kOneRetry).data();
}

std::string IHandler::readIV()
{
    // Only a PX2100 is asked. Any other model gets the fixed text, which then goes into the
    // configuration in the same way.
    std::string version = printerModel() == PrinterModel::Px2100 ? read("IV", kTwoRetries).data() : "PX3100";
    if (!version.empty()) {
        // Cuts the padding: "12", NUL, NUL becomes "12". Without a NUL, find gives npos and substr
        // keeps the whole text.
        version = version.substr(0, version.find('\0'));
        assignIfChanged(configurationLocator().chduVersion, version);
    }
    return version;
}

std::string IHandler::readIn()
{
    std::string model = read("In", kTwoRetries).data();
    if (!model.empty())
        assignIfChanged(configurationLocator().chduModel, model);
    return model;
}

std::uint64_t IHandler::readIF()
{
    return isPx3100() ? 0 : std::stoull(read("IF", kOneRetry).data());
}

int IHandler::irState()
{
    const Response reply = read("IR", kOneRetry);
    // The refusal must be sorted out first, since its empty data differs from "0" and would pass
    // for state 1. Unlike readIR, this asks a PX3100 too.
    if (!reply.isAck())
        return -1;
    return reply.data() == "0" ? 0 : 1;
}

bool IHandler::identityChanged()
{
    const std::string identification = readIN();
    // An empty reading counts as a change and, because || stops there, leaves the remembered
    // identification alone. Otherwise the new reading is stored while the old one is compared. The
    // first reading differs from the empty start and gives true; the same bytes next time give
    // false. A PX3100 always gives true, as readIN is empty for it.
    return identification.empty() || std::exchange(cachedIdentification_, identification) != identification;
}

std::string IHandler::readUC()
{
    return readIdentityRecord("UC");
}

std::string IHandler::readUA()
{
    return readIdentityRecord("UA");
}

std::string IHandler::readUI()
{
    return readIdentityRecord("UI");
}

std::string IHandler::readUT()
{
    return read("UT", kOneRetry).data();
}

Response IHandler::writeUC(std::string_view keyStore)
{
    return write("UC", keyStore, kTwoRetries);
}

Response IHandler::writeUA(std::string_view authenticationData)
{
    return write("UA", authenticationData, kTwoRetries);
}

Response IHandler::writeUI(std::string_view identityData)
{
    return write("UI", identityData, kTwoRetries);
}

Response IHandler::writeUT(std::string_view header)
{
    return write("UT", header, kOneRetry);
}

bool IHandler::writeBT(std::string_view text)
{
    return write("BT", text, kOneRetry).isAck();
}

std::vector<std::string> IHandler::readXH(const EKasa::ChduDocumentFilter& filter)
{
    if (printerModel() != PrinterModel::Px2100)
        return {};
    const Response reply = read("XH", kOneRetry);
    // Starts the count afresh: 0 when there is a list or the CHDU has no record, -1 after any
    // other refusal. Such a refusal has no data, so the loop below does not run and -1 stays.
    offlineCount_ = reply.isAck() || reply.isRefusedWith(kStatusNoRecord) ? 0 : kUnknownCount;

    std::vector<std::string> identifiers;
    std::istringstream lines(reply.data());
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < kShortestListEntry)
            continue;
        // Counted before the filter is applied, so that a narrow filter does not lower what
        // offlineCount reports.
        ++offlineCount_;
        if (filter.matches(line))
            identifiers.push_back(line);
    }
    return identifiers;
}

int IHandler::offlineCount()
{
    // The list is dropped; what matters is that readXH sets the count on the way. If the count
    // stays negative, the next call asks again.
    if (offlineCount_ < 0)
        readXH();
    return offlineCount_;
}

std::string IHandler::readXN(std::string_view identifier)
{
    return readDocument("XN", identifier).data();
}

std::string IHandler::readXE(std::string_view identifier)
{
    return readDocument("XE", identifier).data();
}

void IHandler::writeXR(std::string_view identifier)
{
    // The document is read first, so no attempt is written for one that the CHDU refuses to give.
    // The single space makes the payload one byte long instead of empty.
    if (readDocument("XN", identifier).isAck())
        writeAttempt(identifier, " ");
}

void IHandler::writeXRAppended(std::string_view identifier, std::string_view text)
{
    if (const Response document = readDocument("XN", identifier); document.isAck())
        writeAttempt(identifier, document.data() + std::string(text));
}

bool IHandler::isPx3100()
{
    return printerModel() == PrinterModel::Px3100;
}

Response IHandler::read(std::string_view command, int retries)
{
    return request(RequestBuilder().read().command(command).build(), retries);
}

Response IHandler::write(std::string_view command, std::string_view payload, int retries)
{
    return request(RequestBuilder(payload).write().command(command).build(), retries);
}

Response IHandler::readDocument(std::string_view command, std::string_view identifier)
{
    return request(aboutDocument(identifier).read().command(command).build(), kTwoRetries);
}

void IHandler::writeAttempt(std::string_view identifier, std::string_view payload)
{
    request(aboutDocument(identifier, payload).write().command("XR").build(), kOneRetry);
}

std::string IHandler::readIdentityRecord(std::string_view command)
{
    // A valid cached record makes this cost no request. It runs before the model check, so a
    // PX3100 fills the configuration too.
    readInfo(false);  // Whoever loads the identity also needs the CHDU's version and model in the configuration.
    return isPx3100() ? "" : read(command, kTwoRetries).data();
}

}  // namespace nolta::CHDU
