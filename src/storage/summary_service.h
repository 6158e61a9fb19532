#pragma once

#include <cstdint>
#include <ctime>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/closure_figures.h"
#include "storage/interval.h"
#include "storage/sale_record.h"

namespace nolta::qm3100::dal {

class SQLite3Database;

/// The one door to the sales database. Any thread may call it; it does one operation at a time.
///
/// A database failure is raised as `SQLite3Error` (a std::runtime_error), in the operator's words and with SQLite's
/// result code, and leaves the file as it was; a file that still cannot be opened, as -1019.
class SummaryService {
public:
    /// What `makeClosureReport` returns when it is given no CHDU identifier.
    static constexpr int kNoChduId = -1;

    /// How long an operation waits for another program that holds the file locked: as usual, or not at all, for one
    /// that must not hold up the till and will be tried again.
    enum class Patience { Usual, None };

    /// Opens the file, creating or upgrading it. A file that cannot be opened is not logged: every operation tries
    /// again, or raises -1019 for its caller to log. Reports are `width` characters wide, and `tenderLabels[i]` names
    /// the payment tag i + 1.
    SummaryService(std::string_view path, int width, std::vector<std::string> tenderLabels,
                   Patience opening = Patience::Usual);
    ~SummaryService();

    /// Stores a document with its payments and items. An empty `transactionId` is stored as the document's number.
    void storeReceipt(std::string_view chduId, bool vatPayer, const SaleRecord& sale, const TaxedRates& rates,
                      std::string_view transactionId);

    /// The same, unless the database already holds the document with that number from that CHDU. Returns whether it
    /// stored it.
    bool storeMissingReceipt(std::string_view chduId, bool vatPayer, const SaleRecord& sale, const TaxedRates& rates,
                             std::string_view transactionId, Patience patience = Patience::Usual);

    /// Gives a document that was stored offline its identifier, registered at that local time (left out, now). An
    /// unknown number changes nothing. Returns whether the database holds a document with that number.
    bool updateReceiptUid(std::string_view uniqueNumber, std::string_view uid,
                          const std::optional<std::tm>& registeredAt = std::nullopt,
                          Patience patience = Patience::Usual);

    /// The number of a document other than `uniqueNumber` that holds this identifier, in either case of its letters;
    /// nothing when none does.
    std::optional<std::string> otherHolderOfUid(std::string_view uid, std::string_view uniqueNumber,
                                                Patience patience = Patience::Usual);

    /// Whether a location registered before holds this identifier, in either case of its letters.
    bool holdsLocationUid(std::string_view uid, Patience patience = Patience::Usual);
    /// Keeps the identifier of a location registered at that time, or now.
    void storeLocationUid(std::string_view uid, const std::optional<std::tm>& registeredAt = std::nullopt,
                          Patience patience = Patience::Usual);

    /// Whether any document still waits for a daily closure.
    bool countUnclosedReceipts();

    /// Whether the database holds the document with that number, from any CHDU.
    bool holdsReceipt(std::string_view uniqueNumber, Patience patience = Patience::Usual);

    /// The highest document number that it holds, YYMMDDNNNNN; nothing while it holds none. Read through the number's
    /// indexes, so that it costs the same however many documents the database holds, unless one is damaged.
    std::optional<std::string> lastReceiptNumber(Patience patience = Patience::Usual);

    /// The number of the last daily closure that it holds; 0 while it holds none. Costs the same however many it holds.
    std::int64_t lastClosureNumber(Patience patience = Patience::Usual);

    /// Takes back a daily closure that was made under that number at that local time, as the file no longer holds it
    /// (restored from an older backup, or cut short): every open document up to `lastClosed`, the number of the last
    /// document that it closed, is closed by it again, so that no later closure counts it twice or takes its number.
    /// Does nothing where the file holds a closure of that number or later. Returns how many documents it closed.
    std::int64_t restoreClosure(std::int64_t number, const std::tm& madeAt, std::string_view lastClosed,
                                Patience patience = Patience::Usual);

    /// The figures of a closure or of one document. Raises std::invalid_argument without a CHDU identifier.
    ClosureFigures readSaleSummary(std::string_view chduId, ClosureKind kind, const be::Interval& interval = {});

    /// Makes the text of a closure, keeps it for `reportText` and returns its length, or `kNoChduId`.
    /// A failure is raised, for the caller to log; the kept text is then empty, and no document has been closed.
    int makeClosureReport(std::string_view chduId, ClosureKind kind, const be::Interval& interval = {});

    /// The last report: code page 1250, lines ended by CR LF.
    std::string reportText() const;

private:
    SQLite3Database& database(Patience patience = Patience::Usual);

    mutable std::mutex mutex_;
    std::string path_;
    std::unique_ptr<SQLite3Database> database_;  ///< Null while the file cannot be opened.
    int width_;
    std::vector<std::string> tenderLabels_;
    std::string report_;
};

/// Whether an operation of the service that raised `failure` may succeed when it is tried again as it is: after another
/// program's lock, a full disk or a folder or file that could not be opened. A refusal that comes from the database
/// itself, such as a constraint, a trigger's abort, a table or column that is missing, or a damaged file, is lasting.
bool mayPassLater(const std::exception& failure);

/// The service on "Sales/sales.db" in the program's folder, with the installed configuration's width and payment
/// labels. Raises `FmException` -1019 when the folder cannot be created.
std::unique_ptr<SummaryService> createSummaryService(
    SummaryService::Patience opening = SummaryService::Patience::Usual);

}  // namespace nolta::qm3100::dal
