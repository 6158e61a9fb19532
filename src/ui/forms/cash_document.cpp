#include "ui/forms/cash_document.h"

#include <numeric>

#include "foundation/text.h"

namespace nolta::qm3100::ui {
namespace {

constexpr std::size_t kWholeDigits = 8;
constexpr std::size_t kDecimals = 2;

/// Only cash is rounded, so the tender that takes the rounding is the shop's cash.
std::size_t cashTender(const Configuration& config)
{
    const auto index = static_cast<std::size_t>(config.roundTendreIdx);
    return index < std::tuple_size_v<bll::TenderCents> ? index : 0;
}

bll::Signature signatureOf(const CashDocument& document)
{
    return {.preparedBy = document.preparedBy.empty() ? "" : "Vyhotovil: " + document.preparedBy,
            .note = document.note};
}

}  // namespace

std::optional<Cents> typedCents(std::string_view text)
{
    const std::size_t mark = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, mark);
    const std::string_view decimals = mark == std::string_view::npos ? "" : text.substr(mark + 1);
    if (whole.size() > kWholeDigits || decimals.size() > kDecimals)
        return std::nullopt;

    std::string digits(whole);
    digits.append(decimals).append(kDecimals - decimals.size(), '0');
    return isDigits(digits) ? std::optional<Cents>(std::stoll(digits)) : std::nullopt;
}

bool CashDocument::isInvoice() const
{
    return operation == CashOperation::InvoicePayment || operation == CashOperation::InvoiceCancellation;
}

Cents CashDocument::remainder() const
{
    return amount - std::accumulate(payments.begin(), payments.end(), Cents{0});
}

std::optional<std::string> CashDocument::refusal(const Configuration& config) const
{
    if (remainder() == 0)
        return std::nullopt;
    if (!isInvoice())
        return "Zostáva uhradiť sa musí rovnať 0 !"_cp1250;
    if (remainder() > 0)
        return "Zostáva uhradiť sa musí rovnať alebo byť menšie ako 0 !"_cp1250;
    if (-remainder() > payments[cashTender(config)])
        return "Vrátiť možno najviac sumu zaplatenú v hotovosti !"_cp1250;
    return std::nullopt;
}

std::string CashDocument::job(const Configuration& config) const
{
    bll::TenderCents tenders = payments;
    tenders[cashTender(config)] += remainder();

    bll::CashPrintout printout(config);
    if (isInvoice()) {
        printout.printInvoicePayment({.invoiceNumber = invoiceNumber,
                                      .amount = amount,
                                      .tenders = tenders,
                                      .customer = customer,
                                      .signature = signatureOf(*this),
                                      .cancellation = operation == CashOperation::InvoiceCancellation});
    } else {
        printout.printMoneyOperation(tenders, signatureOf(*this), operation == CashOperation::Withdrawal);
    }
    return printout.text();
}

}  // namespace nolta::qm3100::ui
