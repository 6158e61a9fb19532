/*
 * Builds the menu that the tray icon and the main window's menu button share. The constructor
 * creates the items without captions and identifies them by object name; translateCaptions fills
 * in the words, at first and after each change of language. Other code finds an item by the same
 * name, so a name has to agree wherever it is used.
 */
#include "ui/main_window/tray_menu.h"

#include "ui/common/text.h"
#include "ui/common/widgets.h"

namespace nolta::qm3100::ui {

TrayMenu::TrayMenu(QWidget* window) : QMenu(window)
{
    setObjectName("popupMenuTray");
    addItem(this, "Servisnapodpora1", 'S');
    addItem(this, "Info1", 'I');
    addItem(this, "PripojenidUR21001", 'T');
    addItem(this, "printerStatus");
    addItem(this, "SClient1");
    QMenu* programs = addSubmenu("menuItemExternPrg");
    // These names come from a shared list, and each needs a caption in translateCaptions, or its
    // item stays blank.
    for (const char* name : kExternalPrograms)
        addItem(programs, name);
    addSeparator();
    addEkasaMenu();
    addSeparator();
    addReportsMenu();
    addCashMenu();
    addItem(this, "Kopiaposledndoklad1", 'C');
    addItem(this, "Otvoreniezsuvky1", 'Z');
    addSeparator();
    addItem(this, "UkonciRK3100");
    addSeparator();
    addItem(this, "Konfiguracia1", 'K');
    // Ending is not offered while the first load is under way; the main window enables the item
    // when the load is over, whether or not it succeeded.
    item("UkonciRK3100")->setEnabled(false);
}

void TrayMenu::addEkasaMenu()
{
    QMenu* menu = addSubmenu("EKasa1");
    addItem(menu, "Poloha1");
    addItem(menu, "Overeniedokladu1");
    addItem(menu, "Odoslaniespravy1", 'O');
    addItem(menu, "CHDUInfo1", 'U');
    addItem(menu, "mitemPrintOff");
}

void TrayMenu::addReportsMenu()
{
    QMenu* menu = addSubmenu("Summaries5k");
    addItem(menu, "DSummary");
    addItem(menu, "MSummary");
    addItem(menu, "XSummary", 'X');
    addItem(menu, "Prehlady1", 'L');
}

void TrayMenu::addCashMenu()
{
    QMenu* menu = addSubmenu("Hotovostnopercie1");
    addItem(menu, "Vklad1", 'V');
    addItem(menu, "Vyber1", 'Y');
    addItem(menu, "uhradafaktury1", 'F');
    addItem(menu, "Stornofaktry1");
    addItem(menu, "Mincovka1");
}

void TrayMenu::addItem(QMenu* menu, const char* name, char shortcutLetter)
{
    // The action belongs to this menu even if a submenu shows it, which keeps all of them under
    // one parent.
    auto* action = named<QAction>(name, this);
    menu->addAction(action);
    if (shortcutLetter != 0) {
        // The letter 'S', for example, gives Ctrl+Alt+S. Letters must differ across the submenus
        // too, since Qt triggers neither of two actions that share a shortcut in one window.
        action->setShortcut(QKeySequence(QString("Ctrl+Alt+") + shortcutLetter));
        // Adding the action to the window as well lets the shortcut work there while the menu is
        // closed.
        parentWidget()->addAction(action);
    }
}

QMenu* TrayMenu::addSubmenu(const char* name)
{
    QMenu* menu = addMenu(QString());
    // The name goes to the action that stands for the submenu, not to the QMenu, because the
    // caption is set on that action and it is looked up like any other item.
    menu->menuAction()->setObjectName(name);
    return menu;
}

void TrayMenu::enableTopLevel(bool enabled)
{
    // Disabling a submenu's entry closes the way to its items, whose own enabled flags stay as
    // they were. Enabling switches on every entry at this level, including one that was disabled
    // separately before.
    for (QAction* action : actions())
        action->setEnabled(enabled);
}

void TrayMenu::translateCaptions()
{
    // The names are those given in the constructor and its helpers. An entry for an item that was
    // never added would fail below, where the result of the lookup is used unchecked.
    const std::pair<const char*, QString> captions[] = {
        {"Servisnapodpora1", translated("traySupport", "Support")},
        {"Info1", translated("trayInfo", "Info")},
        {"PripojenidUR21001", translated("trayConnect", "Connect Printer")},
        {"printerStatus", translated("trayPrinterStatus", "Stav tlačiarne")},
        {"SClient1", "TSClient"},
        {"menuItemExternPrg", translated("externPrg", "Extern PRG")},
        {"PRG11", translated("externPrg0", "PRG0")},
        {"PRG21", translated("externPrg1", "PRG1")},
        {"PRG31", translated("externPrg2", "PRG2")},
        {"EKasa1", "E-Kasa"},
        {"Poloha1", translated("trayLoc", "Location")},
        {"Overeniedokladu1", translated("trayVerify", "Verify Receipt")},
        {"Odoslaniespravy1", translated("traySend", "Send Offline Receipts")},
        {"CHDUInfo1", translated("trayshowCHDUInfo", "Show CHDU Info")},
        {"mitemPrintOff", translated("trayPrint", "Print Offline Receipts")},
        {"Summaries5k", translated("traySummaries", "Prehľad predaja")},
        {"DSummary", translated("trayDaily", "Denná")},
        {"MSummary", translated("trayMonthly", "Mesačná")},
        {"XSummary", translated("trayXU", "trayXU")},
        {"Prehlady1", translated("traySalesOverview", "traySalesOverview")},
        {"Hotovostnopercie1", translated("trayCashOps", "Cash Operations")},
        {"Vklad1", translated("trayDepo", "Deposit")},
        {"Vyber1", translated("trayWithdraw", "Withdraw")},
        {"uhradafaktury1", translated("trayInvoice", "Invoice Payment")},
        {"Stornofaktry1", translated("trayInvoiceStorno", "Invoice Storno")},
        {"Mincovka1", translated("trayMincovka", "Mincovka")},
        {"Kopiaposledndoklad1", translated("trayLastCopy", "Copy Last Receipt")},
        {"Otvoreniezsuvky1", translated("trayDrawer", "Open Drawer")},
        {"UkonciRK3100", translated("mainClose", "Ukonči aplikáciu RK3100")},
        {"Konfiguracia1", translated("trayConfig", "Configuration")},
    };
    for (const auto& [name, caption] : captions)
        item(name)->setText(caption);
}

}  // namespace nolta::qm3100::ui
