#include "simulators/printer/px3100.h"

#include <sstream>

#include <fmt/format.h>

#include "simulators/printer/device_turn.h"
#include "simulators/printer/wire.h"

namespace sim {
namespace {

using namespace std::literals;

constexpr std::string_view kEndOfJob = "\033e";
constexpr std::string_view kDrawerPulse = "\x1Bp0\x14\x96";
const std::string kAck(1, wire::kAck);
const std::string kNak(1, wire::kNak);

std::string framed(std::string_view data)
{
    return (kAck + wire::bigEndian(data.size(), 2)).append(data);
}

std::string statusFrame(PrinterCondition condition)
{
    const char busy = condition == PrinterCondition::Busy ? '\x10' : '\0';
    const char printerError = condition == PrinterCondition::OutOfPaper ? '\x20' : '\0';
    return {'F', 'S', busy, printerError, '\xAA'};
}

std::string realTimeStatusJson(PrinterCondition condition, bool dayOpen)
{
    const bool paperEnd = condition == PrinterCondition::OutOfPaper;
    return fmt::format(R"({{"name":"realTimeStatus","printerBusy":{},"dayOpen":{},"readTimeout":false,)"
                       R"("printerStatus":{{"online":{}}},"offlineStatus":{{"coverOpen":false,"paperEnd":{}}}}})",
                       condition == PrinterCondition::Busy, dayOpen, !paperEnd, paperEnd);
}

/// Reads the rest of a job. An ESC e inside a raw block, from ESC F to ETX, does not end it.
std::string readJob(char letter, DeviceLine& line)
{
    std::string job{wire::kEsc, letter};
    for (bool raw = false; raw || !job.ends_with(kEndOfJob); job += line.readByte())
        raw = raw ? !job.ends_with(wire::kEtx) : job.ends_with("\033F");
    return job;
}

std::string exchangeName(std::string_view job)
{
    if (job[1] == wire::kDc1 || job[1] == wire::kDc2)
        return job[1] == wire::kDc1 ? "ESC DC1" : "ESC DC2";
    const bool twoLetters = "!+X"sv.find(job[1]) != std::string_view::npos;
    return "ESC "s.append(job.substr(1, twoLetters ? 2 : 1));
}

constexpr std::string_view kDocumentLetters = "bBNvVGLpt{";
constexpr std::string_view kCommandLetters = "\x11\x12iIg!+CqQUcon>FdxmX";

bool isDocument(std::string_view job)
{
    return kDocumentLetters.find(job[1]) != std::string_view::npos;
}

/// A document may follow printer commands of its own, such as ESC @, which the printer carries out on the way.
std::size_t firstRecordAt(std::string_view job)
{
    if (kCommandLetters.find(job[1]) != std::string_view::npos || isDocument(job))
        return 0;
    for (std::size_t at = job.find(wire::kEsc, 1); at != std::string_view::npos; at = job.find(wire::kEsc, at + 1)) {
        if (at + 1 < job.size() && isDocument(job.substr(at)))
            return at;
    }
    return 0;
}

}  // namespace

Px3100::Px3100(PrinterLink link) : Printer(link)
{
    switchOn();
}

Px3100::~Px3100()
{
    switchOff();
}

void Px3100::setClock(Clock clock)
{
    const std::lock_guard lock(stateMutex_);
    clock_ = std::move(clock);
}

void Px3100::setTime(std::chrono::system_clock::time_point time)
{
    setClock([time] { return time; });
}

std::vector<std::string> Px3100::jobs() const
{
    const std::lock_guard lock(stateMutex_);
    return jobs_;
}

std::vector<Px3100Document> Px3100::documents() const
{
    const std::lock_guard lock(stateMutex_);
    return documents_;
}

Px3100Document::VatRates Px3100::vatRates() const
{
    const std::lock_guard lock(stateMutex_);
    return vatRates_;
}

void Px3100::setVatRates(const Px3100Document::VatRates& rates)
{
    const std::lock_guard lock(stateMutex_);
    vatRates_ = rates;
}

bool Px3100::testMode() const
{
    const std::lock_guard lock(stateMutex_);
    return testMode_;
}

void Px3100::serve(char letter, DeviceLine& line)
{
    if (letter == '#')
        return serveChduPacket(nullptr);
    if (letter == 'e')
        return;  // It may follow a real-time query, which is answered without waiting for it.
    const bool realTime = letter == 'i' || letter == wire::kDc1 || letter == wire::kDc2;
    const std::string job = realTime ? std::string{wire::kEsc, letter} : readJob(letter, line);
    const std::size_t recordAt = firstRecordAt(job);
    run({exchangeName(std::string_view(job).substr(recordAt))},
        [&](DeviceTurn& turn) { serveJob(job, recordAt, turn); });
}

void Px3100::serveJob(const std::string& job, std::size_t recordAt, DeviceTurn& turn)
{
    const std::string_view record = std::string_view(job).substr(recordAt);
    if (!isDocument(record) && turn.fault(PrinterFault::Refuse, PrinterFault::BeforeActing))
        return turn.answer(kNak);

    std::unique_lock lock(stateMutex_);
    if (job.ends_with(kEndOfJob))
        jobs_.push_back(job);
    if (recordAt > 0)
        paper().print(job.substr(0, recordAt));
    const std::optional<std::string> answer = carryOut(record, turn);
    lock.unlock();

    if (answer)
        turn.answer(turn.fault(PrinterFault::Refuse) ? kNak : *answer);
    else
        turn.reach(PrinterFault::AfterActing);
}

std::optional<std::string> Px3100::carryOut(std::string_view job, const DeviceTurn& turn)
{
    switch (job[1]) {
    case wire::kDc1:
    case wire::kDc2:
        return statusFrame(turn.condition());
    case 'i':
        return "QM310010";
    case 'I':
        return lastResult_.value_or(blankDocument()).infoLines();
    case 'g':
        return fmt::format("Documents: {}\r\n{}", documents_.size(), wire::kEtx);
    case '!':
        return answerQuery(job, turn.condition());
    case '+':
        return changeSetting(job);
    case 'C':
        return printCopy(find(job)) ? kAck : kNak;
    case 'q':
        return lastDocument() ? framed(lastDocument()->printout) : kNak;
    case 'Q':
        return find(job) ? framed(find(job)->printout) : kNak;
    case 'U':
        return find(job) ? framed(find(job)->json()) : kNak;
    default:
        carryOutSilently(job, turn);
        return std::nullopt;
    }
}

void Px3100::carryOutSilently(std::string_view job, const DeviceTurn& turn)
{
    switch (job[1]) {
    case 'c':
        printCopy(lastDocument());
        return;
    case 'o':
        return paper().print(kDrawerPulse);
    case 'n':
    case '>':
        return paper().print(printedJobText(job));
    case 'F':
        return paper().print(job.substr(2, job.find(wire::kEtx) - 2));
    case 'd':
    case 'x':
    case 'm':
    case 'X':
        return printClosure(job);
    default:
        if (isDocument(job))
            takeDocument(job, turn);
    }
}

std::string Px3100::answerQuery(std::string_view job, PrinterCondition condition)
{
    switch (job[2]) {
    case 'd':
        return framed(fmt::format("{}\r\n", fmt::join(vatRates_, "\r\n")));
    case 'T':
        return framed(testMode_ ? "1" : "0");
    case 'I':
        return framed(lastResult_.value_or(blankDocument()).json());
    case 's':
        return framed(chduJson(condition));
    case 'p':
        return framed(realTimeStatusJson(condition, closedDocuments_ < documents_.size()));
    case 'R':
        return framed(sumOf(unclosedDocuments()).json());
    case 'r':
    case 'n':
        return find(job) ? framed(find(job)->json()) : kNak;
    default:
        return kNak;
    }
}

std::optional<std::string> Px3100::changeSetting(std::string_view job)
{
    if (job[2] == 'd') {
        std::istringstream rates{std::string(job.substr(3))};
        for (int& rate : vatRates_)
            rates >> rate;
        return std::nullopt;
    }
    if (job[2] != 'T')
        return kNak;
    testMode_ = job[3] == '1';
    return kAck;
}

}  // namespace sim
