#pragma once

#include <string>
#include <vector>

namespace nolta::qm3100::dal {

// The records hold the fields that reach the job, each as it stands in the file, padding included.

struct DeasHeader {
    std::string documentSeries;
    std::string documentNumber;
    std::string documentType;
};

struct DeasItem {
    std::string name;
    std::string vatRate;
    std::string quantity;
    std::string unitPrice;
    std::string amount;
    std::string discount;
    std::string singleUnitMark;  ///< Any number but 0 makes the line one unit at its amount.
};

struct DeasShortRecord {
    std::string amount;  ///< The total of a bill without items.
};

struct DeasBill {
    DeasHeader header;
    std::vector<DeasItem> items;
    DeasShortRecord shortRecord;
};

}  // namespace nolta::qm3100::dal
