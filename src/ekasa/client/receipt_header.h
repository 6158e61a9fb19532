#pragma once

#include <string>

#include "ekasa/client/identity.h"

namespace nolta::EKasa {

/// The head of printed and mailed documents: names, addresses and tax numbers in UTF-8, each line ended by CR LF.
std::string receiptHeaderText(const Identity& identity);

}  // namespace nolta::EKasa
