#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace nolta::qm3100::dal {

/// The letters that tell the kinds of stored documents apart.
namespace letter {
inline constexpr char kReceipt = 'b';
inline constexpr char kInvoicePayment = 'B';
inline constexpr char kDeposit = 'V';
inline constexpr char kWithdrawal = 'v';
inline constexpr char kInvalid = 'N';
}  // namespace letter

/// The only `SaleRecord::errCode` with which a document counts in closures.
inline constexpr int kCountedState = 1;

/// The rates of VAT levels 1, 2, 4, 5, 6 and 7 in whole percent. Level 3 is the VAT-free one.
using TaxedRates = std::array<int, 6>;

/// What was paid with one means of payment.
struct SaleTender {
    std::uint16_t tag = 0;  ///< Counted from 1, as the configured payment labels are; 0 is stored as 1, cash.
    double value = 0;
};

struct SaleItem {
    std::string code;  ///< The job's four-character item code, such as "1NNN".
    double amount = 0;
    std::int16_t vat = 0;  ///< The rate in whole percent.
    std::string name;
    std::string mj;  ///< The unit of measure.
    double quantity = 0;
};

/// One registered document as the sales database takes it. Members are named after the columns that hold them.
struct SaleRecord {
    std::string uid;  ///< Empty while the document is offline.
    std::string okp;
    std::string uniqueNumber;  ///< YYMMDDNNNNN
    int number = 0;            ///< The number within the month.
    char type = letter::kReceipt;
    double amount = 0;
    bool isParagon = false;
    int errCode = kCountedState;
    std::string mailAddr;

    double bva = 0, tbb = 0;    ///< VAT and tax base of level 1.
    double rva = 0, tbr = 0;    ///< Level 2.
    double tfa = 0;             ///< The VAT-free amount, level 3.
    double va3 = 0, tb3 = 0;    ///< Level 4.
    double va1o = 0, tb1o = 0;  ///< Level 5.
    double va2o = 0, tb2o = 0;  ///< Level 6.
    double va3o = 0, tb3o = 0;  ///< Level 7.

    double rnd = 0, rndNeg = 0;  ///< The cash rounding, in the one that fits its sign.
    double vo = 0, voNeg = 0;    ///< Returnable packaging sold and bought back.
    double tip = 0;

    std::vector<SaleTender> tenders;
    std::vector<SaleItem> items;

    /// Local times of the document's issue and of its registration, by which closures count it. Left out, both are
    /// the time of storing, which is right only for a document that is stored as soon as it stands.
    std::optional<std::tm> issuedAt;
    std::optional<std::tm> registeredAt;
};

}  // namespace nolta::qm3100::dal
