#include "platform/smtp.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <arpa/inet.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <strings.h>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/curl_handle.h"
#include "platform/files.h"

namespace nolta::platform {
namespace {

using CurlMime = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;

constexpr std::string_view kLoginAccepted = "235";
constexpr std::string_view kStartTls = "STARTTLS";
const std::string kNoPasswordWithoutTls = " Bez TLS sa heslo neposiela."_cp1250;

/// What no one on a network can listen in on. curl itself takes "localhost" to be 127.0.0.1 or ::1.
bool isLoopback(const std::string& host)
{
    in_addr ipv4{};
    in6_addr ipv6{};
    const std::string bare = host.starts_with('[') && host.ends_with(']') ? host.substr(1, host.size() - 2) : host;
    if (::inet_pton(AF_INET, bare.c_str(), &ipv4) == 1)
        return ntohl(ipv4.s_addr) >> 24 == IN_LOOPBACKNET;
    if (::inet_pton(AF_INET6, bare.c_str(), &ipv6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&ipv6);
    return ::strcasecmp(host.c_str(), "localhost") == 0;
}

/// A password goes out only over TLS, whatever the settings say, unless the server is on this computer.
bool needsTls(const SmtpServer& server)
{
    return server.startTls || (server.login && !isLoopback(server.host));
}

/// One connection, from the greeting to QUIT.
class Dialogue {
public:
    explicit Dialogue(const SmtpServer& server)
    {
        const std::string url = fmt::format("smtp://{}:{}/{}", server.host, server.port, server.heloName);
        if (std::optional<std::string> failure = applyConnectionPolicy(handle(), server.caFile))
            throw SmtpError(std::move(*failure));
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_USE_SSL, long{needsTls(server) ? CURLUSESSL_ALL : CURLUSESSL_NONE});
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(server.connectTimeout.count()));
        set(CURLOPT_TIMEOUT_MS, static_cast<long>((server.connectTimeout + kSmtpTransferTime).count()));
        set(CURLOPT_HEADERFUNCTION, &onReply);
        set(CURLOPT_HEADERDATA, this);
        if (server.login) {
            set(CURLOPT_USERNAME, server.login->user.c_str());
            set(CURLOPT_PASSWORD, server.login->password.c_str());
            withPassword_ = true;
        }
    }
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    CURL* handle() const { return handle_.get(); }
    void set(CURLoption option, auto value) { curl_easy_setopt(handle(), option, value); }
    bool loggedIn() const { return loggedIn_; }

    void run()
    {
        const CURLcode code = curl_easy_perform(handle());
        if (code == CURLE_USE_SSL_FAILED && offersTls_)
            throw SmtpError("Poštový server odmietol STARTTLS odpoveďou \""_cp1250 + lastReply_ + "\"." +
                            (withPassword_ ? kNoPasswordWithoutTls : ""));
        if (code == CURLE_USE_SSL_FAILED && withPassword_)
            throw SmtpError("Poštový server neponúka STARTTLS."_cp1250 + kNoPasswordWithoutTls);
        if (code != CURLE_OK)
            throw SmtpError(failureText(code));
    }

private:
    /// In the operator's words. A server's own refusal is quoted, since it says why; the library's English is not.
    std::string failureText(CURLcode code) const
    {
        if (code == CURLE_LOGIN_DENIED)
            return "Poštový server odmietol prihlásenie"_cp1250 + quotedReply() +
                   ". Skontrolujte meno a heslo v nastavení."_cp1250;
        if (!lastReply_.empty() && (lastReply_.front() == '4' || lastReply_.front() == '5'))
            return "Poštový server správu neprijal"_cp1250 + quotedReply() + ".";
        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Adresa poštového servera sa nedá nájsť. Skontrolujte jeho názov v nastavení."_cp1250;
        case CURLE_COULDNT_CONNECT:
            return "K poštovému serveru sa nedá pripojiť. Skontrolujte jeho názov a port v nastavení a sieť."_cp1250;
        case CURLE_OPERATION_TIMEDOUT:
            return "Poštový server neodpovedal včas."_cp1250;
        case CURLE_PEER_FAILED_VERIFICATION:
            return "Certifikát poštového servera sa nedá overiť, preto sa mu správa neposlala."_cp1250;
        case CURLE_SSL_CONNECT_ERROR:
            return "Zabezpečené spojenie (TLS) s poštovým serverom sa nepodarilo nadviazať. Skontrolujte, či mu patrí "
                   "certifikát, ktorému program verí (caFile)."_cp1250;
        case CURLE_WEIRD_SERVER_REPLY:
            return "Poštový server odpovedal nezrozumiteľne"_cp1250 + quotedReply() + ".";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return "Spojenie s poštovým serverom sa prerušilo."_cp1250;
        default:
            return "Správa sa poštovému serveru nedala poslať (chyba knižnice curl "_cp1250 +
                   std::to_string(static_cast<int>(code)) + ").";
        }
    }

    std::string quotedReply() const { return lastReply_.empty() ? "" : " odpoveďou \""_cp1250 + lastReply_ + "\""; }

    static std::size_t onReply(char* line, std::size_t size, std::size_t count, void* self)
    {
        static_cast<Dialogue*>(self)->hear(std::string_view(line, size * count));
        return size * count;
    }

    void hear(std::string_view reply)
    {
        while (reply.ends_with('\n') || reply.ends_with('\r'))
            reply.remove_suffix(1);
        if (reply.starts_with(kLoginAccepted))
            loggedIn_ = true;
        // A line of the greeting's list: "250-STARTTLS", or "250 STARTTLS" as its last.
        if (reply.size() == 4 + kStartTls.size() && reply.starts_with("250") &&
            ::strncasecmp(reply.data() + 4, kStartTls.data(), kStartTls.size()) == 0)
            offersTls_ = true;
        lastReply_ = reply;
    }

    bool loggedIn_ = false;
    bool offersTls_ = false;
    std::string lastReply_;
    bool withPassword_ = false;
    CurlHandle handle_ = makeCurlHandle();  // Last, because it still reports replies while it says goodbye.
};

CurlList headersOf(const SmtpMessage& message)
{
    CurlList headers;
    append(headers, fmt::format("Date: {:%a, %d %b %Y %H:%M:%S} +0000", fmt::gmtime(currentTime())));
    for (const std::string& header : message.headers)
        append(headers, header);
    return headers;
}

CurlMime bodyOf(const SmtpMessage& message, CURL* handle)
{
    CurlMime body(curl_mime_init(handle), curl_mime_free);
    curl_mimepart* text = curl_mime_addpart(body.get());
    curl_mime_data(text, message.text.data(), message.text.size());
    curl_mime_type(text, "text/plain; charset=utf-8");

    curl_mimepart* file = curl_mime_addpart(body.get());
    if (curl_mime_filedata(file, nativePath(message.attachmentPath).c_str()) != CURLE_OK)
        throw SmtpError("Súbor "_cp1250 + message.attachmentPath + " sa nedá prečítať."_cp1250);
    curl_mime_type(file, message.attachmentType.c_str());
    curl_mime_encoder(file, "base64");
    return body;
}

}  // namespace

void sendMail(const SmtpServer& server, const SmtpMessage& message)
{
    Dialogue dialogue(server);
    CurlList recipients;
    append(recipients, message.recipient);
    const CurlList headers = headersOf(message);
    const CurlMime body = bodyOf(message, dialogue.handle());

    dialogue.set(CURLOPT_MAIL_FROM, message.sender.c_str());
    dialogue.set(CURLOPT_MAIL_RCPT, recipients.get());
    dialogue.set(CURLOPT_HTTPHEADER, headers.get());
    dialogue.set(CURLOPT_MIMEPOST, body.get());
    dialogue.run();
}

void checkSmtpLogin(const SmtpServer& server)
{
    Dialogue dialogue(server);
    dialogue.set(CURLOPT_CUSTOMREQUEST, "NOOP");
    dialogue.set(CURLOPT_NOBODY, 1L);
    dialogue.run();
    // curl quietly goes without a login where none is offered, as before STARTTLS on most servers.
    if (server.login && !dialogue.loggedIn())
        throw SmtpError("Poštový server neponúka prihlásenie."_cp1250);
}

}  // namespace nolta::platform
