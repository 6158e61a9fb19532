#include "simulators/printer/px3100_document.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "simulators/printer/paper.h"
#include "simulators/printer/wire.h"

namespace sim {
namespace {

constexpr std::size_t kItemCodeSize = 4;
constexpr std::size_t kLevelWithoutVat = 2;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isOneOf(char c, std::string_view letters)
{
    return letters.find(c) != std::string_view::npos;
}

/// The first amount on the line, without its sign.
std::int64_t centsIn(std::string_view text)
{
    text = text.substr(0, text.find_first_of("\r\n\x1B"));
    const auto* c = std::ranges::find_if(text, isDigit);
    std::int64_t cents = 0;
    for (int digits = 0; c != text.end() && isDigit(*c) && digits < 12; ++c, ++digits)
        cents = cents * 10 + (*c - '0') * 100;
    if (c != text.end() && isOneOf(*c, ".,")) {
        for (int weight = 10; ++c != text.end() && isDigit(*c); weight /= 10)
            cents += (*c - '0') * weight;
    }
    return cents;
}

bool isItem(std::string_view record)
{
    return record.size() >= kItemCodeSize && isOneOf(record[0], "0123456789GH") && isOneOf(record[1], "NABCD");
}

std::size_t vatLevel(std::string_view code)
{
    const bool ordinaryRate = code[3] == 'N';
    if (isOneOf(code[0], "14"))
        return ordinaryRate ? 0 : 4;
    if (isOneOf(code[0], "25"))
        return ordinaryRate ? 1 : 5;
    if (isOneOf(code[0], "GH"))
        return ordinaryRate ? 3 : 6;
    return kLevelWithoutVat;
}

void addItem(Px3100Document& document, std::string_view record)
{
    const std::string_view code = record.substr(0, kItemCodeSize);
    const bool negative = (code[1] == 'N') == (code[2] == 'O');
    const std::int64_t cents = centsIn(record.substr(kItemCodeSize)) * (negative ? -1 : 1);
    if (isOneOf(code[0], "09")) {
        document.invoiceAmount += cents;
        return;
    }
    document.amounts[vatLevel(code)] += cents;
    if (isOneOf(code[0], "78"))
        document.packaging += cents;
    if (code == "3NNC" || code == "6ANC")
        document.rounding += cents;
}

/// `record` is what follows an ESC.
void addRecord(Px3100Document& document, std::string_view record)
{
    static const std::map<char, std::string> kTypes{{'b', "PD"}, {'B', "UF"}, {'N', "ND"},
                                                    {'v', "VY"}, {'V', "VK"}, {'G', "GPS"}};
    if (isItem(record)) {
        addItem(document, record);
    } else if (record.starts_with('k')) {
        const bool negative = record.find('-') < record.find_first_of("0123456789");
        document.total = centsIn(record) * (negative ? -1 : 1);
    } else if (const auto type = kTypes.find(record.front()); type != kTypes.end() && document.type == "NONE") {
        document.type = type->second;
    }
}

/// Takes the code at the start of `job` off it and returns what is printed for it.
std::string_view takeCode(std::string_view& job)
{
    const bool escape = job[0] == wire::kEsc;
    const char letter = job[1];
    std::size_t size = 2;
    std::string_view printed;
    if (escape && isItem(job.substr(1))) {
        size = 1 + kItemCodeSize;
        printed = " ";
    } else if (escape && letter == 'k') {
        printed = "Suma celkom: ";
    } else if (escape && letter == 'P') {
        size = 3;
        printed = "Platba: ";
    } else if (!escape && isOneOf(letter, "en")) {
        size = job.find("^k");
    } else if (!escape && isOneOf(letter, "cS")) {
        size = 3;
    } else if (!escape && letter == 'J') {
        printed = " ";
    }
    job.remove_prefix(std::min(size, job.size()));
    return printed;
}

}  // namespace

Px3100Document Px3100Document::fromJob(std::string_view job)
{
    Px3100Document document;
    for (std::size_t at = 0; at + 1 < job.size(); ++at) {
        if (job[at] == wire::kEsc)
            addRecord(document, job.substr(at + 1));
    }
    return document;
}

std::string Px3100Document::billNumber() const
{
    return number == 0 ? "00000000000" : fmt::format("{:%y%m%d}{:05}", time, number);
}

std::int64_t Px3100Document::turnover() const
{
    return std::accumulate(amounts.begin(), amounts.end(), std::int64_t{0});
}

std::int64_t Px3100Document::tax(std::size_t level) const
{
    return std::llround(static_cast<double>(amounts[level] * vatRates[level]) / (100 + vatRates[level]));
}

std::string Px3100Document::infoLines() const
{
    std::string lines = fmt::format("{}\r\n{}\r\n{}\r\n{}\r\n{:05}\r\n", errCode, uid, okp, billNumber(), number);
    for (const std::int64_t cents : {amounts[0], amounts[1], amounts[2], packaging, invoiceAmount, tax(0), tax(1),
                                     std::max<std::int64_t>(rounding, 0), std::min<std::int64_t>(rounding, 0)})
        lines += centsText(cents) + "\r\n";
    return lines + fmt::format("{0:%d.%m.%Y}\r\n{0:%R}\r\n", time) + wire::kEtx;
}

std::string Px3100Document::json() const
{
    std::vector<std::string> levels;
    for (std::size_t level = 0; level < kLevels; ++level) {
        const std::int64_t base = vatRates[level] == 0 ? 0 : amounts[level] - tax(level);
        levels.push_back(fmt::format(R"({{"amount":"{}","tax":"{}","vatBase":"{}","vatRate":{}}})",
                                     centsText(amounts[level]), centsText(tax(level)), centsText(base),
                                     vatRates[level]));
    }
    return fmt::format(R"({{"VO":"{}","billAmount":"{}","billMonthNumber":"{:05}","billNumber":"{}","billType":"{}",)"
                       R"("errCode":{},"invoiceAmount":"{}","okp":"{}","round":"{}","uid":"{}","vats":[{}]}})",
                       centsText(packaging), centsText(turnover()), number, billNumber(), type, errCode,
                       centsText(invoiceAmount), okp, centsText(rounding), uid, fmt::join(levels, ","));
}

std::string centsText(std::int64_t cents)
{
    return fmt::format("{}{}.{:02}", cents < 0 ? "-" : "", std::abs(cents) / 100, std::abs(cents) % 100);
}

std::string printedJobText(std::string_view job)
{
    std::string text;
    while (!job.empty()) {
        if (job.size() > 1 && (job[0] == wire::kEsc || job[0] == '^')) {
            text += takeCode(job);
        } else {
            text += job.front();
            job.remove_prefix(1);
        }
    }
    if (!text.ends_with('\n'))
        text += "\r\n";
    return recode(text, "CP1250", "CP852");
}

}  // namespace sim
