/*
 * Builds the XML texts that stand in for a stored request and for the server's answer to it. The
 * two can be used singly or joined, request first, as a registered document is stored. The OKP
 * goes into the request and the UID into the confirmation, so a test can tell from which message a
 * record took its data.
 */
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

// The least of the eKasa messages that the fiscal device looks at.

namespace nolta::test {

inline constexpr char kOkp[] = "C44B3977-0E415CC6-EE663AA1-776C973A-A143B660";
inline constexpr char kUid[] = "O-7DBC0E415CC6EE663AA1776C973A0042";

/// Receipt 42 of 13 March 2025: 12.30 at the basic rate and 3.00 without VAT.
inline std::string receiptRequest()
{
    // fmt reads this text as a format string, so a literal brace would have to be doubled. Amount
    // must remain the sum of the items, 12.30 + 3.00 = 15.30.
    return fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<soap-env:Envelope xmlns:soap-env="http://www.w3.org/2003/05/soap-envelope"><soap-env:Header/>
<soap-env:Body Id="id-TheBodyId"><ekasa:RegisterReceiptRequest xmlns:ekasa="http://financnasprava.sk/ekasa/schema/v2">
<ekasa:Header SendingCount="1"/>
<ekasa:ReceiptData Amount="15.30" CreateDate="2025-03-13T17:05:00+01:00" ReceiptNumber="42" ReceiptType="PD">
<ekasa:Items>
<ekasa:Item ItemType="K" Name="Chlieb" Price="12.30" Quantity="1" VatRate="23.00"/>
<ekasa:Item ItemType="K" Name="Znamka" Price="3.00" Quantity="1" VatRate="0.00"/>
</ekasa:Items></ekasa:ReceiptData>
<ekasa:ValidationCode><ekasa:PKP>pkp</ekasa:PKP><ekasa:OKP>{}</ekasa:OKP></ekasa:ValidationCode>
</ekasa:RegisterReceiptRequest></soap-env:Body></soap-env:Envelope>)",
                       kOkp);
}

/// The server's confirmation of a "Receipt" or a "Location".
inline std::string confirmation(std::string_view subject = "Receipt")
{
    // The subject names both elements: "Location" gives RegisterLocationResponse with LocationData
    // inside.
    return fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?>
<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope"><env:Header/><env:Body>
<ekasa:Register{0}Response xmlns:ekasa="http://financnasprava.sk/ekasa/schema/v2">
<ekasa:Header Uuid="u" RequestUuid="r" ProcessDate="2025-03-13T17:05:01+01:00"/>
<ekasa:{0}Data Id="{1}"></ekasa:{0}Data></ekasa:Register{0}Response></env:Body></env:Envelope>)",
                       subject, kUid);
}

}  // namespace nolta::test
