/*
 * Feeds request XML written in the tests to the two loaders and checks the model objects they
 * build. Receipts come back through load() as data with items, locations through location() as a
 * base object that the tests cast to the expected form. A shared helper wraps content in a SOAP
 * envelope, while other cases pass bare nodes without prefixes. The last test expects coded
 * failures where XML is broken, a node is absent or its data is incomplete.
 */
#include "intake/readers/xml_loaders.h"

#include <gtest/gtest.h>

#include "ekasa/model/location.h"
#include "ekasa/model/receipt_data.h"
#include "support/recorders.h"
#include "support/sandbox.h"

namespace nolta::EKasa {
namespace {

// The two headers carry different counts on purpose: a loader that took SendingCount from the SOAP
// header would give 9, where the tests expect 3 from the one inside the body.
std::string inEnvelope(const std::string& content)
{
    return R"(<s:Envelope><s:Header SendingCount="9"/><s:Body><ekasa:Header SendingCount="3"/>)" + content +
           "</s:Body></s:Envelope>";
}

TEST(XmlAttributesLoader, ReadsAStoredRequestBack)
{
    const test::Sandbox sandbox;
    // The loader is handed no rates, so this table has to be set before load(). VatRate 19.00
    // stands at index 1, which is the rate code expected of the returned item.
    sandbox.config().vatRates = {23, 19, 0, 5, 20, 10, 0};
    const std::string okp = "C44B3977-0E415CC6-EE663AA1-776C973A-A143B660";
    const auto data = XmlAttributesLoader(inEnvelope(R"(
        <ekasa:ReceiptData ReceiptType="PD" ReceiptNumber="17" ParagonNumber="4" Amount="9.00" TaxBaseBasic="8.13"
                BasicVatAmount="1.87" IssueDate="2025-03-13T08:00:00+01:00" CreateDate="2025-03-14T09:26:53+01:00">
            <ekasa:Items>
                <ekasa:Item Name="Čaj" ItemType="K" Quantity="2.0000" Price="10.00" VatRate="23.00"
                    ReferenceReceiptId=""/>
                <ekasa:Item Name="Syr" ItemType="V" Quantity="1.0000" Price="-1.00" VatRate="19.00"
                    ReferenceReceiptId="O-1"/>
            </ekasa:Items>
        </ekasa:ReceiptData><ekasa:OKP>)" + okp + "</ekasa:OKP>"))
                          .load();

    EXPECT_EQ(std::tuple(data->receiptType(), data->receiptNumber(), data->paragonNumber(), data->amount(false)),
              std::tuple(ReceiptType::ParagonReceipt, 17U, 4U, 9.0));
    EXPECT_EQ(std::tuple(data->issueDate(), data->createDate()),
              std::tuple("2025-03-13T08:00:00+01:00", "2025-03-14T09:26:53+01:00"));
    // The stored amounts cover the first item alone: 8.13 + 1.87 = 10.00, while the receipt's 9.00
    // also includes the return of -1.00.
    EXPECT_EQ(std::tuple(data->storedVatAmounts().base[0], data->storedVatAmounts().vat[0]), std::tuple(8.13, 1.87));
    EXPECT_EQ(std::tuple(data->okp(), data->sendingCount()), std::tuple(okp, 3));
    // Stops the test here on a wrong count, since the lines below index both items.
    ASSERT_EQ(data->items().size(), 2U);
    EXPECT_EQ(data->items()[0].name(), "Čaj");
    const ReceiptItem& returned = data->items()[1];
    EXPECT_TRUE(returned.isComplete());
    EXPECT_EQ(std::tuple(returned.type(), returned.price(), static_cast<int>(returned.vatRateCode()),
                         returned.referenceReceiptId()),
              std::tuple(ItemType::Returned, -1.0, 1, "O-1"));
}

TEST(XmlLocationLoader, ReadsEachFormOfLocation)
{
    // With both forms present, the address is expected to win over the GPS position.
    const auto postal = XmlLocationLoader(inEnvelope(R"(<ekasa:LocationData><ekasa:Gps AxisX="1" AxisY="2"/>
        <ekasa:PhysicalAddress Municipality="Nitra" StreetName="Dlhá" PropertyRegistrationNumber="12/A"/>
        </ekasa:LocationData>)"))
                            .location();
    EXPECT_TRUE(postal->isComplete());
    EXPECT_EQ(postal->sendingCount(), 3);
    EXPECT_EQ(dynamic_cast<const Address&>(*postal).propertyRegistrationNumber(), "12/A");

    // Neither envelope nor prefix is needed. The absent AxisY reads as -1, and without a header
    // the sending count is 1.
    const auto half = XmlLocationLoader(R"(<LocationData><Gps AxisX="17.5"/></LocationData>)").location();
    const auto& gps = dynamic_cast<const Gps&>(*half);
    EXPECT_EQ(std::tuple(gps.axisX(), gps.axisY(), gps.sendingCount()), std::tuple(17.5, -1.0, 1));

    // A lone blank counts as text: it is neither trimmed nor taken for a missing location.
    for (const std::string text : {"Trh", " "}) {
        const auto other = XmlLocationLoader("<LocationData><Other>" + text + "</Other></LocationData>").location();
        EXPECT_EQ(dynamic_cast<const Other&>(*other).text(), text);
    }
}

TEST(XmlLoaders, RefuseWhatIsNoWholeRequest)
{
    const auto receipt = [](const char* xml) { return test::failureOf([&] { XmlAttributesLoader(xml).load(); }); };
    const auto location = [](const char* xml) { return test::failureOf([&] { XmlLocationLoader(xml).location(); }); };

    EXPECT_EQ(receipt("<ReceiptData>").code, -1118);
    EXPECT_EQ(receipt("<LocationData/>"), (test::Coded{-1122, "Xml node not found: ReceiptData"}));
    // A child of Items is read as an item whatever its element is called, so this one fails for
    // its missing name instead of being skipped.
    EXPECT_EQ(receipt("<ReceiptData><Items><Any/></Items></ReceiptData>"),
              (test::Coded{-507, "Item name is not valid"}));
    EXPECT_EQ(location("<ReceiptData/>"), (test::Coded{-1122, "Xml node not found: LocationData"}));
    EXPECT_EQ(location("<LocationData/>").code, -1122);
    // Unlike half a GPS position, which loads, an address with only its municipality is refused.
    EXPECT_EQ(location(R"(<LocationData><PhysicalAddress Municipality="Nitra"/></LocationData>)").code, -507);
}

}  // namespace
}  // namespace nolta::EKasa
