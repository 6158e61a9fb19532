/*
 * Checks text values against named schema types and refuses a field that does not fit. The
 * three-argument require looks the type up through isValid and hands the result to the
 * two-argument one, which words the refusal.
 */
#include "ekasa/model/xml_validator.h"

#include <map>
#include <stdexcept>

#include <fmt/format.h>

#include "ekasa/model/rules.h"
#include "foundation/text.h"

namespace nolta::EKasa::XmlValidator {
namespace {

template <std::size_t Maximum>
bool isText(std::string_view value)
{
    return hasLengthUpTo(value, Maximum);
}

// Both bounds are inclusive, so equal ones demand an exact length: isNumber<5, 5> accepts five
// digits and nothing else.
template <std::size_t Minimum, std::size_t Maximum>
bool isNumber(std::string_view value)
{
    return isDigits(value) && value.size() >= Minimum && value.size() <= Maximum;
}

bool isCashRegisterType(std::string_view value)
{
    return value == "STANDARD" || value == "PORTABLE";
}

}  // namespace

bool isValid(std::string_view typeName, std::string_view value)
{
    // Built on the first call and shared by later ones. The keys are views of string literals,
    // which live as long as the program.
    static const std::map<std::string_view, bool (*)(std::string_view)> validators{
        {"String1To1024", isText<1024>},
        {"String1To255", isText<255>},
        {"String1To100", isText<100>},
        {"String1To20", isText<20>},
        {"String1To10", isText<10>},
        {"CashRegisterCode", isNumber<16, 17>},
        {"CashRegisterType", isCashRegisterType},
        {"PostalCode", isNumber<5, 5>},
        {"PropertyRegistrationNumber", isNumber<1, 10>},
    };
    const auto found = validators.find(typeName);
    // An unknown type name is a mistake in the calling code, not in the value, and therefore gets
    // a different exception.
    if (found == validators.end())
        throw std::runtime_error(fmt::format("Validator map does not contains {}", typeName));
    return found->second(value);
}

void require(std::string_view typeName, std::string_view value, std::string_view fieldName)
{
    require(isValid(typeName, value), fieldName);
}

void require(bool valid, std::string_view fieldName)
{
    requireValid(valid, fmt::format("Hodnota {} nie je podla wsdl šablóny", fieldName));
}

}  // namespace nolta::EKasa::XmlValidator
