/*
 * Closes the owned descriptor on destruction and writes whole buffers despite short writes.
 */
#include "platform/descriptor.h"

#include <cerrno>

#include <unistd.h>

namespace nolta::platform {

Descriptor::~Descriptor()
{
    if (number_ >= 0)
        ::close(number_);
}

bool Descriptor::writeAll(std::string_view bytes) const
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(number_, bytes.data(), bytes.size());
        // A short write drops only what was accepted; an interrupted one is repeated unchanged.
        if (written >= 0)
            bytes.remove_prefix(written);
        else if (errno != EINTR)
            return false;
    }
    return true;
}

}  // namespace nolta::platform
