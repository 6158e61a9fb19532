#pragma once

#include <optional>
#include <string_view>

namespace nolta::qm3100::dal {

/// Reads a text in the job language from front to back. The text must outlive the cursor.
class JobCursor {
public:
    explicit JobCursor(std::string_view text);

    [[nodiscard]] bool atEnd() const { return position_ == text_.size(); }
    [[nodiscard]] std::string_view rest() const { return text_.substr(position_); }

    char next() { return text_.at(position_++); }
    void putBack() { --position_; }

    /// Takes `count` characters, or as many as are left.
    std::string_view take(std::size_t count);

    /// Takes the text up to the next "^k", however far that is, and stops in front of it. Takes nothing without one.
    std::optional<std::string_view> takeArgument();

    /// The same, but moves past the "^k" too.
    std::optional<std::string_view> takeArgumentAndTerminator();

    /// Takes the text up to the next CR LF and moves past both. Takes nothing without one.
    std::optional<std::string_view> takeLine();

    [[nodiscard]] bool paymentRecordFollows() const { return isAhead(lastPayment_); }

private:
    [[nodiscard]] bool isAhead(std::size_t index) const;

    std::string_view text_;
    std::size_t position_ = 0;

    // Knowing where each occurs last spares every search that would fail, so a malformed job is read in linear time.
    std::size_t lastTerminator_;
    std::size_t lastLineEnd_;
    std::size_t lastPayment_;
};

}  // namespace nolta::qm3100::dal
