#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace nolta {

/// Reads a text in the job language from front to back. The text must outlive the stream.
class JobStream {
public:
    explicit JobStream(std::string_view text);

    [[nodiscard]] bool atEnd() const { return position_ == text_.size(); }
    [[nodiscard]] std::string_view rest() const { return text_.substr(position_); }
    [[nodiscard]] std::size_t position() const { return position_; }

    /// The character that `next` would give.
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : text_[position_]; }

    /// Takes one character. At the end it gives NUL, which is no code's letter or digit.
    char next() { return atEnd() ? '\0' : text_[position_++]; }

    void putBack() { --position_; }
    void seek(std::size_t position);

    /// Takes `count` characters, or as many as are left.
    std::string_view take(std::size_t count);

    /// Takes the text up to the delimiter and moves past it. Takes all that is left without one.
    std::string_view takeUntil(char delimiter);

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

}  // namespace nolta
