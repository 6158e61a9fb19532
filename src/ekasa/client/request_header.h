#pragma once

#include <string>

#include "ekasa/client/identity.h"

namespace nolta::EKasa {

/// RequestDate, SwId and a new Uuid. Throws -506 for a clock before eKasa began and -557 for an unsupported CHDU.
Attributes headerAttributes(const Identity& identity);

/// A text in the shape of a UUID, made of the DIČ, the IČO, random numbers and the clock.
std::string makeRequestUuid(const Identity& identity);

}  // namespace nolta::EKasa
