#pragma once

#include <QWidget>
#include <array>

#include "devices/fiscal/full_info.h"
#include "settings/configuration.h"
#include "ui/main_window/panel_texts.h"

class QGroupBox;
class QLabel;

namespace nolta::qm3100::ui {

/// The figures of the last document, and how the printer and the POS are connected.
class FiguresPanel final : public QWidget {
public:
    FiguresPanel();

    void showDocument(const be::FullInfo& info);
    void showConnections(const Configuration& config);
    void translateCaptions();

private:
    struct VatRow {
        QLabel* caption;
        QLabel* amount;
        QLabel* tax;
    };

    QGroupBox* makeDocumentGroup();
    QGroupBox* makeAmountsGroup();
    void setText(const char* name, const QString& text);

    std::array<VatRow, PanelLevels::kTaxedRows> rows_{};
};

}  // namespace nolta::qm3100::ui
