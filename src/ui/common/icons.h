#pragma once

#include <QIcon>
#include <QStyle>

namespace nolta::qm3100::ui {

/// The three pictures of the tray icon.
enum class TrayImage { Ready = 0, Attention = 1, Processing = 2 };

/// A receipt on a coloured tile. The icons are drawn, so they are sharp at any size.
QIcon programIcon();

/// The pictures differ in their sign as well as in their colour.
QIcon stateIcon(TrayImage image);

/// The sign of a message box; null for any other kind of picture.
QIcon messageIcon(QStyle::StandardPixmap kind);

}  // namespace nolta::qm3100::ui
