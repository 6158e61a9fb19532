/*
 * Turns the chunks that receive delivers into counted bytes: gather appends them to input_, and
 * the public methods serve from that buffer. A time-out leaves a partial count there for later
 * calls. Nothing locks input_, so threads must not share a stream without a lock of their own.
 */
#include "platform/byte_stream.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/code_page.h"

namespace nolta::platform {

namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

// A device that never stops talking must not hold its caller for ever.
constexpr auto kLongestDiscard = 10s;

}  // namespace

bool ByteStream::waitForInput(std::size_t count, std::chrono::milliseconds timeout)
{
    try {
        gather(count, timeout);
    } catch (const StreamError&) {
        // Bytes that came before the failure stay in input_, and take can still fetch them.
        return false;
    }
    return input_.size() >= count;
}

std::string ByteStream::take(std::size_t count)
{
    std::string bytes = input_.substr(0, count);
    input_.erase(0, count);
    return bytes;
}

char ByteStream::readByte(std::chrono::milliseconds timeout)
{
    gather(1, timeout);
    if (input_.empty())
        throw StreamError("Zariadenie neodpovedalo včas."_cp1250);
    return take(1).front();
}

void ByteStream::discardInput(std::chrono::milliseconds quietTime)
{
    const auto deadline = steady_clock::now() + kLongestDiscard;
    while (waitForInput(1, quietTime)) {
        input_.clear();
        if (steady_clock::now() >= deadline)
            return;
    }
}

void ByteStream::gather(std::size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = steady_clock::now() + timeout;
    while (input_.size() < count) {
        // Rounded up, since 0.4 ms cut to 0 would turn the last wait into a mere poll; a passed
        // deadline counts as 0, not as a negative wait.
        const auto timeLeft = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
        const std::string bytes = receive(realTimeFor(std::max(timeLeft, 0ms)));
        if (bytes.empty())
            return;
        input_ += bytes;
    }
}

}  // namespace nolta::platform
