#pragma once

#include <memory>
#include <string>

#include "ekasa/client/client.h"
#include "ekasa/model/fixtures.h"
#include "simulators/ekasa/test_identity.h"

namespace nolta::test {

/// The time at which the fake clock starts.
inline const std::string kNow = "2025-03-14T09:26:53+01:00";

/// The text without its first element of that name and all that it holds.
inline std::string without(std::string xml, const std::string& element)
{
    const std::string endTag = "</" + element + ">";
    const std::size_t start = xml.find("<" + element + ">");
    return xml.erase(start, xml.find(endTag, start) + endTag.size() - start);
}

/// A client that holds the identity of a VAT payer, and that payer's key store.
class EKasaClientTest : public EKasaModelTest {
protected:
    EKasaClientTest() { client.setIdentity(EKasa::loadIdentity(issued.identityXml)); }

    /// Receipt 42, for 12.30 unless other lines are given.
    static EKasa::ReceiptData sale(const std::vector<Line>& lines = {{"1NNN", 12.30}})
    {
        return receiptOf(lines).setCreateDate(kNow).setIssueDate(kNow);
    }

    std::unique_ptr<EKasa::Envelope> requestFor(const EKasa::ReceiptData& receipt) const
    {
        return client.buildReceiptRequest(receipt, keyStore);
    }

    sim::TestIdentity issued = sim::makeTestIdentity();
    OpenSSL::Pkcs12 keyStore{issued.keyStore, issued.password};
    EKasa::Client client;
};

}  // namespace nolta::test
