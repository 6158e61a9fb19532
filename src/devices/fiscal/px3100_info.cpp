#include "devices/fiscal/px3100_info.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "foundation/errors.h"
#include "foundation/escape_codes.h"
#include "foundation/json_reader.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

using be::FullInfo;
using Field = std::variant<std::int16_t*, std::string*, double*>;

std::array<Field, kInfoLineCount> fieldsByLine(FullInfo& record)
{
    return {&record.errCode,
            &record.uid,
            &record.okp,
            &record.billNumber,
            &record.billMonthNumber,
            &record.amount[0],
            &record.amount[1],
            &record.amount[2],
            &record.voAmount,
            &record.invoiceAmount,
            &record.tax[0],
            &record.tax[1],
            &record.roundPositiveText,
            &record.roundNegativeText,
            &record.date,
            &record.time};
}

/// Converts a text into a field of the record, and returns whether it was usable.
struct FieldWriter {
    const std::string& value;

    bool operator()(std::int16_t* code) const
    {
        const std::optional<int> number = leadingInt(keepDigitsAndMinus(value));
        *code = static_cast<std::int16_t>(number.value_or(errc::kUnexpected));
        return number.has_value();
    }

    bool operator()(std::string* text) const
    {
        *text = value;
        return true;
    }

    bool operator()(double* amount) const
    {
        *amount = parseDouble(value);
        return true;
    }
};

/// Whatever precedes them is left over from an earlier exchange.
std::vector<std::string_view> lastLines(std::string_view answer)
{
    std::vector<std::string_view> lines = split(answer.substr(0, answer.rfind('\n') + 1), '\n');
    if (lines.size() > kInfoLineCount)
        lines.erase(lines.begin(), lines.end() - kInfoLineCount);
    return lines;
}

/// Each "amount" opens the next VAT level, and the "tax" and "vatRate" after it belong to that level.
void applyLevels(const std::vector<JsonReader::Entry>& entries, FullInfo& record)
{
    std::size_t opened = 0;
    for (const JsonReader::Entry& entry : entries) {
        if (entry.key == "amount" && (entry.value.empty() || ++opened > FullInfo::kLevels))
            return;
        if (opened == 0 || entry.value.empty())
            continue;

        const std::size_t level = opened - 1;
        if (entry.key == "amount")
            record.amount[level] = parseDecimal(entry.value);
        else if (entry.key == "tax")
            record.tax[level] = parseDecimal(entry.value);
        else if (entry.key == "vatRate")
            record.vatRate[level] = static_cast<std::uint16_t>(leadingInt(entry.value).value_or(0));
    }
}

}  // namespace

PrinterInfo readInfoLines(std::string_view answer, FullInfo record)
{
    const auto fields = fieldsByLine(record);
    std::size_t counted = 0;
    std::string text;
    for (const std::string_view rawLine : lastLines(answer)) {
        const std::string line = removeCharsBelow(rawLine, ' ');
        if (line.empty() || !std::visit(FieldWriter{line}, fields[counted]))
            continue;
        text += line + "\r\n";
        ++counted;
    }

    const bool complete = counted == kInfoLineCount;
    return {.record = std::move(record), .ok = complete, .text = complete ? text + kEtx : text};
}

void applyDeviceJson(const std::string& json, FullInfo& record)
{
    JsonReader reader(json);
    reader.parse();
    applyLevels(reader.entries(), record);

    const auto take = [&reader](std::string_view key, auto* field) {
        if (const std::string value = reader.value(key, true); !value.empty())
            FieldWriter{value}(field);
    };
    take("okp", &record.okp);
    take("uid", &record.uid);
    take("billNumber", &record.billNumber);
    take("billMonthNumber", &record.billMonthNumber);
    take("invoiceAmount", &record.invoiceAmount);
}

}  // namespace nolta::qm3100::dal
