#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

namespace nolta::qm3100::dal {

/// Which documents a closure covers.
enum class ClosureKind : std::int32_t {
    Daily = 0,                  ///< The open documents, which it closes. No other kind writes.
    Monthly = 1,                ///< The current calendar month.
    Intermediate = 2,           ///< The open documents.
    Range = 3,                  ///< An `Interval`.
    DocumentByNumber = 4,       ///< The document whose number is `Interval::fromNumber`.
    DocumentByTransaction = 5,  ///< The document whose transaction identifier is `Interval::fromNumber`.
};

/// One end of a closure: the number and the time of one document.
struct ClosureBound {
    std::tm date{};
    std::uint32_t number = 0;  ///< The number within the month; 0 when `uniqueNumber` shows none.
    std::string uniqueNumber = "NEEXISTUJE";
};

struct VatTotal {
    double amount = 0;  ///< Gross: VAT included.
    double tax = 0;
    std::int16_t slot = 0;  ///< The VAT column that fed the entry last; the printed report is sorted by it.
};

struct SalesTotal {
    std::uint32_t count = 0;
    double amount = 0;
};

struct MovementTotal {
    std::uint32_t doklCount = 0;  ///< The number of payment lines.
    double valuePayment = 0;
};

struct NegativeTotal {
    int count = 0;
    double amount = 0;
    int negativeType = 0;  ///< The row of the table NegativeType.
};

/// The figures of one closure, or of one stored document.
struct ClosureFigures {
    /// The figures of a closure without documents, both ends dated now.
    ClosureFigures();

    ClosureKind kind = ClosureKind::Daily;
    std::int64_t dailyCloseNumber = 0;  ///< The number that the next daily closure takes, or that this one took.
    ClosureBound from;                  ///< The document with the lowest number.
    ClosureBound to;                    ///< The one with the highest.

    std::map<double, VatTotal> vats;                          ///< By rate in percent.
    std::map<std::int16_t, double> payments;                  ///< By payment tag.
    std::map<char, SalesTotal> dailySales;                    ///< By document letter.
    std::map<std::string, MovementTotal> movementsByPayment;  ///< By letter and tag: "V1" is cash deposited.
    std::map<std::string, NegativeTotal> negativeItems;       ///< By the kind's name, corrections left out.
    std::map<std::string, NegativeTotal> repairItems;         ///< The corrections.
    std::map<std::string, double> specialRegulations;         ///< By the special register's code.
    std::map<std::string, std::string> categoryLabels;        ///< What the report prints for such a code.

    double invoicePayments = 0;  ///< Without their rounding.
    double invoiceRounding = 0;
    double invoiceRoundingPlus = 0;
    double invoiceRoundingMinus = 0;
    double receiptRounding = 0;
    double receiptRoundingPlus = 0;
    double receiptRoundingMinus = 0;
    double packagingSale = 0;
    double packagingBuyback = 0;
    int packagingBuybackLines = 0;

    // The rest describes a single document. `uniqueNumber` is empty when none was asked for, or none was found.
    std::string uniqueNumber;
    int number = 0;
    std::string uid;
    std::string okp;
    std::string mailAddr;
    std::string transactionId;
    std::string billType;  ///< "PD", "PPD", "UF", "PUF", "VK" or "VY".
    double amount = 0;
    double round = 0;
    std::tm date{};
    std::tm dateReg{};  ///< All zero while the document is offline.
};

/// Adds a gross amount and its tax to the entry of a rate, which takes the new slot.
void addVatTotals(ClosureFigures& figures, double rate, double amount, double tax, std::int16_t slot);

}  // namespace nolta::qm3100::dal
