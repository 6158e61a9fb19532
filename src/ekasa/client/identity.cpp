/*
 * Holds the taxpayer and cash register data behind checks, and turns it into the attributes of a
 * receipt request. Each setter validates before it assigns, so a refused value leaves the old one
 * in place. Values may be set in any order; the isComplete() methods tell whether the required
 * ones are there.
 */
#include "ekasa/client/identity.h"

#include "ekasa/model/xml_validator.h"
#include "foundation/errors.h"
#include "foundation/text.h"

namespace nolta::EKasa {
namespace {

constexpr short kErrIdentityNotSet = -1113;

// Just the two lengths pass, not those between: for 8 and 10, nine digits are refused.
bool isNumberOf(std::string_view text, std::size_t length, std::size_t otherLength)
{
    return isDigits(text) && (text.size() == length || text.size() == otherLength);
}

}  // namespace

void OrganizationUnit::setOrganizationUnitName(std::string_view name)
{
    XmlValidator::require("String1To1024", name, "OrganizationunitName");
    name_ = name;
}

void OrganizationUnit::setCashRegisterCode(std::string_view code)
{
    XmlValidator::require("CashRegisterCode", code, "CashRegisterCode");
    cashRegisterCode_ = code;
}

void OrganizationUnit::setCashRegisterType(std::string_view type)
{
    XmlValidator::require("CashRegisterType", type, "CashRegisterType");
    // The check above has let through one of the two known names, so whatever is not PORTABLE is
    // STANDARD.
    cashRegisterType_ = type == "PORTABLE" ? CashRegisterType::Portable : CashRegisterType::Standard;
}

bool OrganizationUnit::isComplete() const
{
    return !cashRegisterCode_.empty() && cashRegisterType_ != CashRegisterType::NotSet;
}

void Identity::setCorporateBodyFullName(std::string_view name)
{
    XmlValidator::require("String1To1024", name, "CorporateBodyFullName");
    corporateBodyFullName_ = name;
}

void Identity::setDic(std::string_view dic)
{
    XmlValidator::require(isNumberOf(dic, 8, 10), "DIČ");
    dic_ = dic;
}

void Identity::setIco(std::string_view ico)
{
    XmlValidator::require(isNumberOf(ico, 8, 12), "IČO");
    ico_ = ico;
}

void Identity::setIcDph(std::string_view icDph)
{
    // The prefix is tested first, which also keeps substr(2) within the text. "SK" with 10 digits
    // passes, the digits alone do not.
    XmlValidator::require(icDph.starts_with("SK") && isNumberOf(icDph.substr(2), 8, 10), "IČ_DPH");
    icDph_ = icDph;
}

// IČO, IČ DPH and the shop's name and address may be missing.
bool Identity::isComplete() const
{
    return !dic_.empty() && !corporateBodyFullName_.empty() && organizationUnit_.isComplete() &&
           physicalAddress_.isComplete();
}

Attributes identityAttributes(const Identity& identity)
{
    const std::string& code = identity.organizationUnit().cashRegisterCode();
    if (identity.dic().empty() || code.empty())
        throw FmException(kErrIdentityNotSet, "DIC\\ORP is not set");

    Attributes attributes = {
        {"Dic", identity.dic()}, {"IcDph", identity.icDph()}, {"Ico", identity.ico()}, {"CashRegisterCode", code}};
    // IČ DPH and IČO are optional; an empty one is left out instead of being sent as an empty
    // attribute.
    std::erase_if(attributes, [](const auto& attribute) { return attribute.second.empty(); });
    return attributes;
}

}  // namespace nolta::EKasa
