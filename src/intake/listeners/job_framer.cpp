#include "intake/listeners/job_framer.h"

#include <utility>

#include "foundation/escape_codes.h"
#include "intake/job_sequence.h"

namespace nolta::qm3100::dal {

std::vector<JobFramer::Job> JobFramer::feed(std::string_view bytes)
{
    std::vector<Job> jobs;
    for (const char byte : bytes) {
        switch (state_) {
        case State::BetweenJobs:
            if (byte == kEsc) {
                state_ = State::StrayEsc;
            } else if (!isFill(byte)) {
                state_ = State::Text;
                add(byte, jobs);
            }
            break;
        case State::StrayEsc:
            // An ESC that ESC e, fill or another ESC follows leads nothing, and a printer would skip it as well.
            if (byte == 'e' || isFill(byte)) {
                state_ = State::BetweenJobs;
            } else if (byte != kEsc) {
                state_ = State::Text;
                add(kEsc, jobs);
                add(byte, jobs);
            }
            break;
        default:
            add(byte, jobs);
        }
    }
    return jobs;
}

void JobFramer::add(char byte, std::vector<Job>& jobs)
{
    if (++size_ <= kMaxJobSize) {
        job_ += byte;
        hasEsc_ = hasEsc_ || byte == kEsc;
    } else if (!std::exchange(dropping_, true)) {
        jobs.push_back({.bytes = job_.substr(0, kOversizedJobHead), .oversized = true});
        std::string().swap(job_);
    }
    if (endsJob(byte)) {
        const bool isWanted = !dropping_;
        std::string job = restart();
        if (isWanted)
            jobs.push_back({.bytes = std::move(job)});
    }
}

JobFramer::Pending JobFramer::pending() const
{
    if (dropping_)
        return Pending::Remainder;
    const bool hasBegun = state_ != State::BetweenJobs && state_ != State::StrayEsc;
    return hasBegun && hasEsc_ ? Pending::Job : Pending::Nothing;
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
