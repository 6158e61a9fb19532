#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "simulators/ekasa/ekasa_request.h"
#include "simulators/tls/certificate_authority.h"
#include "simulators/tls/https_server.h"

namespace sim {

/// What the server does with a registration instead of simply answering it.
struct EkasaFault {
    enum class Kind {
        None,
        Unreachable,
        Stall,
        DropAnswer,
        Reject,
        HttpError,
        RefusalPage,
        Garbage,
        StaleAnswer,
        LowerCaseUuid,
        ReusedId,
        ReusedIdInLowerCase,
        NoId,
        EmptyId,
        FaultWithoutCode,
        ForeignRejection,
        UnnamedRejection,
        UnnamedRejectionBesideOwn,
    };

    static EkasaFault none() { return {}; }
    /// As a standing fault it refuses every connection. For a single request it loses that request on its way.
    static EkasaFault unreachable() { return {Kind::Unreachable}; }
    /// Takes the request, registers nothing and stays silent.
    static EkasaFault stall() { return {Kind::Stall}; }
    /// Registers the document and hangs up.
    static EkasaFault dropAnswer() { return {Kind::DropAnswer}; }
    /// Registers nothing and refuses the request with this eKasa code, and with `text` where it is given.
    static EkasaFault reject(int ekasaCode, std::string text = {})
    {
        EkasaFault fault{Kind::Reject, ekasaCode};
        fault.page = std::move(text);
        return fault;
    }
    /// Answers with this status and an HTML page, or with `page` where it is given.
    static EkasaFault httpError(int status, std::string page = {})
    {
        EkasaFault fault{Kind::HttpError, status};
        fault.page = std::move(page);
        return fault;
    }
    /// Registers nothing and answers with status 400 and an XHTML page, as a proxy that refuses the request may.
    static EkasaFault refusalPage() { return {Kind::RefusalPage}; }
    /// Registers the document and answers with something that is not XML.
    static EkasaFault garbage() { return {Kind::Garbage}; }
    /// Registers nothing and answers with the last confirmation that it gave, as a cache on the way might. Before the
    /// first, it makes up one for a request that nobody sent.
    static EkasaFault staleAnswer() { return {Kind::StaleAnswer}; }
    /// Registers the document and answers it with the request's Uuid in lower case.
    static EkasaFault lowerCaseUuid() { return {Kind::LowerCaseUuid}; }
    /// Registers nothing and confirms the request under the last Id that it gave, or one that it made up before the
    /// first.
    static EkasaFault reusedId() { return {Kind::ReusedId}; }
    /// The same, with the letters of that Id in lower case.
    static EkasaFault reusedIdInLowerCase() { return {Kind::ReusedIdInLowerCase}; }
    /// Registers nothing and confirms the request without an Id.
    static EkasaFault noId() { return {Kind::NoId}; }
    /// Registers nothing and confirms the request with an empty Id.
    static EkasaFault emptyId() { return {Kind::EmptyId}; }
    /// Registers nothing and answers with a SOAP fault that has no eKasa code.
    static EkasaFault faultWithoutCode() { return {Kind::FaultWithoutCode}; }
    /// Registers nothing and refuses another request with this eKasa code, in a fault whose eKasa header stands in the
    /// SOAP header, as a cache on the way might.
    static EkasaFault foreignRejection(int ekasaCode) { return {Kind::ForeignRejection, ekasaCode}; }
    /// Registers nothing and refuses with this eKasa code, in a fault whose eKasa header names no request: it has no
    /// RequestUuid. `besideOwn` adds a header that names this request, and gives the other an empty RequestUuid.
    static EkasaFault unnamedRejection(int ekasaCode, bool besideOwn)
    {
        return {besideOwn ? Kind::UnnamedRejectionBesideOwn : Kind::UnnamedRejection, ekasaCode};
    }
    /// Registers the document, and then answers as `answer` says, as a proxy that passed the request on and lost the
    /// answer may.
    static EkasaFault afterRegistering(EkasaFault answer)
    {
        answer.registers = true;
        return answer;
    }

    Kind kind = Kind::None;
    int code = 0;
    bool registers = false;  ///< The document is registered whatever the answer says.
    std::string page;        ///< The body of an HTTP error, or the text of a refusal, when it is not the usual one.
};

/// The tax authority's registration service, on a free loopback port. It checks each request as
/// inspectEkasaRequest() does, and gives a receipt whose OKP it has seen before the Id that it gave then.
class EkasaServer {
public:
    /// Both run on the server's threads.
    using Clock = std::function<std::time_t()>;
    using Observer = std::function<void(const EkasaRequest&)>;

    EkasaServer();

    std::string url() const { return https_.url("/mdu/soap/services/v2"); }
    /// The contents of a CA file with which a client trusts this server.
    const std::string& caCertificatePem() const { return authority_.certificatePem(); }

    /// The source of Date and ProcessDate: the system's clock until one is set.
    void setClock(Clock clock);
    /// Stops the server's clock at this time.
    void setTime(std::time_t time);
    /// Writes ProcessDate in UTC, as a server in another time zone may, instead of local time with its offset.
    void setTimesInUtc(bool inUtc);
    /// Is told of each request before the answer leaves. It may ask the server anything, but not set a standing fault.
    void setObserver(Observer observer);

    /// A fault for all registrations from now on. Only `unreachable` touches the clock queries as well.
    void setFault(EkasaFault fault);
    /// A fault for just the n-th registration request from now; 1 is the next.
    void setFaultAt(std::size_t n, EkasaFault fault);

    /// Every registration request that arrived, in order, whatever became of it.
    std::vector<EkasaRequest> requests() const;
    /// The number of different documents that were given an Id.
    std::size_t registeredCount() const;

private:
    HttpReply handle(const HttpRequest& request);
    HttpReply handleRegistration(const std::string& xml, std::time_t now);
    HttpReply answer(EkasaRequest& request, EkasaFault fault, std::time_t now);
    HttpReply registerDocument(EkasaRequest& request, std::time_t now);
    HttpReply staleAnswer(std::time_t now) const;
    std::string lastId() const;
    EkasaFault takeNextFault();
    std::time_t currentTime() const;

    mutable std::mutex mutex_;
    Clock clock_ = [] { return std::time(nullptr); };
    Observer observer_;
    bool timesInUtc_ = false;
    EkasaFault standingFault_;
    std::map<std::size_t, EkasaFault> faultsByExchange_;
    std::size_t exchanges_ = 0;
    std::vector<EkasaRequest> requests_;
    std::map<std::string, std::string> idsByDocument_;
    HttpReply lastConfirmation_;

    CertificateAuthority authority_;
    HttpsServer https_;  // Last, so that its threads start after, and end before, all that they use.
};

}  // namespace sim
