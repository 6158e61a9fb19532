#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "intake/job_language.h"

namespace nolta::qm3100::dal {

/// Cuts a stream of bytes into jobs. A job runs through its ESC e; one inside an ESC F ... ETX block ends nothing.
///
/// Between jobs, what begins no job is dropped as it comes: fill, a repeated ESC e, and a stray ESC that fill, another
/// ESC, a pause or the end of the stream follows. None of it is kept or counted toward a job's limit, whatever its
/// length or pace, and none of it joins the next job. Taken for a job, it would fail and put its failure in the place
/// of the job before, so that the POS would send that one again. A job begins with its first record (an ESC and a
/// letter that leads a job). Of what leads up to it, such as text or a printer command, only the first bytes are kept,
/// and only they count toward the job's limit; a pause or a hang-up before the first record drops them, and text alone,
/// or with an ESC e behind it, is no job.
class JobFramer {
public:
    static constexpr std::size_t kMaxJobSize = nolta::kMaxJobSize;
    /// What is kept of a job that outgrows the limit: as much as the copies of a job keep.
    static constexpr std::size_t kOversizedJobHead = 64 * 1024;
    /// What is kept of the bytes that lead up to a job's first record. Enough for printer commands in front of it.
    static constexpr std::size_t kMostLeadingBytes = 64 * 1024;
    /// Of a job that outgrows the limit, at least so many bytes are not in its head.
    static constexpr std::size_t kOversizedJobLeftOut = kMaxJobSize + 1 - kOversizedJobHead;

    struct Job {
        std::string bytes;
        /// The job has outgrown the limit, and `bytes` is its beginning. It is given at once, and the rest of it is
        /// dropped through its end, so that its tail never passes for a job.
        bool oversized = false;
    };

    /// What the bytes since the last job's end amount to.
    enum class Pending {
        Nothing,  ///< Nothing waits.
        Leading,  ///< Bytes that may lead up to a job wait, or a stray ESC, but no job has begun: a pause or a hang-up
                  ///< drops them.
        Job,      ///< A job has begun with its first record, and not ended.
        Remainder,  ///< The rest of an oversized job, which has been given already.
    };

    /// The jobs that end or outgrow the limit within these bytes, in their order.
    std::vector<Job> feed(std::string_view bytes);

    Pending pending() const;

    /// Starts afresh, as after a job's end. Returns what had come of the job that had begun.
    std::string restart();

private:
    enum class State {
        BetweenJobs,  ///< Nothing but fill and ESC e since the last job's end.
        StrayEsc,     ///< An ESC between jobs, which the next byte makes a job's beginning or a stray one.
        Text,
        AfterEsc,
        RawBlock,
    };

    /// Adds a byte of the job that has begun, and gives the job when it ends or outgrows the limit.
    void add(char byte, std::vector<Job>& jobs);
    /// Whether the byte, added to the job, ends it.
    bool endsJob(char byte);

    State state_ = State::BetweenJobs;
    std::string job_;
    std::size_t size_ = 0;
    bool hasBegun_ = false;   ///< The job's first record has come.
    bool isLeadCut_ = false;  ///< More led up to the first record than is kept.
    bool dropping_ = false;
};

}  // namespace nolta::qm3100::dal
