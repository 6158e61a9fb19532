#include "simulators/ekasa/ekasa_replies.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace sim {
namespace {

constexpr int kHttpOk = 200;
constexpr int kHttpBadRequest = 400;

std::string timestamp(std::time_t time, bool inUtc)
{
    if (inUtc)
        return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", fmt::gmtime(time));
    std::string text = fmt::format("{:%Y-%m-%dT%H:%M:%S%z}", fmt::localtime(time));
    return text.insert(text.size() - 2, ":");
}

HttpReply soapReply(int status, std::string_view content)
{
    return {.status = status,
            .headers = {{"Content-Type", "application/soap+xml;charset=utf-8"}},
            .body = fmt::format(R"(<env:Envelope xmlns:env="{}" xmlns:ek="{}"><env:Header/><env:Body>{}</env:Body>)"
                                "</env:Envelope>",
                                kSoapNamespace, kEkasaNamespace, content)};
}

}  // namespace

HttpReply confirmationReply(const EkasaRequest& request, std::time_t processTime, bool inUtc)
{
    const std::string uuid = fmt::format("00000000-0000-4000-8000-{:012x}", processTime);
    return soapReply(kHttpOk, fmt::format(R"(<ek:Register{0}Response><ek:Header Uuid="{1}" RequestUuid="{2}" )"
                                          R"(ProcessDate="{3}"/><ek:{0}Data Id="{4}"/></ek:Register{0}Response>)",
                                          request.isLocation ? "Location" : "Receipt", uuid, request.header.at("Uuid"),
                                          timestamp(processTime, inUtc), request.id));
}

HttpReply rejectionReply(int ekasaCode, std::string_view text)
{
    return soapReply(kHttpBadRequest,
                     fmt::format(R"(<env:Fault ek:EkasaErrorCode="{}"><env:Code><env:Value>env:Sender</env:Value>)"
                                 R"(</env:Code><env:Reason><env:Text xml:lang="sk-SK">{}</env:Text></env:Reason>)"
                                 "</env:Fault>",
                                 ekasaCode, text));
}

HttpReply errorPageReply(int status)
{
    return {.status = status,
            .headers = {{"Content-Type", "text/html;charset=utf-8"}},
            .body = fmt::format("<!DOCTYPE html><html><body><h1>Chyba {}</h1><hr>Služba je nedostupná</body></html>",
                                status)};
}

HttpReply refusalPageReply()
{
    return {.status = kHttpBadRequest,
            .headers = {{"Content-Type", "application/xhtml+xml;charset=utf-8"}},
            .body = R"(<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml">)"
                    "<head><title>400 Bad Request</title></head><body><h1>Bad Request</h1>"
                    "<p>Požiadavka bola odmietnutá.</p></body></html>"};
}

}  // namespace sim
