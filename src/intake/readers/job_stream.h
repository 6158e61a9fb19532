#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nolta::EKasa {

/// A read position in a job's text, which must outlive it.
class JobStream {
public:
    explicit JobStream(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }
    std::size_t position() const { return position_; }
    /// Whether a read has met the end since the last `seek`.
    bool failed() const { return failed_; }

    std::optional<char> peek() const;
    std::optional<char> get();
    void seek(std::size_t position);

    /// The bytes up to the delimiter, which is consumed, or else up to the end.
    std::string_view getUntil(char delimiter);

private:
    std::string_view text_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

/// The text argument at the current position, in UTF-8 and without control bytes and '#'. Leaves the stream at the
/// argument's "^k"; raises -1003 when the line has none.
std::string readJobText(JobStream& job);

/// The next number on the line, with '.' or ',' as its separator. Raises -1003 when the job ends first and -502 when
/// the line does. The byte that ends the number is consumed with it: POS programs' jobs are written around that.
double readJobNumber(JobStream& job);

}  // namespace nolta::EKasa
