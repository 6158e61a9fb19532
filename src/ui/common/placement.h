#pragma once

class QWidget;

namespace nolta::qm3100::ui {

// Both keep a top-level window wholly inside the available area of its screen, title bar and frame included: a
// window too large is made smaller, though never smaller than its content needs, and otherwise keeps its title bar in
// view. Call one before the window is shown, once it has its size: the window system makes the window where it then
// stands, and one that moves or grows while the window manager frames it may be left elsewhere than where it believes
// it is. Only the window manager knows the frame, and it may put a window elsewhere than where it asked to be, so
// that the window is placed again whenever it is found beyond the area as it comes on view, and a centred one once
// more when it comes on view away from the middle. Once it has been active,
// where the operator moves it is left alone, as is a size or place that the program gives it while shown. Main thread.

/// Puts the window, frame included, in the middle of the area.
void centreOnScreen(QWidget& window);

/// Leaves the window where it stands when it fits there, and otherwise moves it in only as far as needed.
void placeWithinScreen(QWidget& window);

/// The height that the window's content may take on its screen, frame excluded.
int roomOnScreen(const QWidget& window);

}  // namespace nolta::qm3100::ui
