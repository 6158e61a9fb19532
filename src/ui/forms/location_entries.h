#pragma once

#include <memory>
#include <string>

#include "ekasa/model/location.h"

namespace nolta::qm3100::ui {

/// The boxes of the location form. Texts are UTF-8, as those of a location are, so an accented letter counts twice
/// against a limit here just as it does when the job is read.
struct LocationEntries {
    std::string posX;
    std::string posY;
    std::string city;
    std::string street;
    std::string houseNumber;
    std::string psc;
    std::string prn;
    std::string other;
};

/// The first kind of location whose required entries are filled: GPS, an address, a free text.
/// Raises `FmException`, with a text for the operator, when there is none or when a value is not allowed.
std::unique_ptr<EKasa::Location> locationOf(const LocationEntries& entries);

/// Coordinates get a decimal point, and as many digits as they need.
LocationEntries entriesOf(const EKasa::Location& location);

}  // namespace nolta::qm3100::ui
