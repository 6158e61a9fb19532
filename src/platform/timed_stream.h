#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include <asio/buffer.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>

#include "platform/byte_stream.h"
#include "platform/code_page.h"

namespace nolta::platform {

/// Raises the error, if there is one, as a `StreamError`.
inline void raiseOnError(const asio::error_code& error)
{
    if (error)
        throw StreamError(convertText(error.message(), CodePage::Utf8, CodePage::Cp1250));
}

/// An Asio socket or serial port with blocking operations that have time-outs. For this folder's sources only.
template <typename Stream>
class TimedStream {
public:
    Stream& stream() { return stream_; }

    /// Returns the first bytes that arrive, or none after `timeout`.
    std::string receive(std::chrono::milliseconds timeout)
    {
        std::array<char, 4096> buffer{};
        const auto [error, count] =
            await(timeout, [&](auto done) { stream_.async_read_some(asio::buffer(buffer), done); });
        if (error != asio::error::timed_out)
            raiseOnError(error);
        return {buffer.data(), count};
    }

    void send(std::string_view bytes, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!bytes.empty()) {
            const auto [error, count] = await(deadline - std::chrono::steady_clock::now(),
                                              [&](auto done) { stream_.async_write_some(asio::buffer(bytes), done); });
            raiseOnError(error);
            bytes.remove_prefix(count);
        }
    }

    struct Outcome {
        asio::error_code error;
        std::size_t count = 0;
    };

    /// Runs the single operation that `start` begins. One that has not ended in time gives the error `timed_out`.
    template <typename Start>
    Outcome await(std::chrono::steady_clock::duration timeout, Start start)
    {
        Outcome outcome;
        start([&outcome](const asio::error_code& error, std::size_t count = 0) { outcome = {error, count}; });
        context_.restart();
        context_.poll();  // What is ready already counts even when there is no time to wait.
        context_.run_for(timeout);
        if (!context_.stopped()) {
            asio::error_code ignored;
            stream_.cancel(ignored);
            context_.run();
        }
        if (outcome.error == asio::error::operation_aborted)
            outcome.error = asio::error::timed_out;
        return outcome;
    }

private:
    asio::io_context context_;
    Stream stream_{context_};
};

}  // namespace nolta::platform
