#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "settings/configuration.h"

namespace nolta::qm3100::dal {

/// A receipt on its way to the customer.
struct EmailMessage {
    std::string recipient;
    std::string documentNumber;
    std::string pdfPath;
};

/// A failure is logged with its reason.
class IEmail {
public:
    virtual ~IEmail() = default;

    /// Nothing once the mail server has taken the message, else the failure as the log has it. A recipient that is
    /// no plain address is refused.
    [[nodiscard]] virtual std::optional<std::string> send(const EmailMessage& message) = 0;

    /// Whether the mail server can be reached and accepts the login.
    [[nodiscard]] virtual bool verifyLogin() = 0;
};

/// Speaks SMTP itself or, with `externClient`, leaves that to "sendEmail.bat". It keeps no connection between calls.
class IndyEmail : public IEmail {
public:
    /// Takes a copy of the settings, and of the configured `caFile`.
    explicit IndyEmail(EmailSettings settings);

    std::optional<std::string> send(const EmailMessage& message) override;

    /// With `externClient` nothing is tried, and the answer is true.
    bool verifyLogin() override;

private:
    EmailSettings settings_;
    std::string caFile_;
};

std::unique_ptr<IEmail> createEmail(const EmailSettings& settings);

/// One address of the form name@domain, without any character that a shell, SMTP or a mail header would act on.
bool isPlainAddress(std::string_view text);

}  // namespace nolta::qm3100::dal
