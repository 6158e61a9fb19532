#pragma once

#include <stdexcept>

namespace nolta::Deas {

/// A DEAS bill that cannot be read. It carries no error code, so it is reported as a general error.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace nolta::Deas
