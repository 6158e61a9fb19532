#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/jobs/operator_jobs.h"

namespace nolta::qm3100::ui {

using bll::Cents;

enum class CashOperation { Deposit = 0, Withdrawal = 1, InvoicePayment = 2, InvoiceCancellation = 3 };

/// Reads an amount as it is typed: no sign, at most eight digits, then '.' or ',' and at most two more.
/// Gives nothing for any other text, and 0 for an empty one.
std::optional<Cents> typedCents(std::string_view text);

/// What the operator has entered for a deposit, a withdrawal or an invoice. Texts are in code page 1250.
struct CashDocument {
    bool isInvoice() const;

    /// What the tenders leave to be paid; negative when change is due.
    Cents remainder() const;

    /// Why these tenders cannot settle the amount; nothing when they can.
    std::optional<std::string> refusal(const Configuration& config) const;

    /// The print job of a document without a `refusal`. Change is taken off the cash.
    std::string job(const Configuration& config) const;

    CashOperation operation = CashOperation::Deposit;
    Cents amount = 0;
    bll::TenderCents payments{};
    std::string preparedBy;
    std::string note;
    std::string invoiceNumber;
    std::string customer;
};

}  // namespace nolta::qm3100::ui
