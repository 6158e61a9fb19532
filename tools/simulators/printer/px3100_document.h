#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

/// A document as a PX3100 has worked it out from its job. Amounts are in cents.
struct Px3100Document {
    static constexpr std::size_t kLevels = 7;
    using VatRates = std::array<int, kLevels>;

    int errCode = 1;            ///< 1 when the document stands, negative when it was rejected.
    std::string type = "NONE";  ///< "PD", "UF", "ND", "VY", "VK", or "GPS" for a location.
    int number = 0;             ///< Counted from 1 in each month.
    std::tm time{};
    std::string uid = "NONE";
    std::string okp = "NONE";
    VatRates vatRates{};
    std::array<std::int64_t, kLevels> amounts{};  ///< Gross, by VAT level. The third is the level without VAT.
    std::int64_t packaging = 0;
    std::int64_t invoiceAmount = 0;
    std::int64_t rounding = 0;
    std::optional<std::int64_t> total{};
    std::string printout{};  ///< In code page 852.

    /// The type, amounts and total that `job` states. Everything else keeps its default.
    static Px3100Document fromJob(std::string_view job);

    /// YYMMDD and five digits; eleven zeros without a number.
    std::string billNumber() const;
    /// The sum of `amounts`.
    std::int64_t turnover() const;
    std::int64_t tax(std::size_t level) const;
    /// The answer to ESC I: sixteen lines and ETX.
    std::string infoLines() const;
    /// The answer to ESC ! I.
    std::string json() const;
};

/// "-12.50" for -1250.
std::string centsText(std::int64_t cents);

/// What a PX3100 prints of a job: its text and amounts without the codes, in code page 852.
std::string printedJobText(std::string_view job);

}  // namespace sim
