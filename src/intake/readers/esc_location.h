#pragma once

#include <memory>

#include "ekasa/model/location.h"
#include "intake/job_stream.h"

namespace nolta::EKasa {

/// The free text (^O), address (^A) or coordinates (^G) of a location job; the first of the three codes decides.
/// Null when the job has none. The location may be incomplete.
std::unique_ptr<Location> readEscLocation(JobStream& job);

}  // namespace nolta::EKasa
