#include "intake/listeners/job_framer.h"

#include <utility>

#include "foundation/escape_codes.h"

namespace nolta::qm3100::dal {

std::vector<JobFramer::Job> JobFramer::feed(std::string_view bytes)
{
    std::vector<Job> jobs;
    for (const char byte : bytes) {
        if (++size_ <= kMaxJobSize) {
            job_ += byte;
            hasEsc_ = hasEsc_ || byte == kEsc;
        } else if (!std::exchange(dropping_, true)) {
            jobs.push_back({.bytes = job_.substr(0, kOversizedJobHead), .oversized = true});
            std::string().swap(job_);
        }
        if (endsJob(byte)) {
            const bool dropped = dropping_;
            std::string job = restart();
            if (!dropped)
                jobs.push_back({.bytes = std::move(job)});
        }
    }
    return jobs;
}

JobFramer::Pending JobFramer::pending() const
{
    if (dropping_)
        return Pending::Remainder;
    return hasEsc_ && size_ > 1 ? Pending::Job : Pending::Nothing;
}

std::string JobFramer::restart()
{
    return std::exchange(*this, {}).job_;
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
