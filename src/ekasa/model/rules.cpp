/*
 * Raises the shared validation error, and replaces a sum that counts as zero by a plain 0 without
 * a sign.
 */
#include "ekasa/model/rules.h"

#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace nolta::EKasa {

void requireValid(bool valid, std::string_view message)
{
    if (!valid)
        throw FmException(errc::kInvalidData, utf8ToCp1250(message));
}

double settled(double sum)
{
    return isZero(sum) ? 0 : sum;
}

}  // namespace nolta::EKasa
