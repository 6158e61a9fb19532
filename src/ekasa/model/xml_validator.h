#pragma once

#include <string_view>

namespace nolta::EKasa::XmlValidator {

/// Checks a value against a simple type of the eKasa schema: "String1To1024", "String1To255", "String1To100",
/// "String1To20", "String1To10", "CashRegisterCode", "CashRegisterType", "PostalCode" or
/// "PropertyRegistrationNumber". Lengths count bytes. Any other type name raises std::runtime_error.
bool isValid(std::string_view typeName, std::string_view value);

/// Refuses a value that is not valid with -507, in the words used for every field of an address or identity.
void require(std::string_view typeName, std::string_view value, std::string_view fieldName);
/// The same refusal for a field with a check of its own. The name is in UTF-8.
void require(bool valid, std::string_view fieldName);

}  // namespace nolta::EKasa::XmlValidator
