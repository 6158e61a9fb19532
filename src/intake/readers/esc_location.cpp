/*
 * Finds the first caret code that names a kind of location and builds that kind from what follows.
 * Free text is a single argument, while an address or coordinates take the rest of the job, with
 * their fields in whatever order they come.
 */
#include "intake/readers/esc_location.h"

#include "intake/readers/arguments.h"

namespace nolta::EKasa {
namespace {

// Both readers take a field letter wherever it stands, with or without its caret code before it.

std::unique_ptr<Location> readAddress(JobStream& job)
{
    // Fields that the job leaves out are not set. The "^k" behind a value matches no letter here
    // and is passed over.
    auto address = std::make_unique<Address>();
    while (!job.atEnd()) {
        const char c = job.next();
        if (c == 'S')
            address->setStreetName(readJobText(job));
        else if (c == 'B')
            address->setBuildingNumber(readJobText(job));
        else if (c == 'P')
            address->setPostalCode(readJobText(job));
        else if (c == 'M')
            address->setMunicipality(readJobText(job));
        else if (c == 'N')
            address->setPropertyRegistrationNumberDigits(readJobText(job));
    }
    return address;
}

std::unique_ptr<Location> readGps(JobStream& job)
{
    // A coordinate that is not given stays `kMissing`; of a repeated one the last counts.
    double x = Gps::kMissing;
    double y = Gps::kMissing;
    while (!job.atEnd()) {
        const char c = job.next();
        if (c == 'X')
            x = readJobNumber(job);
        else if (c == 'Y')
            y = readJobNumber(job);
    }
    return std::make_unique<Gps>(x, y);
}

}  // namespace

std::unique_ptr<Location> readEscLocation(JobStream& job)
{
    // The result does not depend on how far the stream was read before.
    job.seek(0);
    while (!job.atEnd()) {
        // Other caret codes are passed over, and the search goes on behind them.
        job.takeUntil('^');
        const char code = job.next();
        if (code == 'O')
            return std::make_unique<Other>(readJobText(job));
        if (code == 'A')
            return readAddress(job);
        if (code == 'G')
            return readGps(job);
    }
    return nullptr;
}

}  // namespace nolta::EKasa
