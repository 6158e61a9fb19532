#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/till.h"

// The promise: under any fault a job stands exactly once, or is refused and has changed nothing, or the operator is
// told which document is in doubt. It is checked against the simulators' records, never against the program's word.

namespace nolta::test {

/// One sale, and all that the POS and the operator were told of it.
struct Sale {
    /// `serial` tells it from the shop's other sales.
    explicit Sale(int serial, int itemCount = 1);

    /// Puts the job file in place, at one stroke.
    void handOver(const Sandbox& folder) const;

    /// Reads the result as a POS does once the job file is gone.
    void readResult(const Sandbox& folder);

    /// Takes the answer to ESC I as the POS's word on the job.
    void readAnswer(std::string_view text);

    std::string name;  ///< Of its first item, by which it is found in every record.
    std::string job;

    bool failed = false;              ///< The job file got the error extension, or ESC I answered an error.
    std::vector<std::string> info;    ///< The lines of "info.txt", if there was one.
    std::vector<std::string> answer;  ///< The lines of the answer to ESC I, without its ETX.
    std::string told;                 ///< The operator's errors and notices, in UTF-8.
    int repetitions = 0;              ///< How often the operator agreed to try again.
};

enum class Fate { Stands, Refused, InDoubt };

/// The number of the receipt that a request registers: YYMMDDNNNNN.
std::string documentNumber(const sim::EkasaRequest& request);
std::string documentNumber(const sim::ChduRecord& record);

void PrintTo(Fate fate, std::ostream* out);

/// The records of the server, the printer and the sales database, at a time when all offline documents have been sent.
class Audit {
public:
    explicit Audit(Till& till);

    /// Fails the test unless the promise holds for the sale.
    Fate judge(const Sale& sale) const;

    /// Fails the test when the receipts' numbers have a gap or a repetition, a document still waits to be sent, or the
    /// database is damaged.
    void checkBooks() const;

    /// Fails the test when eKasa, by its own records, holds two documents under one receipt number.
    void checkNumbers() const;

    /// Fails the test unless each receipt in the CHDU has one sales row, under its number and with the UID and the OKP
    /// that the server registered.
    void checkClosures() const;

private:
    struct Traces;

    Traces tracesOf(const Sale& sale) const;
    void addOwnRecords(const Sale& sale, Traces& traces) const;

    Till& till_;
    const sim::Px3100* px3100_;
    std::vector<sim::EkasaRequest> requests_;
    std::vector<sim::ChduRecord> receipts_;
    std::string paper_;
};

}  // namespace nolta::test
