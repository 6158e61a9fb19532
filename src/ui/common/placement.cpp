#include "ui/common/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace nolta::qm3100::ui {
namespace {

/// Whether the window system has told the window's frame. While the window manager is still framing it, the window
/// system may tell a frame that is smaller than the window itself, which no frame is.
bool hasFrame(const QWindow& window)
{
    const QMargins margins = window.frameMargins();
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
           margins.bottom() >= 0;
}

/// The window's own frame once it has had one, and before that the frame of another window, since the window
/// manager gives them all the same.
QMargins frameMargins(const QWidget& window)
{
    if (window.windowFlags() & Qt::FramelessWindowHint)
        return {};
    if (const QWindow* own = window.windowHandle(); own && hasFrame(*own))
        return own->frameMargins();
    for (const QWindow* other : QGuiApplication::topLevelWindows()) {
        if (!(other->flags() & Qt::FramelessWindowHint) && hasFrame(*other))
            return other->frameMargins();
    }
    return {};
}

/// Moves the range in until it lies within the bounds; when it is longer, its start stays at theirs.
int within(int start, int length, int boundStart, int boundLength)
{
    return std::max(boundStart, std::min(start, boundStart + boundLength - length));
}

enum class Placing { Centre, KeepWhereItIs };

bool fits(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return !screen || screen->availableGeometry().contains(window.geometry().marginsAdded(frameMargins(window)));
}

/// Where the window's content belongs.
QRect placed(const QWidget& window, Placing placing)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return window.geometry();
    const QRect area = screen->availableGeometry();
    const QMargins margins = frameMargins(window);
    QRect client = window.geometry();
    // Never smaller than its content needs: that would be cut short.
    client.setSize(client.size()
                       .boundedTo(area.marginsRemoved(margins).size())
                       .expandedTo(window.minimumSize())
                       .expandedTo(window.minimumSizeHint()));
    QRect frame = client.marginsAdded(margins);
    if (placing == Placing::Centre)
        frame.moveCenter(area.center());
    frame.moveTopLeft({within(frame.x(), frame.width(), area.x(), area.width()),
                       within(frame.y(), frame.height(), area.y(), area.height())});
    return frame.marginsRemoved(margins);
}

void place(QWidget& window, Placing placing)
{
    if (const QRect client = placed(window, placing); client != window.geometry())
        window.setGeometry(client);
    window.setAttribute(Qt::WA_Moved);  // A dialog would otherwise put itself in the middle again, guessing the frame.
}

/// Places the window again whenever the window system finds it beyond the area while it comes on view: the window
/// manager tells the frame only then, and may put the window elsewhere than where it asked to be. Once the window has
/// stood on the screen, or been active, the operator has had it, and a move is theirs: a form dragged partly past the
/// edge stays there.
class Replacement final : public QObject {
public:
    Replacement(QWidget& window, Placing placing) : QObject(&window), window_(window), placing_(placing)
    {
        setObjectName(kName);
        window.installEventFilter(this);
    }

    static constexpr const char* kName = "placementWithinScreen";

    void setPlacing(Placing placing) { placing_ = placing; }

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // The platform's window is made anew when some of the window's flags change.
            window_.windowHandle()->installEventFilter(this);
            framed_ = false;
            handedOver_ = false;
            isCentredAgain_ = false;
            break;
        case QEvent::Expose:
            if (!std::exchange(framed_, true))
                placeAgain();
            break;
        case QEvent::WindowActivate:
            // On a busy computer the focus may come before the window manager has told the frame, and the frame's
            // own move must still centre the window.
            handedOver_ = isFramed();
            break;
        case QEvent::Move:
            // A size or place that the program gives the window while it is shown is its own business.
            if (event->spontaneous() && !handedOver_)
                placeAgain();
            break;
        default:
            break;
        }
        return false;
    }

    /// Once the window has stood wholly on the screen with its frame, the operator has it, even before it has been
    /// active: a window manager that is slow to tell of the focus must not make a drag look like its own placement.
    void placeAgain()
    {
        if (!window_.isVisible())
            return;
        if (!fits(window_) || isOffCentre()) {
            isCentredAgain_ = placing_ == Placing::Centre;
            place(window_, placing_);
        } else if (framed_ && isFramed()) {
            handedOver_ = true;
        }
    }

    bool isFramed() const
    {
        const QWindow* own = window_.windowHandle();
        return own && hasFrame(*own);
    }

    /// A window to be centred is centred once more when the window manager has framed it away from the middle: it was
    /// centred with a frame guessed before any window had one, or took another size as it came on view. Only once, so
    /// that a window manager that keeps it elsewhere is not fought.
    bool isOffCentre() const
    {
        return placing_ == Placing::Centre && !isCentredAgain_ && isFramed() &&
               placed(window_, placing_) != window_.geometry();
    }

    QWidget& window_;
    Placing placing_;
    bool framed_ = false;
    bool handedOver_ = false;  ///< To the operator.
    bool isCentredAgain_ = false;
};

void placeNow(QWidget& window, Placing placing)
{
    if (QLayout* layout = window.layout())
        layout->activate();
    place(window, placing);
    if (auto* replacement = window.findChild<Replacement*>(Replacement::kName, Qt::FindDirectChildrenOnly))
        replacement->setPlacing(placing);
    else
        new Replacement(window, placing);
}

}  // namespace

void centreOnScreen(QWidget& window)
{
    placeNow(window, Placing::Centre);
}

void placeWithinScreen(QWidget& window)
{
    placeNow(window, Placing::KeepWhereItIs);
}

int roomOnScreen(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    QMargins frame = frameMargins(window);
    if (frame.isNull() && !(window.windowFlags() & Qt::FramelessWindowHint)) {
        // No window on view has told its frame yet: a title bar as the style draws one, and a thin border.
        const int border = 2;
        frame = {border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) + border, border,
                 border};
    }
    return screen->availableGeometry().marginsRemoved(frame).height();
}

}  // namespace nolta::qm3100::ui
