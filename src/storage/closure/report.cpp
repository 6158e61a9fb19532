/*
 * Lays out the figures of a closure as plain text of a given width, with lines that end in CR LF.
 * A formatter serves one call: its sections append to a shared text in the order in which they are
 * printed, and the finished text is moved out at the end. Labels are padded first, then figures
 * are set into fields counted from the end of the label, and " EUR" takes the last four columns.
 * Lines without content are left out in many places unless the layout asks for zero lines.
 */
#include "storage/closure/report.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "foundation/date_time.h"
#include "foundation/numbers.h"
#include "platform/code_page.h"
#include "storage/sale_record.h"
#include "storage/schema/item_codes.h"

namespace nolta::qm3100::dal {
namespace {

constexpr const char* kPrintedTimeFormat = "%d.%m.%Y %H:%M:%S";

/// The rates of slots up to this one are printed even without any turnover.
constexpr std::int16_t kLastMainSlot = 3;

std::string closureTitle(ClosureKind kind)
{
    switch (kind) {
    case ClosureKind::Daily:
        return "DENNÁ UZÁVIERKA"_cp1250;
    case ClosureKind::Monthly:
        return "MESAČNÁ UZÁVIERKA"_cp1250;
    case ClosureKind::Intermediate:
        return "PRIEBEŽNÁ UZÁVIERKA"_cp1250;
    case ClosureKind::Range:
        return "SÚHRNNÁ UZÁVIERKA"_cp1250;
    default:
        return "NULL";
    }
}

std::string documentKindName(char type)
{
    switch (type) {
    case letter::kReceipt:
        return "Doklady";
    case letter::kInvoicePayment:
        return "Faktúry"_cp1250;
    case letter::kDeposit:
        return "Vklad";
    case letter::kWithdrawal:
        return "Výber"_cp1250;
    case letter::kInvalid:
        return "Neplatné"_cp1250;
    default:
        return "Nezaradené"_cp1250;
    }
}

bool isCashMovement(char type)
{
    return type == letter::kDeposit || type == letter::kWithdrawal;
}

int lengthOf(std::string_view text)
{
    // Bytes stand for printed columns, which holds because the accented texts are in a code page
    // with one byte for each letter. In UTF-8 an "Á" would count twice and shift its line.
    return static_cast<int>(text.size());
}

// Padded by hand, because fmt would measure these texts as UTF-8.
std::string repeated(char fill, int count)
{
    // Callers pass a width less a length, which is negative for a text that is too long. Without
    // the lower limit of 0, the cast would make it a huge size and the string would throw.
    return std::string(static_cast<std::size_t>(std::max(count, 0)), fill);
}

std::string rule(int width)
{
    return repeated('-', width);
}

std::string left(const std::string& text, int width)
{
    // A text longer than the width is returned whole, never cut; the same holds for `right`.
    return text + repeated(' ', width - lengthOf(text));
}

std::string right(const std::string& text, int width)
{
    return repeated(' ', width - lengthOf(text)) + text;
}

/// A figure, right-aligned in a field of that width.
struct Field {
    std::string text;
    // Counted from the end of the field before it, or of the line's start, not from the left edge.
    int width;
};

/// The start of a line, then its figures, each in its field: a figure too long for its field is written whole, and
/// runs into the one before it.
std::string byFields(const std::string& start, const std::vector<Field>& fields)
{
    std::string line = start;
    for (const Field& field : fields)
        line += right(field.text, field.width);
    return line;
}

/// The same, but a figure that would touch the text before it takes blanks from the fields in front of it, as far as
/// they go, so that figures do not run into each other. Where there are too few, the line keeps its fields.
std::string inColumns(const std::string& start, const std::vector<Field>& fields)
{
    // From the right, where each figure would begin: at the end of its field, or a blank before the next figure.
    std::vector<int> begins(fields.size());
    // In this pass `begins` holds where each field ends. A start of 3 characters and three fields
    // of 11 give 14, 25 and 36.
    int end = lengthOf(start);
    for (std::size_t i = 0; i < fields.size(); ++i)
        begins[i] = end += fields[i].width;
    int limit = std::numeric_limits<int>::max();
    for (std::size_t i = fields.size(); i-- > 0;) {
        // With the start "x", widths 5 and 4 and the figures "12" and "1234", the fields end at 6
        // and 10. "1234" begins at 6, so "12" must end by 5 and begins at 3: "x   121234" becomes
        // "x  12 1234".
        begins[i] = std::min(begins[i], limit) - lengthOf(fields[i].text);
        limit = begins[i] - 1;
    }
    // From the left, each a blank after the text before it.
    std::string line = start;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto used = static_cast<int>(line.find_last_not_of(' ') + 1);  // 0 for a line of blanks
        // The resize can also shorten the line: blanks that pad the start give way to a long
        // figure. It keeps at least one blank after the last printed character, so no text is cut,
        // and it never gets a negative size even where `begins` is below 0.
        line.resize(static_cast<std::size_t>(std::max(begins[i], used == 0 ? 0 : used + 1)), ' ');
        line += fields[i].text;
    }
    // Keeping the blanks may have pushed the line beyond its fields: "abc" with "12" in a field of
    // 2 gives "abc 12", one longer than "abc12". The shorter form then wins, so that the line does
    // not grow.
    const std::string asFields = byFields(start, fields);
    return line.size() <= asFields.size() ? line : asFields;
}

/// Writes one report, section by section.
class ClosureReportFormatter {
public:
    // The 7 columns set aside are the 3 of a rate such as "20%" and the 4 of " EUR". A width of 40
    // gives columns of 11, and 3 + 33 + 4 fills the line.
    ClosureReportFormatter(const ClosureFigures& figures, const ReportLayout& layout)
        : figures_(figures), layout_(layout), width_(layout.width), vatColumn_((layout.width - 7) / 3)
    {}

    // Callable on a temporary only, because it moves the text out and leaves the formatter spent.
    std::string format() &&
    {
        writeTitle();
        writeRange();
        writeVatTable();
        // The label's width, the field and " EUR" add up to the whole line: at 40 columns, 22 + 14
        // + 4. A change to one of the numbers needs the opposite change in another.
        optionalAmountLine(left("Úhrada Faktúry"_cp1250, width_ - 18), figures_.invoicePayments, 14);
        writeRecapitulation();
        writeDocumentCounts();
        writeCashMovements();
        writeNegativeTurnover();
        writePayments();
        return std::move(text_);
    }

private:
    void writeTitle()
    {
        const auto title = closureTitle(figures_.kind);
        line(rule(width_));
        // At 40 columns a title of 15 characters is indented by 12. A title wider than the line
        // gets no indent.
        line(repeated(' ', (width_ - lengthOf(title)) / 2) + title);
        if (figures_.from.date.tm_year != 0)
            line(rule(width_));
    }

    void writeRange()
    {
        if (figures_.kind == ClosureKind::Daily || figures_.kind == ClosureKind::Intermediate)
            line("Číslo DU: "_cp1250 + std::to_string(figures_.dailyCloseNumber));
        line("Dátum tlače:         "_cp1250 + formatTime(localNow(), kPrintedTimeFormat));
        writeBound("Od: ", figures_.from);
        writeBound("Do: ", figures_.to);
    }

    void writeBound(const std::string& name, const ClosureBound& bound)
    {
        line(name + right(bound.uniqueNumber, 12) + "  -  " + formatTime(bound.date, kPrintedTimeFormat));
    }

    void writeVatTable()
    {
        heading("-- Obrat");
        line("[DPH] [Základ]       [Daň]    [Obrat]"_cp1250);
        // Sorted in a copy, as the figures are read-only here. The stable sort keeps rates that
        // share a slot in the order in which they came.
        std::vector<std::pair<double, VatTotal>> entries(figures_.vats.begin(), figures_.vats.end());
        std::ranges::stable_sort(entries, {}, [](const auto& entry) { return entry.second.slot; });
        for (const auto& [rate, total] : entries) {
            if (total.slot <= kLastMainSlot || !isZero(total.amount))
                writeVatRow(rate, total);
            // The breakdown hangs on the entry with rate 0, not on its row: it is written even
            // where that row was skipped, and not at all when there is no such entry.
            if (rate == 0)
                writeExemptBreakdown();
        }
    }

    void writeVatRow(double rate, const VatTotal& total)
    {
        const auto name = fmt::format("{:2}%", static_cast<int>(rate));
        if (rate != 0) {
            vatLine(name, total.amount - total.tax, total.tax, total.amount);
        } else {
            // Packaging has its own two lines in the breakdown, so it is taken out of the exempt
            // turnover here. With an amount of 100 and packaging figures of 12 and -4, the row
            // shows 92.
            const double packaging = figures_.packagingSale + figures_.packagingBuyback;
            amountLine(name + repeated(' ', 2 * vatColumn_), total.amount - packaging, vatColumn_);
        }
    }

    void writeExemptBreakdown()
    {
        line("Rozpis oslobodených obratov od DPH:"_cp1250);
        for (const auto& [code, value] : figures_.specialRegulations) {
            // Rounding is held back for the lines at the end, which split it into plus and minus.
            // The fields of 10, 12 and 8 make up for the prefixes of 2, 0 and 4 characters, so all
            // amounts end in the same column.
            if (code != kRoundingRegister)
                optionalAmountLine("- " + categoryLabel(code), value, 10);
        }
        optionalAmountLine(categoryLabel("+VO"), figures_.packagingSale, 12);
        optionalAmountLine(categoryLabel("-VO"), figures_.packagingBuyback, 12);

        const double plus = figures_.invoiceRoundingPlus + figures_.receiptRoundingPlus;
        const double minus = figures_.receiptRoundingMinus + figures_.invoiceRoundingMinus;
        if (shows(!isZero(plus) || !isZero(minus)))
            line(categoryLabel(kRoundingRegister));
        optionalAmountLine("  - " + categoryLabel("+RND"), plus, 8);
        optionalAmountLine("  - " + categoryLabel("-RND"), minus, 8);
    }

    void writeRecapitulation()
    {
        double base = 0;
        double tax = 0;
        double turnover = 0;
        for (const auto& [rate, total] : figures_.vats) {
            // Turnover at rate 0 counts in the total but not in the base. An amount of 120 with 20
            // tax, and 30 at rate 0, give a base of 100, a tax of 20 and a turnover of 150.
            base += rate != 0 ? total.amount - total.tax : 0;
            tax += total.tax;
            turnover += total.amount;
        }
        // The title between the rules has 22 characters, so 40 columns leave 9 on each side. An
        // odd width ends one column short.
        const auto side = rule((width_ - 22) / 2);
        line(side + " Rekapitulácia obratu "_cp1250 + side);
        vatLine("   ", base, tax,
                turnover + figures_.invoicePayments + figures_.receiptRounding + figures_.invoiceRounding);
    }

    void writeDocumentCounts()
    {
        line("-- POHYBY " + rule(width_ - 29) + " Počet --- Suma ---"_cp1250);
        for (const auto& [type, total] : figures_.dailySales) {
            // Deposits and withdrawals are left to `writeCashMovements`, which splits them by
            // means of payment.
            if (!isCashMovement(type))
                countLine(documentKindName(type), total.count, total.amount);
        }
    }

    void writeCashMovements()
    {
        char previousType = '\0';
        for (const auto& [key, total] : figures_.movementsByPayment) {
            // A key is the letter of the type followed by the digits of the tag. The type's name
            // is written when the letter changes, so keys of one type must follow each other. An
            // empty key counts as '\0' and gets no name.
            const char type = key.empty() ? '\0' : key.front();
            if (type != previousType && isCashMovement(type))
                line(documentKindName(type));
            previousType = type;

            // Stays 0 where no digits follow the letter; 0 has no label, and the line is then
            // written with a blank name.
            int tag = 0;
            if (!key.empty())
                std::from_chars(key.data() + 1, key.data() + key.size(), tag);
            countLine("  - " + (hasLabel(tag) ? tenderLabel(tag) : ""), total.doklCount, total.valuePayment);
        }
    }

    void writeNegativeTurnover()
    {
        auto negativeItems = figures_.negativeItems;  // Rounding down has its own line under the exempt turnover.
        std::erase_if(negativeItems,
                      [](const auto& item) { return item.second.negativeType == negative_type::kRounding; });

        double sum = writeItems("-- ZÁPORNÉ POLOŽKY "_cp1250, negativeItems);
        sum += writeItems("-- OPRAVNÉ POLOŽKY "_cp1250, figures_.repairItems);
        if (shows(!figures_.negativeItems.empty() || !figures_.repairItems.empty())) {
            line(rule(width_));
            amountLine(left("ZÁPORNÝ OBRAT"_cp1250, width_ - 14), sum, 10);
        }
    }

    /// Returns the sum of what it wrote.
    double writeItems(const std::string& title, const std::map<std::string, NegativeTotal>& items)
    {
        if (shows(!items.empty()))
            heading(title);
        double sum = 0;
        for (const auto& [name, total] : items) {
            countLine(name, total.count, total.amount);
            sum += total.amount;
        }
        return sum;
    }

    void writePayments()
    {
        heading("-- ROZPIS PLATIDIEL ");
        for (const auto& [tag, value] : figures_.payments) {
            // Payments whose tag has no label are left out. The field takes up what the label
            // leaves, so amounts end at the right edge whatever the label's length.
            if (hasLabel(tag))
                amountLine(tenderLabel(tag), value, width_ - lengthOf(tenderLabel(tag)) - 4);
        }
    }

    /// Padded to its column. A register without a label prints its code.
    std::string categoryLabel(const std::string& code) const
    {
        const auto found = figures_.categoryLabels.find(code);
        return left(found != figures_.categoryLabels.end() ? found->second : code, width_ - 16);
    }

    // Tags count from 1 and labels from 0: with three labels, tags 1 to 3 are valid and tag 3
    // reads index 2. `tenderLabel` does not check its tag, so this must be asked first.
    bool hasLabel(int tag) const { return tag >= 1 && tag <= std::ssize(layout_.tenderLabels); }
    const std::string& tenderLabel(int tag) const { return layout_.tenderLabels[static_cast<std::size_t>(tag - 1)]; }
    bool shows(bool hasContent) const { return hasContent || layout_.printZeroLines; }

    void line(const std::string& text) { text_ += text + "\r\n"; }
    void heading(const std::string& title) { line(title + rule(width_ - lengthOf(title))); }
    void amountLine(const std::string& start, double value, int width)
    {
        line(inColumns(start, {{formatAmount(value), width}}) + " EUR");
    }

    void optionalAmountLine(const std::string& start, double value, int width)
    {
        if (shows(!isZero(value)))
            amountLine(start, value, width);
    }

    void vatLine(const std::string& name, double base, double tax, double gross)
    {
        line(inColumns(name, {{formatAmount(base), vatColumn_},
                              {formatAmount(tax), vatColumn_},
                              {formatAmount(gross), vatColumn_}}) +
             " EUR");
    }

    void countLine(const std::string& name, std::int64_t count, double value)
    {
        // Name, count, amount and " EUR" fill the line: width - 18, then 4, 10 and 4. A long name
        // or count may take blanks from its neighbours through `inColumns`.
        line(inColumns(left(name, width_ - 18), {{std::to_string(count), 4}, {formatAmount(value), 10}}) + " EUR");
    }

    // Both are references, so the figures and the layout must outlive the formatter.
    const ClosureFigures& figures_;
    const ReportLayout& layout_;
    const int width_;
    const int vatColumn_;
    std::string text_;
};

}  // namespace

std::string formatClosureReport(const ClosureFigures& figures, const ReportLayout& layout)
{
    return ClosureReportFormatter(figures, layout).format();
}

}  // namespace nolta::qm3100::dal
