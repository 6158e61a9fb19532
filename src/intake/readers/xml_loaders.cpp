/*
 * Parses a stored request with pugixml and rebuilds the model objects from its attributes. A
 * loader's constructor fills its own document and finds the element it works on; load() and
 * location() then walk down from that node and build a new object at each call. The nodes and
 * string views are handles into that document, so they must not outlive the loader.
 */
#include "intake/readers/xml_loaders.h"

#include <stdexcept>
#include <string>

#include "ekasa/client/xml.h"
#include "ekasa/model/location.h"
#include "ekasa/model/receipt_data.h"
#include "foundation/constants.h"
#include "foundation/errors.h"

namespace nolta::EKasa {
namespace {

// The caller owns the document because the returned node points into it. The loaders call this
// from their initializer lists, so document_ must be declared before the node member to be
// constructed by the time it is filled.
pugi::xml_node parseAndFind(pugi::xml_document& document, std::string_view xml, const std::string& name)
{
    // Blank text is kept only where it is an element's sole child: an Other element holding one
    // space reads back as that space, while indentation between elements is still dropped.
    constexpr unsigned kKeepBlankTexts = pugi::parse_default | pugi::parse_ws_pcdata_single;
    if (const pugi::xml_parse_result result = loadXml(document, xml, kKeepBlankTexts); !result)
        throw XmlParserException(result.description());
    const pugi::xml_node element = findElement(name, document.document_element());
    if (!element)
        throw XmlNodeException(name);
    return element;
}

// pugixml gives an empty string for a missing attribute, so missing and empty look the same to the
// callers.
std::string_view attributeValue(pugi::xml_node element, const char* name)
{
    return element.attribute(name).value();
}

pugi::xml_attribute sendingCount(const pugi::xml_document& document)
{
    return findElement(kEkasaHeader, document.document_element()).attribute("SendingCount");
}

void readAttributes(pugi::xml_node element, ReceiptData& data)
{
    data.readReceiptType(element.attribute("ReceiptType"))
        .readReceiptNumber(element.attribute("ReceiptNumber"))
        .readParagonNumber(element.attribute("ParagonNumber"))
        .readCustomerId(element.attribute("CustomerId"))
        .readCustomerIdType(element.attribute("CustomerIdType"))
        .readInvoiceNumber(element.attribute("InvoiceNumber"))
        .readBasicVatAmount(element.attribute("BasicVatAmount"))
        .readReducedVatAmount(element.attribute("ReducedVatAmount"))
        .readTaxBaseBasic(element.attribute("TaxBaseBasic"))
        .readTaxBaseReduced(element.attribute("TaxBaseReduced"))
        .readTaxFreeAmount(element.attribute("TaxFreeAmount"))
        .readAmount(element.attribute("Amount"))
        .readIssueDate(element.attribute("IssueDate"))
        .readCreateDate(element.attribute("CreateDate"))
        .readTaxBase3(element.attribute("TaxBase3"))
        .readVatAmount3(element.attribute("VatAmount3"))
        .readTaxBase1O(element.attribute("TaxBase1O"))
        .readVatAmount1O(element.attribute("VatAmount1O"))
        .readTaxBase2O(element.attribute("TaxBase2O"))
        .readVatAmount2O(element.attribute("VatAmount2O"))
        .readTaxBase3O(element.attribute("TaxBase3O"))
        .readVatAmount3O(element.attribute("VatAmount3O"));
}

ReceiptItem readItem(pugi::xml_node element)
{
    ReceiptItem item;
    // The type comes after the price and the voucher number, because its check looks at both.
    item.readQuantity(element.attribute("Quantity"))
        .readPrice(element.attribute("Price"))
        .setName(attributeValue(element, "Name"))
        .readVatRate(element.attribute("VatRate"))
        .readVoucherNumber(element.attribute("VoucherNumber"))
        .readItemType(element.attribute("ItemType"))
        .readSellerId(element.attribute("SellerId"))
        .readSellerIdType(element.attribute("SellerIdType"))
        .readSpecialRegulation(element.attribute("SpecialRegulation"));
    if (const std::string_view id = attributeValue(element, "ReferenceReceiptId"); !id.empty())
        item.setReferenceReceiptId(id);
    return item.validate();
}

// Municipality and street are set even when empty; the other three stay unset unless the request
// gives them a value.
std::unique_ptr<Location> readAddress(pugi::xml_node element)
{
    auto address = std::make_unique<Address>();
    address->setMunicipality(attributeValue(element, "Municipality"));
    address->setStreetName(attributeValue(element, "StreetName"));
    if (const std::string_view number = attributeValue(element, "BuildingNumber"); !number.empty())
        address->setBuildingNumber(number);
    if (const std::string_view code = attributeValue(element, "PostalCode"); !code.empty())
        address->setPostalCode(code);
    if (const std::string_view number = attributeValue(element, "PropertyRegistrationNumber"); !number.empty())
        address->setPropertyRegistrationNumber(number);
    return address;
}

std::unique_ptr<Location> readLocation(pugi::xml_node locationData)
{
    if (const pugi::xml_node address = findElement("PhysicalAddress", locationData))
        return readAddress(address);
    if (const pugi::xml_node gps = findElement("Gps", locationData)) {
        // An axis without its attribute becomes kMissing on its own, so the other one is still
        // kept.
        return std::make_unique<Gps>(gps.attribute("AxisX").as_double(Gps::kMissing),
                                     gps.attribute("AxisY").as_double(Gps::kMissing));
    }
    if (const pugi::xml_node other = findElement("Other", locationData))
        return std::make_unique<Other>(other.text().get());
    throw XmlNodeException("PhysicalAddress, Gps, Other");
}

}  // namespace

XmlAttributesLoader::XmlAttributesLoader(std::string_view xml)
    : receiptData_(parseAndFind(document_, xml, "ReceiptData"))
{}

std::unique_ptr<ReceiptData> XmlAttributesLoader::load()
{
    auto data = std::make_unique<ReceiptData>();
    readAttributes(receiptData_, *data);
    // A receipt without Items gives a null node, whose children are an empty range, so the loop
    // does not run.
    for (const pugi::xml_node item : findElement("Items", receiptData_).children()) {
        // An Items element with nothing but a blank in it has that blank as a text child, since
        // the parsing keeps it; without this check it would be read as an item.
        if (item.type() == pugi::node_element)
            data->addItem(readItem(item));
    }
    // Sought from the document element because the OKP need not lie inside ReceiptData. Where
    // there is none, the text is an empty string, not null.
    data->setOkp(findElement("OKP", document_.document_element()).text().get());
    data->readSendingCount(sendingCount(document_));
    return data;
}

JobStream& XmlAttributesLoader::jobStream()
{
    throw std::runtime_error("operation not supported");
}

XmlLocationLoader::XmlLocationLoader(std::string_view xml) : locationData_(parseAndFind(document_, xml, "LocationData"))
{}

std::unique_ptr<Location> XmlLocationLoader::location() const
{
    std::unique_ptr<Location> result = readLocation(locationData_);
    // A bare LocationData has no header, so its count becomes 1; a header with SendingCount 3
    // gives 3.
    result->sendingCount() = sendingCount(document_).as_int(1);
    return result;
}

}  // namespace nolta::EKasa
