#include "output/pdf/headless_graphics.h"

#include <QGuiApplication>
#include <array>
#include <clocale>
#include <string>

namespace nolta::qm3100::dal {

/// Qt keeps pointers to its command line.
struct HeadlessGraphics::Application {
    std::array<std::string, 3> arguments = {"rk3100", "-platform", "offscreen"};
    std::array<char*, 4> argv = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
    int argc = static_cast<int>(arguments.size());
    QGuiApplication qt{argc, argv.data()};
};

HeadlessGraphics::HeadlessGraphics()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    application_ = std::make_unique<Application>();
    // Qt has adopted the user's locale, under which amounts would be written with a comma.
    std::setlocale(LC_NUMERIC, "C");
}

HeadlessGraphics::~HeadlessGraphics() = default;

}  // namespace nolta::qm3100::dal
