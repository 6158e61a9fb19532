/*
 * Describes the place of use in two forms: as printable text in code page 1250 and as the element
 * name and attributes of a request. The address setters check a value against a schema type before
 * they store it, so a refused value leaves the field as it was. Optional address fields that are
 * empty are left out of the attributes, yet their labels are still printed.
 */
#include "ekasa/model/location.h"

#include <ostream>

#include <fmt/format.h>

#include "ekasa/model/rules.h"
#include "ekasa/model/xml_validator.h"
#include "foundation/constants.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace nolta::EKasa {

void Gps::writeText(std::ostream& out) const
{
    // Six significant digits, filled with zeros on the left to nine characters: 48.148598 prints
    // as 0048.1486. The request gets six decimals instead.
    out << fmt::format("GPS\r\nAxisX:\t{:0>9g}\r\nAxisY:\t{:0>9g}\r\n", axisX_, axisY_);
}

std::string Gps::tagName() const
{
    return kEkasaGps;
}

Attributes Gps::attributes() const
{
    // Both axes are listed even when one is kMissing, so isComplete() is what tells whether they
    // can be used.
    return {{"AxisX", formatFixed(axisX_, 6)}, {"AxisY", formatFixed(axisY_, 6)}};
}

void Address::setMunicipality(std::string_view municipality)
{
    XmlValidator::require("String1To100", municipality, "Municipality");
    municipality_ = municipality;
}

void Address::setStreetName(std::string_view name)
{
    XmlValidator::require("String1To100", name, "StreetName");
    streetName_ = name;
}

void Address::setBuildingNumber(std::string_view number)
{
    XmlValidator::require("String1To20", number, "BuldingNumber");
    buildingNumber_ = number;
}

void Address::setPostalCode(std::string_view code)
{
    XmlValidator::require("PostalCode", code, "PostalCode");
    postalCode_ = code;
}

void Address::setPropertyRegistrationNumber(std::string_view number)
{
    XmlValidator::require("String1To100", number, "PropertyRegistrationNumber");
    propertyRegistrationNumber_ = number;
}

void Address::setPropertyRegistrationNumberDigits(std::string_view number)
{
    // Fills the same field as the setter above under a stricter rule, so the later call of the two
    // decides.
    XmlValidator::require("PropertyRegistrationNumber", number, "PropertyRegistrationNumber");
    propertyRegistrationNumber_ = number;
}

void Address::writeText(std::ostream& out) const
{
    out << "FYZICKÁ ADRESA\r\n"_cp1250;
    out << "Mesto:\t" << utf8ToCp1250(municipality_) << "\r\n";
    out << "Ulica:\t" << utf8ToCp1250(streetName_) << "\r\n";
    out << "PSČ:\t"_cp1250 << postalCode_ << "\r\n";
    out << "RegNum:\t" << propertyRegistrationNumber_ << "\r\n";
    out << "Č.Budovy:\t"_cp1250 << buildingNumber_ << "\r\n";
}

std::string Address::tagName() const
{
    return kEkasaPrefix + "PhysicalAddress";
}

Attributes Address::attributes() const
{
    // These two are listed even when empty; isComplete() is what demands them.
    Attributes list{{"StreetName", streetName_}, {"Municipality", municipality_}};
    if (!buildingNumber_.empty())
        list.emplace_back("BuildingNumber", buildingNumber_);
    if (!postalCode_.empty())
        list.emplace_back("PostalCode", postalCode_);
    if (!propertyRegistrationNumber_.empty())
        list.emplace_back("PropertyRegistrationNumber", propertyRegistrationNumber_);
    return list;
}

void PhysicalAddress::setCountry(std::string_view country)
{
    XmlValidator::require("String1To255", country, "Country");
    country_ = country;
}

void PhysicalAddress::writeText(std::ostream& out) const
{
    // The base class writes its lines first, so the country ends the address.
    Address::writeText(out);
    out << "Štát:\t"_cp1250 << utf8ToCp1250(country_) << "\r\n";
}

Other::Other(std::string_view text) : text_(text)
{
    // A throw here abandons the half-built object, so no Other ever holds a refused text.
    requireValid(XmlValidator::isValid("String1To255", text), "Lokalizačný Text nezodpovedá xml šablóne");
}

void Other::writeText(std::ostream& out) const
{
    out << "OSTATNÉ\r\n"_cp1250 << utf8ToCp1250(text_) << "\r\n";
}

std::string Other::tagName() const
{
    return kEkasaPrefix + "Other";
}

}  // namespace nolta::EKasa
