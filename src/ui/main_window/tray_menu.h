#pragma once

#include <QMenu>
#include <array>

namespace nolta::qm3100::ui {

/// The operator's commands, as the tray icon and the main window offer them. It only holds the items.
class TrayMenu final : public QMenu {
public:
    static constexpr std::array kExternalPrograms = {"PRG11", "PRG21", "PRG31"};

    /// The items' shortcuts work in that window.
    explicit TrayMenu(QWidget* window);

    /// An item or a submenu, by its component name.
    QAction* item(const char* name) const { return findChild<QAction*>(name); }

    void enableTopLevel(bool enabled);
    void translateCaptions();

private:
    void addItem(QMenu* menu, const char* name, char shortcutLetter = 0);
    QMenu* addSubmenu(const char* name);
    void addEkasaMenu();
    void addReportsMenu();
    void addCashMenu();
};

}  // namespace nolta::qm3100::ui
