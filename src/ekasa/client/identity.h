#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "ekasa/model/location.h"

namespace nolta::EKasa {

/// The error code of an identity or authentication document that is missing or is not XML.
inline constexpr short kErrXmlNotLoaded = -1116;

enum class CashRegisterType { NotSet = 0, Standard = 1, Portable = 2 };

/// The shop and its cash register. Texts are UTF-8; a setter refuses a value outside the schema with -507.
class OrganizationUnit {
public:
    const std::string& organizationUnitName() const { return name_; }
    const std::string& cashRegisterCode() const { return cashRegisterCode_; }
    CashRegisterType cashRegisterType() const { return cashRegisterType_; }
    /// All empty when the shop has no address of its own.
    const PhysicalAddress& physicalAddress() const { return physicalAddress_; }
    PhysicalAddress& physicalAddress() { return physicalAddress_; }

    void setOrganizationUnitName(std::string_view name);
    void setCashRegisterCode(std::string_view code);
    /// Takes "STANDARD" or "PORTABLE".
    void setCashRegisterType(std::string_view type);

    bool isComplete() const;

private:
    std::string name_;
    std::string cashRegisterCode_;
    CashRegisterType cashRegisterType_ = CashRegisterType::NotSet;
    PhysicalAddress physicalAddress_;
};

/// The taxpayer and the register that every request names. Texts and setters as in OrganizationUnit.
class Identity {
public:
    const std::string& corporateBodyFullName() const { return corporateBodyFullName_; }
    const std::string& dic() const { return dic_; }
    const std::string& ico() const { return ico_; }
    const std::string& icDph() const { return icDph_; }
    const PhysicalAddress& physicalAddress() const { return physicalAddress_; }
    PhysicalAddress& physicalAddress() { return physicalAddress_; }
    const OrganizationUnit& organizationUnit() const { return organizationUnit_; }
    OrganizationUnit& organizationUnit() { return organizationUnit_; }

    void setCorporateBodyFullName(std::string_view name);
    void setDic(std::string_view dic);
    void setIco(std::string_view ico);
    void setIcDph(std::string_view icDph);

    /// True for a VAT payer.
    bool hasIcDph() const { return !icDph_.empty(); }
    bool isPortable() const { return organizationUnit_.cashRegisterType() == CashRegisterType::Portable; }
    bool isComplete() const;

private:
    std::string corporateBodyFullName_;
    std::string dic_;
    std::string ico_;
    std::string icDph_;
    PhysicalAddress physicalAddress_;
    OrganizationUnit organizationUnit_;
};

/// Reads an IdentityData document: null when it lacks a required element, -507 when a value is outside the schema.
std::unique_ptr<Identity> parseIdentityData(pugi::xml_node document);

/// The same from text, which is refused with -1116 when it is not XML.
std::unique_ptr<Identity> loadIdentity(std::string_view text);

/// The seller's attributes of a receipt request. Throws -1113 without a DIČ or a cash register code.
Attributes identityAttributes(const Identity& identity);

}  // namespace nolta::EKasa
