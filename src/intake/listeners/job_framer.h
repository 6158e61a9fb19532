#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nolta::qm3100::dal {

/// Cuts a stream of bytes into jobs. A job runs through its ESC e; one inside an ESC F ... ETX block ends nothing.
class JobFramer {
public:
    static constexpr std::size_t kMaxJobSize = 16 * 1024 * 1024;

    struct Result {
        std::vector<std::string> jobs;
        /// A job has just outgrown the limit. It is dropped through its end, so that its tail never passes for a job.
        bool overflowed = false;
    };

    Result feed(std::string_view bytes);

    /// How many bytes of an unfinished job have come.
    std::size_t pendingSize() const { return size_; }

private:
    enum class State { Text, AfterEsc, RawBlock };

    bool endsJob(char byte);

    State state_ = State::Text;
    std::string job_;
    std::size_t size_ = 0;
};

}  // namespace nolta::qm3100::dal
