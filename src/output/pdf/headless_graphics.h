#pragma once

#include <memory>

namespace nolta::qm3100::dal {

/// The fonts that a PDF needs, for a program without windows. It needs no display and no event loop. Make one on the
/// main thread, and keep it until the last PDF is done. Where Qt already has its application object it does nothing.
class HeadlessGraphics {
public:
    HeadlessGraphics();
    ~HeadlessGraphics();

private:
    struct Application;
    std::unique_ptr<Application> application_;
};

}  // namespace nolta::qm3100::dal
