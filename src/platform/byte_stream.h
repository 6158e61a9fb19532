#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace nolta::platform {

/// A serial port or a connection failed, timed out or is not open.
class StreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The receiving side of a serial port or a connection. Its time-outs last as long as `realTimeFor` says.
class ByteStream {
public:
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;
    virtual ~ByteStream() = default;

    /// Waits until `count` bytes are there to be taken. A stream that is closed or broken does not wait.
    bool waitForInput(std::size_t count, std::chrono::milliseconds timeout);

    /// Takes up to `count` of the bytes that `waitForInput` has gathered.
    std::string take(std::size_t count);

    /// Raises `StreamError` when no byte arrives in time.
    char readByte(std::chrono::milliseconds timeout);

    /// Drops unread input until none has come for `quietTime`.
    void discardInput(std::chrono::milliseconds quietTime = {});

    virtual bool isOpen() = 0;

    /// Closes the stream and drops unread input.
    virtual void close() noexcept = 0;

protected:
    ByteStream() = default;

    /// Returns the first bytes that arrive, or none after `timeout`. Raises `StreamError` when none can come.
    virtual std::string receive(std::chrono::milliseconds timeout) = 0;

private:
    void gather(std::size_t count, std::chrono::milliseconds timeout);

    std::string input_;
};

}  // namespace nolta::platform
