#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "devices/fiscal/fiscal_3100.h"
#include "devices/fiscal/px3100_info.h"
#include "devices/link/printer.h"
#include "foundation/escape_codes.h"
#include "platform/clock.h"
#include "settings/configuration.h"

namespace nolta::qm3100::dal {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kShortestInfoAnswer = 20;
constexpr int kInfoAttempts = 2;
constexpr auto kPauseAfterFailure = 500ms;

/// Gives a printer another read time-out for as long as it lives.
class ScopedReadTimeout {
public:
    ScopedReadTimeout(IPrinter& printer, std::chrono::milliseconds timeout)
        : printer_(printer), previous_(printer.readTimeout())
    {
        printer_.setReadTimeout(timeout);
    }
    ~ScopedReadTimeout() { printer_.setReadTimeout(previous_); }
    ScopedReadTimeout(const ScopedReadTimeout&) = delete;
    ScopedReadTimeout& operator=(const ScopedReadTimeout&) = delete;

private:
    IPrinter& printer_;
    std::chrono::milliseconds previous_;
};

/// Skips what is too short to be the answer, such as a stray ETX.
std::string readLongBlock(IPrinter& printer)
{
    std::string block;
    while (block.size() < kShortestInfoAnswer)
        block = printer.readUntil(kEtx, 1);
    return block;
}

/// The query goes out only once: a printer that is still registering its document answers late rather than never.
std::optional<std::string> queryInfoLines(IPrinter& printer)
{
    printer.write(kEscI + kEsce);
    for (int attempt = 1; attempt <= kInfoAttempts; ++attempt) {
        try {
            std::string answer = readLongBlock(printer);
            if (std::cmp_greater_equal(std::ranges::count(answer, '\n'), kInfoLineCount))
                return answer;
        } catch (const std::exception&) {
            if (attempt < kInfoAttempts)
                platform::sleepFor(kPauseAfterFailure);
        }
    }
    return std::nullopt;
}

void addDeviceJson(IPrinter& printer, be::FullInfo& record)
{
    try {
        printer.write(kEscBang + 'I' + kEsce);
        record.jsonText = printer.readResponse(false).data;
        applyDeviceJson(record.jsonText, record);
    } catch (const std::exception&) {
        // The JSON only adds detail: without it the record stands as it is.
    }
}

}  // namespace

PrinterInfo Fiscal3100::printerInfo(bool force)
{
    const Configuration& config = configurationLocator();
    PrinterInfo info{.record = be::defaultFullInfo(), .ok = true, .text = {}};
    info.record.vatRate = readVatRates();

    const ScopedReadTimeout patience(printer(), std::chrono::milliseconds(printer().config().infoTimeout));
    if (force || config.getInfo) {
        const std::optional<std::string> answer = queryInfoLines(printer());
        if (!answer)
            return {.record = info.record, .ok = false, .text = {}};
        info = readInfoLines(*answer, info.record);
    }
    if (config.getInfoJson)
        addDeviceJson(printer(), info.record);
    info.record.model = model();
    return info;
}

}  // namespace nolta::qm3100::dal
