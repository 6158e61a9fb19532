#include "intake/listeners/job_framer.h"

#include <utility>

#include "foundation/escape_codes.h"

namespace nolta::qm3100::dal {

JobFramer::Result JobFramer::feed(std::string_view bytes)
{
    Result result;
    for (const char byte : bytes) {
        if (++size_ <= kMaxJobSize) {
            job_ += byte;
        } else if (!job_.empty()) {
            std::string().swap(job_);
            result.overflowed = true;
        }
        if (endsJob(byte) && std::exchange(size_, 0) <= kMaxJobSize)
            result.jobs.push_back(std::exchange(job_, {}));
    }
    return result;
}

bool JobFramer::endsJob(char byte)
{
    if (state_ == State::RawBlock) {
        if (byte == kEtx)
            state_ = State::Text;
        return false;
    }
    const bool afterEsc = state_ == State::AfterEsc;
    if (afterEsc && byte == 'F')
        state_ = State::RawBlock;
    else
        state_ = byte == kEsc ? State::AfterEsc : State::Text;
    return afterEsc && byte == 'e';
}

}  // namespace nolta::qm3100::dal
