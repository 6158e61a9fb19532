#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "model/documents/cash_rounding.h"
#include "settings/configuration.h"
#include "storage/closure_figures.h"
#include "storage/interval.h"

// The jobs that the operator's forms stand for, in the job language. Texts are in code page 1250. What the operator
// typed is only ever printed: it cannot open a record or a caret code of its own.

namespace nolta::EKasa {
class Location;
}

namespace nolta::qm3100::bll {

/// What is paid with tenders 1 to 8, all that the job language knows.
using TenderCents = std::array<Cents, 8>;

/// The lines under a cash document. Each is left out when it is empty.
struct Signature {
    std::string preparedBy;
    std::string note;
};

struct InvoicePayment {
    std::string invoiceNumber;
    Cents amount = 0;
    TenderCents tenders{};
    std::string customer;
    Signature signature;
    bool cancellation = false;  ///< Turns the sign of every amount.
};

/// How many notes or coins of one face value were counted.
struct CountedMoney {
    int faceValue = 0;
    int count = 0;
};

/// The face values of `euros` are in euros, and those of `cents` in cents.
Cents countedTotal(std::span<const CountedMoney> euros, std::span<const CountedMoney> cents);

/// Builds one job at a time: each `print...` replaces the text.
class CashPrintout {
public:
    explicit CashPrintout(const Configuration& config) : config_(config) {}

    void printMoneyOperation(const TenderCents& tenders, const Signature& signature, bool withdrawal);
    void printInvoicePayment(const InvoicePayment& payment);
    void printCoinCounting(std::span<const CountedMoney> euros, std::span<const CountedMoney> cents);

    const std::string& text() const { return text_; }

private:
    const Configuration& config_;
    std::string text_;
};

std::string locationJob(const EKasa::Location& location);

/// The command with which a PX3100 makes that report. `interval` is for `ClosureKind::Range`.
std::string closureJob(dal::ClosureKind kind, const be::Interval& interval);

}  // namespace nolta::qm3100::bll
