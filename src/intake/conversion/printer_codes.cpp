/*
 * Translates single caret codes and barcode arguments into printer bytes. `translateBarcodes`
 * looks the first character up in `kBarcodeSystems`, sends the rest as GS k data with its length,
 * and lets `barcodeSetting` append a second command where the character names a setting.
 */
#include "intake/conversion/printer_codes.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "foundation/escape_codes.h"
#include "foundation/text.h"

namespace nolta::qm3100::dal {
namespace {

constexpr char kGs = '\x1D';
constexpr long kDefaultBarcodeHeight = 20;
constexpr long kMaxBarcodeHeight = 254;

/// The system byte of GS k for each character that a job may use. The settings, too, go out as GS k first.
const std::map<char, char> kBarcodeSystems = {
    {'0', 'A'}, {'1', 'B'}, {'2', 'C'}, {'4', 'E'}, {'5', 'F'}, {'6', 'G'}, {'7', 'H'},
    {'I', 'I'}, {'J', 'J'}, {'h', 'h'}, {'H', 'H'}, {'f', 'f'}, {'w', 'w'},
};

// Text that does not start with a number reads as 0 and gives 20, as "0" does; "300" is capped to
// 254.
char barcodeHeight(std::string_view data)
{
    const long height = std::strtol(std::string(data).c_str(), nullptr, 10);
    return static_cast<char>(height == 0 ? kDefaultBarcodeHeight : std::min(height, kMaxBarcodeHeight));
}

std::string barcodeSetting(char setting, std::string_view data)
{
    if (setting == 'h')
        return {kGs, setting, barcodeHeight(data)};
    // The first digit goes out as a raw byte: "2" is sent as 2, not as the character.
    if ((setting == 'H' || setting == 'f' || setting == 'w') && !data.empty())
        return {kGs, setting, static_cast<char>(data.front() - '0')};
    return {};
}

}  // namespace

std::string readControlCode(char letter, JobStream& job)
{
    if (isDigit(letter))
        return {static_cast<char>(letter - '0')};
    switch (letter) {
    case 'C':
        return "\r";
    case 'E':
        return {kEsc};
    case 'F':
        return "\f";
    case 'L':
        return "\n";
    case 's':
        return kEscFont1;
    case '^':
        return "^";
    default:
        // The caller has just read the letter, so one step back makes it the next character: "^x"
        // comes out as "^" and then "x".
        job.putBack();
        return "^";
    }
}

std::string translateBarcodes(std::string_view argument)
{
    const auto system = argument.empty() ? kBarcodeSystems.end() : kBarcodeSystems.find(argument.front());
    if (system == kBarcodeSystems.end())
        return {};

    const std::string_view data = argument.substr(1);
    // The argument "h80" gives GS k h, the length 2 and "80", then GS h and the byte 80.
    std::string commands = {kGs, 'k', system->second, static_cast<char>(data.size())};
    commands += data;
    return commands + barcodeSetting(system->first, data);
}

}  // namespace nolta::qm3100::dal
