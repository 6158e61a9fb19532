#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulators/printer/printer.h"
#include "simulators/printer/px3100_document.h"

namespace sim {

/// A PX3100, which numbers, registers and prints documents by itself. It rejects one without a total (-550).
///
/// Documents and most commands get no answer, so wait for them with Printer::waitFor before looking at the records.
/// ESC ! d is answered with seven lines inside a frame, and ESC + d not at all.
class Px3100 final : public Printer {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit Px3100(PrinterLink link = PrinterLink::Tcp);
    ~Px3100() override;

    /// Where documents get their date from; the system clock at first. It is called on the printer's thread.
    void setClock(Clock clock);
    /// Stops the clock at `time`.
    void setTime(std::chrono::system_clock::time_point time);

    /// Every job and command that ended in ESC e, whole, unless a fault kept the printer from acting on it.
    std::vector<std::string> jobs() const;
    /// The documents that stand. Locations and rejected documents are not among them.
    std::vector<Px3100Document> documents() const;

    /// 23, 19, 0, 5, 20, 10, 0 at first.
    Px3100Document::VatRates vatRates() const;
    void setVatRates(const Px3100Document::VatRates& rates);
    bool testMode() const;

private:
    void serve(char letter, DeviceLine& line) override;
    void serveJob(const std::string& job, std::size_t recordAt, DeviceTurn& turn);
    std::optional<std::string> carryOut(std::string_view job, const DeviceTurn& turn);
    void carryOutSilently(std::string_view job, const DeviceTurn& turn);
    std::string answerQuery(std::string_view job, PrinterCondition condition);
    std::optional<std::string> changeSetting(std::string_view job);

    void takeDocument(std::string_view job, const DeviceTurn& turn);
    void registerDocument(Px3100Document& document, std::string_view job);
    bool printCopy(const Px3100Document* document);
    void printClosure(std::string_view job);
    std::vector<Px3100Document> unclosedDocuments() const;
    std::vector<Px3100Document> documentsInRange(std::string_view closure) const;
    Px3100Document sumOf(const std::vector<Px3100Document>& documents) const;
    std::string chduJson(PrinterCondition condition);
    const Px3100Document* find(std::string_view job) const;
    const Px3100Document* lastDocument() const;
    Px3100Document blankDocument() const;

    mutable std::mutex stateMutex_;
    Clock clock_ = std::chrono::system_clock::now;
    std::vector<std::string> jobs_;
    std::vector<Px3100Document> documents_;
    std::size_t closedDocuments_ = 0;
    std::optional<Px3100Document> lastResult_;
    Px3100Document::VatRates vatRates_{23, 19, 0, 5, 20, 10, 0};
    bool testMode_ = false;
};

}  // namespace sim
