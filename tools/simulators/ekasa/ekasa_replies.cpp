/*
 * Builds HTTP replies as plain values: SOAP confirmations, SOAP faults and HTML pages.
 * Confirmations go through confirmation() and faults through fault(), and both end in soapReply(),
 * which adds the envelope and the content type; the pages bypass it. Nothing here keeps state, so
 * a reply depends on its arguments and, for local times, on the time zone of the process.
 */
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
    // %z writes the offset without a colon, as in +0100; one inserted before the last two digits
    // gives +01:00, the form that XML Schema uses.
    return text.insert(text.size() - 2, ":");
}

HttpReply soapReply(int status, std::string_view content, std::string_view soapHeader = "")
{
    // The envelope declares both prefixes, so the fragments may use env: and ek: without declaring
    // them. They are pasted in as they are and have to be well-formed and escaped already.
    return {.status = status,
            .headers = {{"Content-Type", "application/soap+xml;charset=utf-8"}},
            .body = fmt::format(R"(<env:Envelope xmlns:env="{}" xmlns:ek="{}"><env:Header>{}</env:Header>)"
                                "<env:Body>{}</env:Body></env:Envelope>",
                                kSoapNamespace, kEkasaNamespace, soapHeader, content)};
}

/// `idAttribute` is the whole attribute, or nothing.
HttpReply confirmation(const EkasaRequest& request, std::time_t processTime, bool inUtc, std::string_view idAttribute)
{
    // The answer's own Uuid follows from the time alone: 255 ends it in 0000000000ff, and two
    // answers within the same second share it.
    const std::string uuid = fmt::format("00000000-0000-4000-8000-{:012x}", processTime);
    // For a location, {0} makes RegisterLocationResponse and LocationData. The request's header
    // must hold a Uuid, which a refused request may lack.
    return soapReply(kHttpOk, fmt::format(R"(<ek:Register{0}Response><ek:Header Uuid="{1}" RequestUuid="{2}" )"
                                          R"(ProcessDate="{3}"/><ek:{0}Data{4}/></ek:Register{0}Response>)",
                                          request.isLocation ? "Location" : "Receipt", uuid, request.header.at("Uuid"),
                                          timestamp(processTime, inUtc), idAttribute));
}

std::string fault(std::string_view codeAttribute, std::string_view text)
{
    // `codeAttribute` is pasted straight after the element name, so it brings its own leading
    // space; when empty, it leaves a plain Fault element.
    return fmt::format(R"(<env:Fault{}><env:Code><env:Value>env:Sender</env:Value></env:Code>)"
                       R"(<env:Reason><env:Text xml:lang="sk-SK">{}</env:Text></env:Reason></env:Fault>)",
                       codeAttribute, text);
}

}  // namespace

HttpReply confirmationReply(const EkasaRequest& request, std::time_t processTime, bool inUtc)
{
    return confirmation(request, processTime, inUtc, fmt::format(R"( Id="{}")", request.id));
}

HttpReply unnamedConfirmationReply(const EkasaRequest& request, std::time_t processTime, bool withEmptyId)
{
    // The `false` keeps ProcessDate in local time here, whatever the server is set to.
    return confirmation(request, processTime, false, withEmptyId ? R"( Id="")" : "");
}

HttpReply rejectionReply(int ekasaCode, std::string_view text, std::string_view requestUuid)
{
    const std::string header =
        requestUuid.empty()
            ? ""
            : fmt::format(R"(<ek:Header Uuid="00000000-0000-4000-8000-000000000000" RequestUuid="{}"/>)", requestUuid);
    return soapReply(kHttpBadRequest, fault(fmt::format(R"( ek:EkasaErrorCode="{}")", ekasaCode), text), header);
}

HttpReply unnamedRejectionReply(int ekasaCode, std::string_view text, std::string_view ownUuid)
{
    const std::string headers =
        ownUuid.empty() ? std::string(R"(<ek:Header Uuid="00000000-0000-4000-8000-000000000000"/>)")
                        : fmt::format(R"(<ek:Header Uuid="00000000-0000-4000-8000-000000000000" RequestUuid="{}"/>)"
                                      R"(<ek:Header Uuid="00000000-0000-4000-8000-000000000000" RequestUuid=""/>)",
                                      ownUuid);
    return soapReply(kHttpBadRequest, fault(fmt::format(R"( ek:EkasaErrorCode="{}")", ekasaCode), text), headers);
}

HttpReply codelessFaultReply()
{
    return soapReply(kHttpBadRequest, fault("", "Chyba"));
}

HttpReply errorPageReply(int status, std::string_view page)
{
    // The unclosed hr keeps the built-in page from being well-formed XML. A given page is sent
    // unchanged.
    return {
        .status = status,
        .headers = {{"Content-Type", "text/html;charset=utf-8"}},
        .body = page.empty()
                    ? fmt::format("<!DOCTYPE html><html><body><h1>Chyba {}</h1><hr>Služba je nedostupná</body></html>",
                                  status)
                    : std::string(page)};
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
