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
    if (!hasBegun_ && state_ == State::AfterEsc && !classifyJobSequence(std::string{kEsc, byte}).code().empty()) {
        hasBegun_ = true;
        if (isLeadCut_)
            job_ += kEsc;     // The ESC of the record, which came after what was kept.
        size_ = job_.size();  // What leads up to the first record is the job's from here on.
    }
    if (!hasBegun_) {
        isLeadCut_ = isLeadCut_ || job_.size() >= kMostLeadingBytes;
        if (!isLeadCut_)
            job_ += byte;
    } else if (++size_ <= kMaxJobSize) {
        job_ += byte;
    } else if (!std::exchange(dropping_, true)) {
        jobs.push_back({.bytes = job_.substr(0, kOversizedJobHead), .oversized = true});
        std::string().swap(job_);
    }
    if (endsJob(byte)) {
        // Text before a job's first ESC is skipped by every reader, so text and an ESC e alone are no job. A printer
        // command in front of an ESC e is one, which fails for want of a first record.
        const std::size_t firstEsc = job_.find(kEsc);
        const bool isJob = hasBegun_ || (firstEsc != std::string::npos && firstEsc + kEsce.size() < job_.size());
        const bool isWanted = !dropping_ && isJob;
        std::string job = restart();
        if (isWanted)
            jobs.push_back({.bytes = std::move(job)});
    }
}

JobFramer::Pending JobFramer::pending() const
{
    if (dropping_)
        return Pending::Remainder;
    if (hasBegun_)
        return Pending::Job;
    // A stray ESC waits for the byte that tells what it is. One that a pause leaves must not join whatever comes next,
    // which its letter would make a record in front of the job's first one.
    return job_.empty() && state_ != State::StrayEsc ? Pending::Nothing : Pending::Leading;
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
