#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace nolta::platform {

/// Two numbers; on the wire eight bytes, each number with its lowest byte first.
struct Message {
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;

    bool operator==(const Message&) const = default;
};

/// Stands for one peer of a channel. No handle is used twice.
using WindowHandle = int;
inline constexpr WindowHandle kNoWindow = 0;

/// A named door for short messages from the other programs of the same user: a Unix socket in a folder of their own.
class MessageChannel {
public:
    /// Runs on the channel's thread, and must not throw.
    using Handler = std::function<void(WindowHandle sender, Message message)>;

    /// Throws `std::system_error`, with `std::errc::address_in_use` while a running program holds the name.
    MessageChannel(std::string_view name, Handler handler);
    ~MessageChannel();

    /// Any thread may call it. It never waits, and a message to a peer that is gone or not reading is lost.
    void post(WindowHandle window, Message message);

    /// "<name>.sock", where a character other than a letter, digit, '-' or '_' is "%XX", in the folder "rk3100" of
    /// the user's runtime folder: `XDG_RUNTIME_DIR`, else "/run/user/<user id>". Where neither is there, the folder
    /// is "/tmp/rk3100-<user id>".
    static std::filesystem::path socketPath(std::string_view name);

private:
    class Server;
    std::unique_ptr<Server> server_;
};

/// Hands one message to the channel of that name. False when nobody holds it.
bool sendMessage(std::string_view channelName, Message message);

}  // namespace nolta::platform
