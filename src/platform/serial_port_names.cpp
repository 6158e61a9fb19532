#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>

#include <fmt/format.h>
#include <strings.h>

#include "platform/serial_port.h"

namespace nolta::platform {

namespace {

namespace fs = std::filesystem;

/// The number after `prefix`, in any letter case, when `name` consists of just these two.
std::optional<unsigned> numberAfter(std::string_view prefix, std::string_view name)
{
    if (name.size() <= prefix.size() || ::strncasecmp(name.data(), prefix.data(), prefix.size()) != 0)
        return std::nullopt;
    unsigned number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
    return error == std::errc{} && stop == end ? std::optional(number) : std::nullopt;
}

/// Virtual terminals have no device, and the kernel lists spare built-in ports with the UART type 0.
bool hasHardware(const fs::path& terminal)
{
    std::error_code ignored;
    std::string uartType;
    std::ifstream(terminal / "type") >> uartType;
    return fs::exists(terminal / "device", ignored) && uartType != "0";
}

}  // namespace

std::string serialDevicePath(std::string_view name)
{
    if (name.starts_with('/'))
        return std::string(name);
    const unsigned number = numberAfter("COM", name).value_or(0);
    return number == 0 ? "" : fmt::format("/dev/ttyS{}", number - 1);
}

std::vector<std::string> listSerialPorts()
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const fs::directory_entry& terminal : fs::directory_iterator("/sys/class/tty", ignored)) {
        if (!hasHardware(terminal.path()))
            continue;
        const std::string name = terminal.path().filename();
        const auto index = numberAfter("ttyS", name);
        names.push_back(index ? fmt::format("COM{}", *index + 1) : "/dev/" + name);
    }
    // Shorter names first, so that COM2 comes before COM10.
    std::ranges::sort(names, {}, [](const std::string& name) { return std::pair(name.size(), name); });
    return names;
}

}  // namespace nolta::platform
