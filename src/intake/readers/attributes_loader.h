#pragma once

#include <memory>

#include "intake/job_stream.h"

namespace nolta::EKasa {

class ReceiptData;

/// Turns one document into its eKasa receipt data.
class AttributesLoader {
public:
    virtual ~AttributesLoader() = default;

    virtual std::unique_ptr<ReceiptData> load() = 0;

    /// The escape-coded job, from its start. Throws `std::runtime_error` when the document is not such a job.
    virtual JobStream& jobStream() = 0;
};

}  // namespace nolta::EKasa
