#include "intake/listeners/job_framer.h"

#include <utility>

#include "foundation/escape_codes.h"
#include "intake/job_sequence.h"

namespace nolta::qm3100::dal {

std::vector<JobFramer::Job> JobFramer::feed(std::string_view bytes)
{
    std::vector<Job> jobs;
    for (const char byte : bytes) {
        hasContent_ = hasContent_ || isContent(byte);
        if (++size_ <= kMaxJobSize) {
            job_ += byte;
            hasEsc_ = hasEsc_ || byte == kEsc;
        } else if (!std::exchange(dropping_, true)) {
            jobs.push_back({.bytes = job_.substr(0, kOversizedJobHead), .oversized = true});
            std::string().swap(job_);
        }
        if (endsJob(byte)) {
            const bool isWanted = !dropping_ && hasContent_;
            std::string job = restart();
            if (isWanted)
                jobs.push_back({.bytes = std::move(job)});
        }
    }
    return jobs;
}

JobFramer::Pending JobFramer::pending() const
{
    if (dropping_)
        return Pending::Remainder;
    return hasEsc_ && hasContent_ ? Pending::Job : Pending::Nothing;
}

std::string JobFramer::restart()
{
    return std::exchange(*this, {}).job_;
}

bool JobFramer::isContent(char byte) const
{
    switch (state_) {
    case State::AfterEsc:
        return byte != 'e';
    case State::RawBlock:
        return true;
    default:
        return byte != kEsc && !isFill(byte);
    }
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
