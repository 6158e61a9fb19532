#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nolta::EKasa {

inline constexpr std::string_view kEkasaNamespace = "http://financnasprava.sk/ekasa/schema/v2";
inline constexpr std::string_view kSoapNamespace = "http://www.w3.org/2003/05/soap-envelope";

/// The attributes of an XML element as (name, value), in the order in which they are written.
using Attributes = std::vector<std::pair<std::string, std::string>>;

enum class ReceiptType {
    Receipt,         ///< PD
    Invoice,         ///< UF, the payment of an invoice
    Invalid,         ///< ND, a test document
    Withdrawal,      ///< VY
    Deposit,         ///< VK
    ParagonReceipt,  ///< PPD, a sale first written by hand into the receipt book
    ParagonInvoice,  ///< PUF
    None,
};

enum class CustomerIdType { Ico, Dic, IcDph, Other, None };

enum class ItemType {
    None = 0,
    Positive = 1,    ///< K
    Packaging = 2,   ///< VO, returnable packaging bought back
    Returned = 3,    ///< V
    Correction = 4,  ///< O
    Discount = 5,    ///< Z
    Deposit = 6,     ///< OZ, a deposit paid earlier and now deducted
    Voucher = 7,     ///< VP, a single-purpose voucher exchanged
    Rounding = 9,    ///< Counts towards the total, but is never sent as an item.
};

/// Why an item carries no VAT.
enum class SpecialRegulation {
    None,
    Exempt,
    ReverseCharge,
    TravelAgency,
    UsedGoods,
    WorksOfArt,
    Collectibles,
    Rounding,
};

enum class SellerIdType { None, Dic, IcDph };

/// Translates between an enumeration and its eKasa names. What is not listed stands for the first entry.
template <typename Enum, std::size_t Size>
struct NameTable {
    using Entry = std::pair<Enum, std::string_view>;
    std::array<Entry, Size> entries;

    constexpr std::string_view name(Enum value) const { return find(value, &Entry::first).second; }
    constexpr Enum value(std::string_view name) const { return find(name, &Entry::second).first; }

private:
    constexpr const Entry& find(const auto& key, auto member) const
    {
        const auto found = std::ranges::find(entries, key, member);
        return found != entries.end() ? *found : entries.front();
    }
};

inline constexpr NameTable<ReceiptType, 7> kReceiptTypeNames{{{
    {ReceiptType::Receipt, "PD"},
    {ReceiptType::Invoice, "UF"},
    {ReceiptType::Invalid, "ND"},
    {ReceiptType::Withdrawal, "VY"},
    {ReceiptType::Deposit, "VK"},
    {ReceiptType::ParagonReceipt, "PPD"},
    {ReceiptType::ParagonInvoice, "PUF"},
}}};

inline constexpr NameTable<CustomerIdType, 5> kCustomerIdTypeNames{{{
    {CustomerIdType::Ico, "ICO"},
    {CustomerIdType::Dic, "DIC"},
    {CustomerIdType::IcDph, "IC_DPH"},
    {CustomerIdType::Other, "INE"},
    {CustomerIdType::None, ""},
}}};

inline constexpr NameTable<ItemType, 7> kItemTypeNames{{{
    {ItemType::Positive, "K"},
    {ItemType::Packaging, "VO"},
    {ItemType::Returned, "V"},
    {ItemType::Correction, "O"},
    {ItemType::Discount, "Z"},
    {ItemType::Deposit, "OZ"},
    {ItemType::Voucher, "VP"},
}}};

inline constexpr NameTable<SpecialRegulation, 8> kSpecialRegulationNames{{{
    {SpecialRegulation::None, ""},
    {SpecialRegulation::Exempt, "OOD"},
    {SpecialRegulation::ReverseCharge, "PDP"},
    {SpecialRegulation::TravelAgency, "CK"},
    {SpecialRegulation::UsedGoods, "PT"},
    {SpecialRegulation::WorksOfArt, "UD"},
    {SpecialRegulation::Collectibles, "ZPS"},
    {SpecialRegulation::Rounding, "RND"},
}}};

inline constexpr NameTable<SellerIdType, 3> kSellerIdTypeNames{{{
    {SellerIdType::None, ""},
    {SellerIdType::Dic, "DIC"},
    {SellerIdType::IcDph, "IC_DPH"},
}}};

/// PD, ND and PPD: the documents that list what was sold.
constexpr bool listsItems(ReceiptType type)
{
    return type == ReceiptType::Receipt || type == ReceiptType::Invalid || type == ReceiptType::ParagonReceipt;
}

/// UF and PUF.
constexpr bool paysInvoice(ReceiptType type)
{
    return type == ReceiptType::Invoice || type == ReceiptType::ParagonInvoice;
}

/// PPD and PUF.
constexpr bool isParagon(ReceiptType type)
{
    return type == ReceiptType::ParagonReceipt || type == ReceiptType::ParagonInvoice;
}

/// The type as the server knows it, where a paragon is a "PD" or "UF" like any other. "NONE" without a type.
constexpr std::string_view receiptTypeCode(ReceiptType type)
{
    if (type < ReceiptType::Receipt || type >= ReceiptType::None)
        return "NONE";
    if (isParagon(type))
        type = paysInvoice(type) ? ReceiptType::Invoice : ReceiptType::Receipt;
    return kReceiptTypeNames.name(type);
}

}  // namespace nolta::EKasa
