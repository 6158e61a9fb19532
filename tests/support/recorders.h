#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log.h"
#include "foundation/user_interface.h"

namespace nolta::test {

/// A list that any thread may add to.
template <typename T>
class Record {
public:
    void add(T entry)
    {
        const std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
    }

    std::vector<T> all() const
    {
        const std::lock_guard lock(mutex_);
        return entries_;
    }

    /// Returns the entries and forgets them.
    std::vector<T> take()
    {
        const std::lock_guard lock(mutex_);
        return std::exchange(entries_, {});
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> entries_;
};

/// An error or a log entry. The text is in code page 1250.
struct Coded {
    short code = 0;
    std::string text;

    bool operator==(const Coded&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Coded& coded)
    {
        return out << coded.code << ' ' << coded.text;
    }
};

/// What `action` raises, as a task boundary would report it; code 0 when it raises nothing.
Coded failureOf(auto&& action)
{
    try {
        action();
        return {};
    } catch (const std::exception& error) {
        return {toFmException(error).code(), error.what()};
    }
}

/// The process's log while it lives.
class RecordingLog : public Log {
public:
    RecordingLog() { LogLocator::provide(this); }
    ~RecordingLog() override { LogLocator::provide(nullptr); }

    void log(short errNo, const std::string& text) override { entries.add({errNo, text}); }

    Record<Coded> entries;
};

/// The process's user interface while it lives.
class RecordingUi : public NullUserInterface {
public:
    RecordingUi() { UiLocator::provide(this); }
    ~RecordingUi() override { UiLocator::provide(nullptr); }

    void asyncNotify(const std::string& text) override { notices.add(text); }
    void notify(const std::string& text) override { notices.add(text); }
    void error(const FmException& error) override { errors.add({error.code(), error.what()}); }

    bool ask(const std::string& question) override
    {
        questions.add(question);
        if (whileAsked)
            whileAsked();
        return yesAnswers-- > 0;
    }

    bool askCautiously(const std::string& question) override { return ask(question); }

    Record<std::string> notices;
    Record<std::string> questions;
    Record<Coded> errors;
    std::atomic<int> yesAnswers = 0;   ///< So many questions are answered Yes, and the rest No.
    std::function<void()> whileAsked;  ///< Runs on the asking thread, while the program waits for the answer.
};

}  // namespace nolta::test
