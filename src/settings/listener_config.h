#pragma once

#include <map>
#include <string>

namespace nolta {

/// Where print jobs come from.
struct ListenerConfig {
    virtual ~ListenerConfig() = default;

    bool deas = false;  ///< The jobs are DEAS bill files.
};

/// The watched folder.
struct TimerListenerConfig : ListenerConfig {
    int fileDelay = 0;   ///< Milliseconds that a job file is given to be written whole.
    int interval = 0;    ///< Milliseconds between two looks into the folder.
    std::string prefix;  ///< If not empty, every file whose name begins so is a job.
};

/// The TCP job server.
struct TcpListenerConfig : ListenerConfig {
    /// The first flag given for an address stays.
    void addPeer(const std::string& address, bool allowed) { peers.emplace(address, allowed); }

    std::string host = "127.0.0.1";
    int port = 12000;
    int disconnectTime = 300;           ///< Seconds after which an idle client is dropped.
    int readTimeout = 0;                ///< Milliseconds.
    bool filtering = false;             ///< Only allowed peers are served.
    std::map<std::string, bool> peers;  ///< Address to whether it is allowed.
};

}  // namespace nolta
