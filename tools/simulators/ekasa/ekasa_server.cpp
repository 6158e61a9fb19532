/*
 * Answers HTTPS requests as the registration service would, or as a configured fault demands.
 * handle() sorts out the method and content type, handleRegistration() picks the fault, inspects
 * the request and records it, and answer() builds the reply, registering the document where the
 * fault calls for it. Test code and the server's threads share the state under mutex_, which
 * handleRegistration() holds throughout except while the observer runs. answer() and the private
 * helpers it uses therefore expect the lock to be held and must not take it again.
 */
#include "simulators/ekasa/ekasa_server.h"

#include <algorithm>
#include <cctype>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "simulators/ekasa/ekasa_replies.h"
#include "simulators/tls/openssl_support.h"

namespace sim {
namespace {

constexpr int kHttpMethodNotAllowed = 405;
constexpr int kHttpUnsupportedMediaType = 415;

bool isSoap(const HttpRequest& request)
{
    const auto type = request.headers.find("content-type");
    // The prefix match lets parameters such as a charset follow the media type.
    return type != request.headers.end() && type->second.starts_with("application/soap+xml");
}

/// "O-" and 32 hexadecimal digits.
std::string idOf(std::string_view document)
{
    std::string id = "O-";
    // Half of the SHA-256 digest, 16 of 32 bytes, gives the 32 digits. The Id depends on the
    // document alone, so a repeated document gets the same one.
    for (const char byte : digestOf(document, EVP_sha256()).substr(0, 16))
        id += fmt::format("{:02X}", static_cast<unsigned char>(byte));
    return id;
}

}  // namespace

EkasaServer::EkasaServer()
    : https_(authority_.issueForLoopback(), [this](const HttpRequest& request) { return handle(request); })
{}

void EkasaServer::setClock(Clock clock)
{
    const std::scoped_lock lock(mutex_);
    clock_ = std::move(clock);
}

void EkasaServer::setTimesInUtc(bool inUtc)
{
    const std::scoped_lock lock(mutex_);
    timesInUtc_ = inUtc;
}

void EkasaServer::setTime(std::time_t time)
{
    // setClock() takes the lock itself, and mutex_ is not recursive, so it must not be held here.
    setClock([time] { return time; });
}

void EkasaServer::setObserver(Observer observer)
{
    const std::scoped_lock lock(mutex_);
    observer_ = std::move(observer);
}

void EkasaServer::setFault(EkasaFault fault)
{
    {
        // The lock ends with this block, so a handler waiting for it is not held up while the
        // listener changes. Any kind other than Unreachable turns listening on again.
        const std::scoped_lock lock(mutex_);
        standingFault_ = fault;
    }
    https_.setListening(fault.kind != EkasaFault::Kind::Unreachable);
}

void EkasaServer::setFaultAt(std::size_t n, EkasaFault fault)
{
    const std::scoped_lock lock(mutex_);
    // takeNextFault() counts up before it looks: after 3 exchanges, n = 1 is stored under 4, the
    // number of the next request. A second fault for the same number replaces the first.
    faultsByExchange_[exchanges_ + n] = fault;
}

std::vector<EkasaRequest> EkasaServer::requests() const
{
    const std::scoped_lock lock(mutex_);
    return requests_;
}

std::size_t EkasaServer::registeredCount() const
{
    const std::scoped_lock lock(mutex_);
    return idsByDocument_.size();
}

HttpReply EkasaServer::handle(const HttpRequest& request)
{
    // The clock is read once, so that Date and a fresh ProcessDate agree. currentTime() locks, so
    // this has to come before handleRegistration() does.
    const std::time_t now = currentTime();
    HttpReply reply;
    // An OPTIONS request matches neither branch and gets the default reply with just a Date.
    if (request.method == "POST")
        reply = isSoap(request) ? handleRegistration(request.body, now) : errorPageReply(kHttpUnsupportedMediaType);
    else if (request.method != "OPTIONS")
        reply = errorPageReply(kHttpMethodNotAllowed);
    // Added last, so a replayed confirmation carries a current Date beside its old ProcessDate.
    reply.headers["Date"] = fmt::format("{:%a, %d %b %Y %H:%M:%S} GMT", fmt::gmtime(now));
    return reply;
}

HttpReply EkasaServer::handleRegistration(const std::string& xml, std::time_t now)
{
    std::unique_lock lock(mutex_);
    const EkasaFault fault = takeNextFault();
    // A request lost this way uses up its exchange number but is neither recorded nor shown to the
    // observer.
    if (fault.kind == EkasaFault::Kind::Unreachable)
        return {.delivery = HttpReply::Delivery::HangUp};

    EkasaRequest request = inspectEkasaRequest(xml);
    // answer() runs before the request is recorded: it may set the request's Id, which the record
    // should have, and lastId() must see earlier requests only.
    HttpReply reply = answer(request, fault, now);
    requests_.push_back(request);
    // The observer is copied under the lock and called without it, so it can call requests()
    // without a deadlock and finds this request already there.
    const Observer observer = observer_;
    lock.unlock();

    if (observer)
        observer(request);
    return reply;
}

HttpReply EkasaServer::answer(EkasaRequest& request, EkasaFault fault, std::time_t now)
{
    // Registers first and discards that reply, since the switch chooses the one to send. A request
    // that failed inspection still gets no Id.
    if (fault.registers) {
        registerDocument(request, now);
        fault.registers = false;
    }
    switch (fault.kind) {
    case EkasaFault::Kind::Stall:
        return {.delivery = HttpReply::Delivery::Stall};
    case EkasaFault::Kind::Reject:
        return rejectionReply(fault.code, fault.page.empty() ? "Dátová správa bola odmietnutá." : fault.page);
    case EkasaFault::Kind::HttpError:
        return errorPageReply(fault.code, fault.page);
    case EkasaFault::Kind::RefusalPage:
        return refusalPageReply();
    case EkasaFault::Kind::NoId:
    case EkasaFault::Kind::EmptyId:
        return unnamedConfirmationReply(request, now, fault.kind == EkasaFault::Kind::EmptyId);
    case EkasaFault::Kind::FaultWithoutCode:
        return codelessFaultReply();
    case EkasaFault::Kind::ForeignRejection:
        return rejectionReply(fault.code, "Dátová správa bola odmietnutá.", "00000000-0000-0000-B000-000000000000");
    case EkasaFault::Kind::UnnamedRejection:
    case EkasaFault::Kind::UnnamedRejectionBesideOwn:
        return unnamedRejectionReply(
            fault.code, "Dátová správa bola odmietnutá.",
            fault.kind == EkasaFault::Kind::UnnamedRejectionBesideOwn ? request.header.at("Uuid") : "");
    case EkasaFault::Kind::DropAnswer:
        // The confirmation is discarded here, but it has become lastConfirmation_, so a later
        // StaleAnswer can deliver it.
        registerDocument(request, now);
        return {.delivery = HttpReply::Delivery::HangUp};
    case EkasaFault::Kind::Garbage:
        registerDocument(request, now);
        return {.body = "\x1F\x8B<<not XML"};
    case EkasaFault::Kind::StaleAnswer:
        return staleAnswer(now);
    case EkasaFault::Kind::LowerCaseUuid: {
        const HttpReply reply = registerDocument(request, now);
        // No Id means that the request was refused, and the refusal goes out as it is.
        if (request.id.empty())
            return reply;
        // The Uuid is changed in a copy, so requests() still shows it as it was sent.
        EkasaRequest echoed = request;
        std::ranges::transform(echoed.header.at("Uuid"), echoed.header.at("Uuid").begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return lastConfirmation_ = confirmationReply(echoed, now, timesInUtc_);
    }
    case EkasaFault::Kind::ReusedId:
    case EkasaFault::Kind::ReusedIdInLowerCase: {
        // The borrowed Id goes into a copy too: `request` must not look registered, or lastId()
        // would later count it.
        EkasaRequest misread = request;
        misread.id = lastId();
        if (fault.kind == EkasaFault::Kind::ReusedIdInLowerCase)
            std::ranges::transform(misread.id, misread.id.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return confirmationReply(misread, now, timesInUtc_);
    }
    default:
        return registerDocument(request, now);
    }
}

HttpReply EkasaServer::registerDocument(EkasaRequest& request, std::time_t now)
{
    // A faulty request leaves the registered documents and lastConfirmation_ untouched.
    if (request.errorCode != 0)
        return rejectionReply(request.errorCode, request.errorText);

    // A location has no OKP to be known by, so each of its requests is a document of its own.
    const std::string& document = request.isLocation ? request.header.at("Uuid") : request.okp;
    // A document seen before has its entry overwritten with the same Id, so registeredCount() does
    // not grow.
    request.id = idsByDocument_[document] = idOf(document);
    return lastConfirmation_ = confirmationReply(request, now, timesInUtc_);
}

HttpReply EkasaServer::staleAnswer(std::time_t now) const
{
    // An empty body means that nothing has been confirmed yet. The made-up answer below is not
    // stored.
    if (!lastConfirmation_.body.empty())
        return lastConfirmation_;
    EkasaRequest nobodys;
    nobodys.header["Uuid"] = "00000000-0000-0000-B000-000000000000";
    nobodys.id = idOf("nobody's");
    return confirmationReply(nobodys, now, timesInUtc_);
}

std::string EkasaServer::lastId() const
{
    // Searches from the newest request back and skips those without an Id.
    for (auto seen = requests_.rbegin(); seen != requests_.rend(); ++seen) {
        if (!seen->id.empty())
            return seen->id;
    }
    return idOf("nobody's");
}

EkasaFault EkasaServer::takeNextFault()
{
    // extract() removes the planned fault, so it strikes once, and it takes precedence over the
    // standing one.
    const auto planned = faultsByExchange_.extract(++exchanges_);
    return planned ? planned.mapped() : standingFault_;
}

std::time_t EkasaServer::currentTime() const
{
    const std::scoped_lock lock(mutex_);
    // The clock runs under mutex_, so a clock set from outside must not call a method of this
    // server that locks.
    return clock_();
}

}  // namespace sim
