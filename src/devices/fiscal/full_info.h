#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace nolta::qm3100::be {

/// The record of the last document, as the main window, the status files and the POS see it.
struct FullInfo {
    static constexpr std::size_t kLevels = 7;

    /// The `errCode` of a document that stands: registered, or stored for sending later.
    static constexpr std::int16_t kDocumentStands = 1;

    // What stands in place of an identifier.
    static constexpr char kNone[] = "NONE";
    static constexpr char kOffline[] = "OFFLINE";
    static constexpr char kLocation[] = "GPS";

    std::int16_t errCode = 0;
    std::string billNumber;       ///< YYMMDD and five digits.
    std::string billMonthNumber;  ///< The eKasa receipt number, which starts anew each month.
    std::string uid;              ///< The server's identifier, or one of the three texts above.
    std::string okp;
    double voAmount = 0;  ///< Returnable packaging, sold less bought back.
    double invoiceAmount = 0;
    double round = 0;
    std::array<double, kLevels> amount{};  ///< Gross, per VAT level.
    std::array<double, kLevels> tax{};
    std::array<std::uint16_t, kLevels> vatRate{};  ///< Whole percentages.
    std::string roundPositiveText;
    std::string roundNegativeText;
    std::string date;      ///< "%d.%m.%Y"
    std::string time;      ///< "%R"
    std::string billType;  ///< The eKasa receipt type: "PD", "UF" and so on.
    std::string jsonText;  ///< A PX3100's own description of the document, as received.
    int model = 0;         ///< 1 for the PX2100 family, 2 for a PX3100, 0 when not known.

    /// False for a record that nothing has filled yet, not even `defaultFullInfo`.
    bool hasData() const;

    void setDateTime(const std::tm& localTime);

    bool operator==(const FullInfo&) const = default;
};

/// The record that stands for "no document yet", dated now.
FullInfo defaultFullInfo();

/// The 16 information lines that the POS reads, each ended by CR LF. No ETX follows them.
std::string lastDocumentText(const FullInfo& record);

}  // namespace nolta::qm3100::be
