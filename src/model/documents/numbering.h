#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "devices/chdu/info.h"

// Receipts are numbered from 1 in every month. Only the CHDU knows the last number: the sales database can be lost.

namespace nolta::qm3100::bll {

/// The number of a receipt made at `created`, from what the CHDU says of that month.
/// Raises -510 when it has not said, and -1229 when its last receipt lies in a later month.
std::uint32_t nextReceiptNumber(const CHDU::Info& info, const std::tm& created);

/// YYMMDD and five digits.
std::string documentNumber(const std::tm& created, std::uint32_t receiptNumber);

/// The document number in a CHDU identifier, which is YYYYMMDDhhmm and six digits.
std::string documentNumberOf(std::string_view chduIdentifier);

/// The number of the CHDU's last receipt, YYMMDDNNNNN, as `CHDU::IHandler::readInfo` tells it; nothing when the CHDU
/// holds none, or does not say.
std::optional<std::string> lastReceiptNumber(const CHDU::Info& info);

/// Noon of the day in a document number.
std::tm dayOf(std::string_view documentNumber);

}  // namespace nolta::qm3100::bll
