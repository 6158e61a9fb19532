#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "intake/job_language.h"

namespace nolta::qm3100::dal {

/// Cuts a stream of bytes into jobs. A job runs through its ESC e; one inside an ESC F ... ETX block ends nothing.
///
/// What holds nothing but fill and ESC e is no job, and is dropped: above all a repeated ESC e behind a job's end,
/// which a job file may hold as well. Taken for a job, it would fail and put its failure in the place of the job
/// before.
class JobFramer {
public:
    static constexpr std::size_t kMaxJobSize = nolta::kMaxJobSize;
    /// What is kept of a job that outgrows the limit: enough to tell which job it was.
    static constexpr std::size_t kOversizedJobHead = 4 * 1024;

    struct Job {
        std::string bytes;
        /// The job has outgrown the limit, and `bytes` is its beginning. It is given at once, and the rest of it is
        /// dropped through its end, so that its tail never passes for a job.
        bool oversized = false;
    };

    /// What the bytes since the last job's end amount to.
    enum class Pending {
        Nothing,    ///< No job has begun: fill and a lone ESC are none yet, and the reader skips what comes before an
                    ///< ESC.
        Job,        ///< A job has begun and not ended.
        Remainder,  ///< The rest of an oversized job, which has been given already.
    };

    /// The jobs that end or outgrow the limit within these bytes, in their order.
    std::vector<Job> feed(std::string_view bytes);

    Pending pending() const;

    /// Starts afresh, as after a job's end. Returns what had come of the job that had begun.
    std::string restart();

private:
    enum class State { Text, AfterEsc, RawBlock };

    bool endsJob(char byte);
    /// Whether the byte is a part of a job, rather than fill or an ESC that may begin ESC e.
    bool isContent(char byte) const;

    State state_ = State::Text;
    std::string job_;
    std::size_t size_ = 0;
    bool hasEsc_ = false;
    bool hasContent_ = false;
    bool dropping_ = false;
};

}  // namespace nolta::qm3100::dal
