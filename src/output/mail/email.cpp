/*
 * Mails a receipt's PDF, either over SMTP or through an external script, as `externClient`
 * decides. `send` checks the recipient first, then runs the chosen way inside `attempt`, which
 * turns an exception into a logged text for the caller. The settings are held in CP1250 and
 * converted to UTF-8 on their way out. The script reports its result through a status file, which
 * is emptied before each run.
 */
#include "output/mail/email.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "foundation/errors.h"
#include "foundation/log.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "output/scripts.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/smtp.h"

namespace nolta::qm3100::dal {
namespace {

constexpr std::size_t kLongestAddress = 254;
constexpr char kMailText[] = "Blocek zo zariadenia eKASA PX3100WIN";

/// The till stands still while the script runs, and an installer's own script might never end.
constexpr std::chrono::seconds kScriptTimeLimit(60);

/// Words joined by single dots, made of letters, digits and `marks`. A '-' in front would read as an option.
bool isDottedName(std::string_view text, std::string_view marks)
{
    const auto fits = [&](char c) { return matchesCharRanges({&c, 1}, "0-9A-Za-z") || c == '.' || isOneOf(c, marks); };
    return !text.empty() && std::ranges::all_of(text, fits) && !text.starts_with('-') && !text.starts_with('.') &&
           !text.ends_with('.') && !contains(text, "..");
}

std::string asSentence(std::string text)
{
    // "timeout" becomes "timeout.", while a text that is empty or already ends in '.', '!' or '?'
    // stays as it is.
    if (!text.empty() && !isOneOf(text.back(), ".!?"))
        text += '.';
    return text;
}

std::string senderOf(const EmailSettings& settings)
{
    // An empty or malformed sender address gives way to the login name.
    return cp1250ToUtf8(isPlainAddress(settings.fromAddress) ? settings.fromAddress : settings.user);
}

platform::SmtpServer serverOf(const EmailSettings& settings, const std::string& caFile)
{
    platform::SmtpServer server{.host = cp1250ToUtf8(settings.host),
                                .port = settings.port,
                                .heloName = "PX3100WIN",
                                .connectTimeout = std::chrono::milliseconds(settings.timeout),
                                .startTls = settings.SSL,
                                .caFile = caFile};
    // Without `auth` no login is set, even if a user and a password are configured.
    if (settings.auth)
        server.login = {.user = cp1250ToUtf8(settings.user), .password = cp1250ToUtf8(settings.pass)};
    return server;
}

void sendOverSmtp(const EmailMessage& message, const EmailSettings& settings, const std::string& caFile)
{
    const std::string sender = senderOf(settings);
    // The recipient is written into a header as it stands. `send` has already refused any address
    // with a space, an angle bracket or a line break, which would alter the headers.
    platform::sendMail(serverOf(settings, caFile),
                       {.sender = sender,
                        .recipient = message.recipient,
                        .headers = {"Subject: eKASA PX3100WIN doklad:" + message.documentNumber,
                                    fmt::format("From: eKASA <{}>", sender), fmt::format("To: <{}>", message.recipient),
                                    fmt::format("Comments: {}", kMailText)},
                        .text = kMailText,
                        .attachmentPath = message.pdfPath,
                        .attachmentType = "application/pdf"});
}

/// The result of the message before must not pass for this one's.
void emptyStatusFile()
{
    // The two calls report in opposite ways: `ensureDirectory` gives true on success,
    // `replaceFile` an error on failure. Hence only the first is negated.
    if (!ensureDirectory(mailFolder(), platform::Access::OwnerOnly) ||
        platform::replaceFile(emailStatusFile(), "", platform::Access::Everyone, platform::Durability::Buffered))
        throw Streams::Error("Súbor '"_cp1250 + emailStatusFile() + "' sa nedá vyprázdniť."_cp1250);
}

void sendThroughScript(const EmailMessage& message, const EmailSettings& settings, const std::string& caFile)
{
    emptyStatusFile();
    // The script relies on the order of these arguments. The password is not among them, since
    // other processes may be able to see a command line; it goes to standard input as one line.
    // The CA file is made absolute, so that it is still found if the script changes its directory.
    const int exitStatus = platform::runScript(
        {.program = emailScript(),
         .arguments = {cp1250ToUtf8(settings.host), std::to_string(settings.port), senderOf(settings),
                       message.recipient, cp1250ToUtf8(settings.user), "-", platform::nativePath(message.pdfPath),
                       message.documentNumber},
         .environment = {{kCaFileVariable, caFile.empty() ? "" : absolute(platform::nativePath(caFile))}},
         .input = cp1250ToUtf8(settings.pass) + '\n'},
        kScriptTimeLimit);

    // The status file decides, not the exit code. A file that is missing, empty or without a
    // leading number counts as a failure even after exit code 0, and the code then only appears in
    // the message.
    const auto status = leadingInt(platform::readFile(emailStatusFile()).value_or(""));
    if (!status)
        throw std::runtime_error(
            fmt::format(fmt::runtime("Skript sendEmail.bat skončil s kódom {} a do súboru email.sts nezapísal "
                                     "výsledok."_cp1250),
                        exitStatus));
    // The format string is converted to CP1250 when the program runs, so it needs `fmt::runtime`
    // and its placeholders are not checked at compile time.
    if (*status != 0)
        throw std::runtime_error(fmt::format(fmt::runtime("Skript sendEmail.bat hlási chybu {}."_cp1250), *status));
}

/// Nothing when the action succeeds, else the failure, which is logged: the text, and the reason as a sentence of its
/// own.
std::optional<std::string> attempt(const std::string& failure, const auto& action)
{
    try {
        action();
        return std::nullopt;
    } catch (const std::exception& error) {
        // With the failure "Not sent." and the reason "timeout", the result is "Not sent.
        // timeout."
        std::string text = failure + " " + asSentence(error.what());
        LogLocator::get()->log(toFmException(error).code(), text);
        return text;
    }
}

}  // namespace

IndyEmail::IndyEmail(EmailSettings settings) : settings_(std::move(settings)), caFile_(configurationLocator().caFile) {}

std::optional<std::string> IndyEmail::send(const EmailMessage& message)
{
    return attempt("Doklad "_cp1250 + message.documentNumber + " sa nepodarilo poslať e-mailom."_cp1250, [&] {
        // Thrown inside the action, so a bad address is logged and returned like any other
        // failure. It applies to both ways of sending.
        if (!isPlainAddress(message.recipient))
            throw FmException(errc::kInvalidData,
                              "Adresa príjemcu nie je jedna obyčajná adresa v tvare meno@doména."_cp1250);
        if (settings_.externClient)
            sendThroughScript(message, settings_, caFile_);
        else
            sendOverSmtp(message, settings_, caFile_);
    });
}

bool IndyEmail::verifyLogin()
{
    // An external client cannot be tried here and counts as working. Otherwise no failure text
    // means success; the reason for a failure reaches only the log.
    return settings_.externClient || !attempt("Skúška poštového servera zlyhala."_cp1250,
                                              [&] { platform::checkSmtpLogin(serverOf(settings_, caFile_)); });
}

std::unique_ptr<IEmail> createEmail(const EmailSettings& settings)
{
    return std::make_unique<IndyEmail>(settings);
}

bool isPlainAddress(std::string_view text)
{
    // Splits at the first '@'. In "a@b@c" the domain would be "b@c", which fails because '@' is
    // not an accepted character. A domain without a dot passes. The length is counted in bytes and
    // includes the '@'.
    const std::size_t at = text.find('@');
    return at != std::string_view::npos && text.size() <= kLongestAddress &&
           isDottedName(text.substr(0, at), "_+=%-") && isDottedName(text.substr(at + 1), "-");
}

}  // namespace nolta::qm3100::dal
