#pragma once

#include <mutex>

namespace nolta::qm3100::dal {

class IPrinter;

/// Gives a printer to one thread at a time, which may enter again and again.
class PrinterLock {
public:
    /// Waits until no other thread uses the printer.
    void enter();
    void leave();

    /// Whether the calling thread, which has entered, has done so only once.
    bool isOutermost() const { return depth_ == 1; }

private:
    std::recursive_mutex mutex_;
    int depth_ = 0;
};

/// Holds a printer for one piece of work. Guards nest. Where the settings ask for a connection per request
/// (`releaseSocket`), the outermost guard opens the link and closes it again.
class PrinterGuard {
public:
    /// Does nothing for a null printer. Raises -1235 when three attempts to connect have raised an error.
    explicit PrinterGuard(IPrinter* printer);
    ~PrinterGuard();

    PrinterGuard(const PrinterGuard&) = delete;
    PrinterGuard& operator=(const PrinterGuard&) = delete;

private:
    bool ownsConnection() const;

    IPrinter* printer_;
};

}  // namespace nolta::qm3100::dal
