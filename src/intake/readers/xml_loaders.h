#pragma once

#include <memory>
#include <string_view>

#include <pugixml.hpp>

#include "intake/readers/attributes_loader.h"

namespace nolta::EKasa {

class Location;

/// Reads a stored receipt request, a whole envelope or its bare `ReceiptData` element, back into receipt data.
class XmlAttributesLoader : public AttributesLoader {
public:
    /// Raises `XmlParserException` for malformed XML and `XmlNodeException` when it holds no `ReceiptData`.
    explicit XmlAttributesLoader(std::string_view xml);

    /// Raises the receipt model's errors for values that it refuses.
    std::unique_ptr<ReceiptData> load() override;
    JobStream& jobStream() override;

private:
    pugi::xml_document document_;
    pugi::xml_node receiptData_;
};

/// Reads a stored location request, a whole envelope or its bare `LocationData` element, back into a location.
class XmlLocationLoader {
public:
    /// Raises `XmlParserException` for malformed XML and `XmlNodeException` when it holds no `LocationData`.
    explicit XmlLocationLoader(std::string_view xml);

    /// An `Address`, a `Gps` or an `Other`, never null: raises `XmlNodeException` when the request holds none.
    std::unique_ptr<Location> location() const;

private:
    pugi::xml_document document_;
    pugi::xml_node locationData_;
};

}  // namespace nolta::EKasa
