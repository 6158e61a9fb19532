/*
 * Turns a `LastDocument` into INI text and back. On the way out the fields are gathered in one
 * section, printed, and followed by a second section that holds the SHA-256 of the printed bytes.
 * On the way in the digest is compared first, and the fields are read only from a text that
 * matches it. A missing or malformed field then rejects the whole text, so the writing and the
 * reading side must agree on every key.
 */
#include "model/pos/last_document.h"

#include <charconv>
#include <cstddef>
#include <limits>

#include <fmt/format.h>

#include "ekasa/client/crypto/digest.h"
#include "foundation/base64.h"
#include "foundation/ini_file.h"
#include "foundation/paths.h"

namespace nolta::qm3100::bll {
namespace {

constexpr char kRecord[] = "RECORD";
constexpr char kCheck[] = "CHECK";

/// Every text is encoded: the lines end in CR LF, a PX3100's in ETX, and the INI format holds neither.
void setText(IniMap& map, const std::string& key, std::string_view value)
{
    setIniValue(map, kRecord, key, base64Encode(value));
}

/// The shortest text that reads back as the same number.
void setNumber(IniMap& map, const std::string& key, double value)
{
    setIniValue(map, kRecord, key, fmt::format("{}", value));
}

// Builds the numbered keys for both directions: "amount" at level 0 becomes "amount0".
std::string levelKey(std::string_view name, std::size_t level)
{
    return fmt::format("{}{}", name, level);
}

// Each key written here has its counterpart in `lastDocumentOf`. A key that is read there as
// required but not written here makes every new file unreadable, so change the two together.
IniMap mapOf(const LastDocument& last)
{
    const be::FullInfo& record = last.record;
    IniMap map;
    setIniValue(map, kRecord, "errCode", record.errCode);
    setIniValue(map, kRecord, "failed", last.failed);
    setIniValue(map, kRecord, "model", record.model);
    setText(map, "billNumber", record.billNumber);
    setText(map, "billMonthNumber", record.billMonthNumber);
    setText(map, "uid", record.uid);
    setText(map, "okp", record.okp);
    setNumber(map, "voAmount", record.voAmount);
    setNumber(map, "invoiceAmount", record.invoiceAmount);
    setNumber(map, "round", record.round);
    for (std::size_t level = 0; level < be::FullInfo::kLevels; ++level) {
        setNumber(map, levelKey("amount", level), record.amount[level]);
        setNumber(map, levelKey("tax", level), record.tax[level]);
        setIniValue(map, kRecord, levelKey("vatRate", level), record.vatRate[level]);
    }
    setText(map, "roundPositiveText", record.roundPositiveText);
    setText(map, "roundNegativeText", record.roundNegativeText);
    setText(map, "date", record.date);
    setText(map, "time", record.time);
    setText(map, "billType", record.billType);
    setText(map, "jsonText", record.jsonText);
    setText(map, "text", last.text);
    // The key is left out only when there is no value; an empty text is still written, because it
    // means that no document stood, which is not the same as not knowing.
    if (last.standing)
        setText(map, "standing", *last.standing);
    // Here a missing key and an empty text mean the same, and the reader turns the missing one
    // back into an empty text.
    if (!last.job.empty())
        setText(map, "job", last.job);
    return map;
}

/// Reads the fields back, and raises `std::invalid_argument` for one that is missing or out of its range.
class Fields {
public:
    explicit Fields(const IniMap& map) : map_(map) {}

    std::string text(const std::string& key) const { return base64Decode(value(key)); }

    std::optional<std::string> optionalText(const std::string& key) const
    {
        return has(key) ? std::optional(text(key)) : std::nullopt;
    }

    template <typename Number>
    Number number(const std::string& key) const
    {
        // Kept in a local variable, because `from_chars` hands back a pointer into this text and
        // the check below compares it with the text's end.
        const std::string stored = value(key);
        Number number{};
        const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), number);
        // The number must fit its type and use up the whole text: "12x" stops before its end, and
        // 70000 overflows a `uint16_t`; both are refused.
        if (error != std::errc() || end != stored.data() + stored.size())
            throw std::invalid_argument(key);
        return number;
    }

private:
    static constexpr char kMissing[] = "\n";  // Never a value, since the format has no line breaks.

    bool has(const std::string& key) const { return getIniValue(map_, kRecord, key, kMissing) != kMissing; }

    std::string value(const std::string& key) const
    {
        if (!has(key))
            throw std::invalid_argument(key);
        return getIniValue(map_, kRecord, key, kMissing);
    }

    // Borrowed, not copied: the map must outlive this object, as `file.map` does in
    // `parseLastDocumentFile`.
    const IniMap& map_;
};

LastDocument lastDocumentOf(const Fields& fields)
{
    LastDocument last;
    be::FullInfo& record = last.record;
    record.errCode = fields.number<std::int16_t>("errCode");
    // Any number but 0 counts as failed. The stored value has to be digits; a word such as "true"
    // would reject the file.
    last.failed = fields.number<int>("failed") != 0;
    record.model = fields.number<int>("model");
    record.billNumber = fields.text("billNumber");
    record.billMonthNumber = fields.text("billMonthNumber");
    record.uid = fields.text("uid");
    record.okp = fields.text("okp");
    record.voAmount = fields.number<double>("voAmount");
    record.invoiceAmount = fields.number<double>("invoiceAmount");
    record.round = fields.number<double>("round");
    // If `kLevels` grows, a file written with fewer levels lacks the added keys and is rejected as
    // a whole.
    for (std::size_t level = 0; level < be::FullInfo::kLevels; ++level) {
        record.amount[level] = fields.number<double>(levelKey("amount", level));
        record.tax[level] = fields.number<double>(levelKey("tax", level));
        record.vatRate[level] = fields.number<std::uint16_t>(levelKey("vatRate", level));
    }
    record.roundPositiveText = fields.text("roundPositiveText");
    record.roundNegativeText = fields.text("roundNegativeText");
    record.date = fields.text("date");
    record.time = fields.text("time");
    record.billType = fields.text("billType");
    record.jsonText = fields.text("jsonText");
    last.text = fields.text("text");
    // Optional, so that a file without this key can still be read.
    last.standing = fields.optionalText("standing");
    last.job = fields.optionalText("job").value_or("");
    return last;
}

}  // namespace

std::string lastDocumentFileText(const LastDocument& last)
{
    const std::string body = iniText(mapOf(last));
    IniMap check;
    // The digest covers the printed body byte for byte. The reader hashes all that precedes the
    // check's header, so nothing may be put between the two.
    setIniValue(check, kCheck, "sha256", OpenSSL::sha256(body));
    return body + iniText(check);
}

std::optional<LastDocument> parseLastDocumentFile(std::string_view text)
{
    // The check comes last, hence the search from the end. The line feed is part of the pattern: a
    // file whose line ends have become CR LF does not match and yields nothing.
    const std::size_t check = text.rfind(fmt::format("[{}]\n", kCheck));
    if (check == std::string_view::npos)
        return std::nullopt;
    IniFile file;
    file.parse(text.substr(check));
    if (getIniValue(file.map, kCheck, "sha256", "") != OpenSSL::sha256(text.substr(0, check)))
        return std::nullopt;
    file.parse(text.substr(0, check));
    try {
        return lastDocumentOf(Fields(file.map));
    } catch (const std::invalid_argument&) {
        // A matching digest shows that the bytes are unchanged, not that every field is there; a
        // file written with a different set of keys ends here.
        return std::nullopt;
    }
}

std::string lastDocumentPath()
{
    return programFile("lastDocument.ini");
}

}  // namespace nolta::qm3100::bll
