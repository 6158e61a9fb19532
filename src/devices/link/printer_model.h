#pragma once

namespace nolta::qm3100::dal {

enum class PrinterModel {
    Unknown = 0,
    Px2100 = 1,  ///< Stands behind a CHDU3100; this program does the eKasa work.
    Px3100 = 2,  ///< Keeps a CHDU of its own and registers its receipts itself.
};

}  // namespace nolta::qm3100::dal
