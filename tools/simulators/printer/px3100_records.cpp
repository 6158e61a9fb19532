#include <algorithm>
#include <iterator>
#include <sstream>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "simulators/printer/device_turn.h"
#include "simulators/printer/px3100.h"
#include "simulators/printer/wire.h"

namespace sim {
namespace {

using namespace std::literals;

constexpr int kNoTotal = -550;
constexpr int kNotReady = -510;
constexpr std::string_view kCut = "\x1DVB\0"sv;

}  // namespace

void Px3100::takeDocument(std::string_view job, const DeviceTurn& turn)
{
    Px3100Document document = Px3100Document::fromJob(job);
    lastResult_ = blankDocument();
    if (const PrinterFault* refusal = turn.fault(PrinterFault::Refuse)) {
        lastResult_->errCode = refusal->errorCode;
    } else if (turn.condition() == PrinterCondition::OutOfPaper) {
        lastResult_->errCode = kNotReady;
    } else if (document.type == "GPS") {
        lastResult_->type = lastResult_->uid = document.type;
    } else if (!document.total) {
        lastResult_->errCode = kNoTotal;
    } else {
        document.time = lastResult_->time;
        registerDocument(document, job);
        lastResult_ = document;
    }
}

void Px3100::registerDocument(Px3100Document& document, std::string_view job)
{
    const Px3100Document* last = lastDocument();
    const bool sameMonth =
        last && last->time.tm_year == document.time.tm_year && last->time.tm_mon == document.time.tm_mon;
    document.number = sameMonth ? last->number + 1 : 1;
    document.vatRates = vatRates_;
    if (testMode_)
        document.type = "ND";
    document.uid = fmt::format("O-{:0>32}", document.billNumber());
    document.okp = fmt::format("{0:08X}-{0:08X}-{0:08X}-{0:08X}-{0:08X}", wire::crc32(document.uid));
    document.printout = fmt::format("Doklad: {}\r\n{}UID: {}\r\nOKP: {}\r\n", document.billNumber(),
                                    printedJobText(job), document.uid, document.okp);

    documents_.push_back(document);
    paper().print(chdu().userRecord("UT") + document.printout + std::string(kCut));
}

bool Px3100::printCopy(const Px3100Document* document)
{
    if (document)
        paper().print(fmt::format("KOPIA DOKLADU\r\n{}{}", document->printout, kCut));
    return document != nullptr;
}

void Px3100::printClosure(std::string_view job)
{
    const bool sinceLastClosure = job[1] == 'd' || job[1] == 'x';
    const Px3100Document sum = sumOf(sinceLastClosure ? unclosedDocuments() : documentsInRange(job));
    paper().print(fmt::format("UZAVIERKA\r\nObrat: {}\r\n{}", centsText(sum.turnover()), kCut));
    if (job[1] == 'd')
        closedDocuments_ = documents_.size();
}

std::vector<Px3100Document> Px3100::unclosedDocuments() const
{
    return {documents_.begin() + static_cast<std::ptrdiff_t>(closedDocuments_), documents_.end()};
}

std::vector<Px3100Document> Px3100::documentsInRange(std::string_view closure) const
{
    // Each bound is the beginning of a document number: a month, a day without its century, or all of it.
    std::string from = fmt::format("{:%y%m}", blankDocument().time);
    std::string to = from;
    if (closure[1] == 'X')
        std::istringstream(std::string(closure.substr(3))) >> from >> to;
    if (closure.substr(1, 2) == "XD") {
        from.erase(0, 2);
        to.erase(0, 2);
    }
    std::vector<Px3100Document> found;
    std::ranges::copy_if(documents_, std::back_inserter(found), [&](const Px3100Document& document) {
        return document.billNumber() >= from && document.billNumber().substr(0, to.size()) <= to;
    });
    return found;
}

Px3100Document Px3100::sumOf(const std::vector<Px3100Document>& documents) const
{
    Px3100Document sum = blankDocument();
    for (const Px3100Document& document : documents) {
        if (document.type == "PD")
            std::ranges::transform(sum.amounts, document.amounts, sum.amounts.begin(), std::plus());
    }
    return sum;
}

std::string Px3100::chduJson(PrinterCondition condition)
{
    std::string serialNumber;
    for (const char byte : chdu().serialNumber())
        serialNumber +=
            fmt::format("{}{:02X}", serialNumber.size() % 9 == 8 ? "-" : "", static_cast<unsigned char>(byte));
    const Px3100Document last = lastDocument() ? *lastDocument() : blankDocument();
    return fmt::format(R"({{"name":"PX3100","printerReady":{},"serialNumber":"{}","spaceTotal":{},"spaceFree":{},)"
                       R"("version":"{}","type":"{}","lastReceipt":"{}","lastProcDate":"{:%F}","certifValid":null,)"
                       R"("errorReceipt":null,"offlineCount":0,"testMode":{}}})",
                       condition == PrinterCondition::Ready, serialNumber, Chdu::kCapacityKb, chdu().freeCapacityKb(),
                       Chdu::kVersion, Chdu::kModel, last.billNumber(), last.time, testMode_);
}

const Px3100Document* Px3100::find(std::string_view job) const
{
    const auto found = std::ranges::find_if(documents_, [&](const Px3100Document& document) {
        return job.find(document.billNumber()) != std::string_view::npos ||
               job.find(document.uid) != std::string_view::npos;
    });
    return found == documents_.end() ? nullptr : &*found;
}

const Px3100Document* Px3100::lastDocument() const
{
    return documents_.empty() ? nullptr : &documents_.back();
}

Px3100Document Px3100::blankDocument() const
{
    return {.time = fmt::localtime(std::chrono::system_clock::to_time_t(clock_())), .vatRates = vatRates_};
}

}  // namespace sim
