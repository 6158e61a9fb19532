#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ekasa/model/receipt_data.h"
#include "ekasa/model/vat_codes.h"
#include "foundation/errors.h"
#include "foundation/text.h"
#include "support/fake_clock.h"
#include "support/sandbox.h"

namespace nolta::test {

/// An item as a job names it: its VAT code and its signed price.
struct Line {
    std::string code;
    double price;
};

/// A complete item, with the reference or the voucher number that its type needs.
inline EKasa::ReceiptItem itemOf(const Line& line)
{
    using EKasa::ItemType;
    const ItemType type = EKasa::kItemTypeByEscCode.at(line.code);
    EKasa::ReceiptItem item;
    if (type == ItemType::Voucher)
        item.setVoucherNumber("V1");
    if (type == ItemType::Returned || type == ItemType::Correction)
        item.setReferenceReceiptId("O-1");
    if (EKasa::kSpecialRegulationByEscCode.contains(line.code))
        item.setSpecialRegulation(EKasa::kSpecialRegulationByEscCode.at(line.code));
    item.checkType(type).setName("Tovar").setQuantity(1).setPrice(line.price);
    return item.setVatCode(line.code).setVatRate(EKasa::vatLevelOfCode(line.code).value()).validate();
}

/// Receipt 42, created at "C" and issued at "I", not yet finished.
inline EKasa::ReceiptData receiptOf(const std::vector<Line>& lines,
                                    EKasa::ReceiptType type = EKasa::ReceiptType::Receipt)
{
    EKasa::ReceiptData receipt;
    receipt.setReceiptType(type).setReceiptNumber(42).setCreateDate("C").setIssueDate("I");
    for (const Line& line : lines)
        receipt.addItem(itemOf(line));
    return receipt;
}

/// The code and the text, in UTF-8, with which the action is refused; "accepted" when it is not.
std::string verdictOn(const auto& action)
{
    try {
        action();
        return "accepted";
    } catch (const FmException& error) {
        return std::to_string(error.code()) + " " + cp1250ToUtf8(error.what());
    }
}

/// "Name=value" pairs with blanks between them.
inline std::string textOf(const EKasa::Attributes& attributes)
{
    std::string text;
    for (const auto& [name, value] : attributes)
        text += (text.empty() ? "" : " ") + name + "=" + value;
    return text;
}

/// A cash register with a rate on every level but the tax-free one, after the VAT change-over.
class EKasaModelTest : public ::testing::Test {
protected:
    EKasaModelTest()
    {
        config.vatRates = {23, 19, 0, 5, 20, 10, 8};
        config.chduModel = "CHDU3100";
        config.chduVersion = "1.0.0";
    }

    void goToLastSecondBeforeChangeOver() { clock.set("2024-12-31T23:59:59"); }

    Sandbox sandbox;
    FakeClock clock;
    Configuration& config = sandbox.config();
};

}  // namespace nolta::test
