#pragma once

#include "ekasa/client/client.h"

namespace nolta::EKasa {

enum class DocumentDates {
    /// The document stays as it is, as it must once its dates and codes are on paper.
    Keep,
    /// CreateDate becomes now, and so does IssueDate unless it is a paragon's; a receipt gets a new PKP and OKP.
    Renew,
};

/// Turns a request into its next sending: SendingCount goes up by one, Uuid and RequestDate are renewed, and the
/// given key store signs it. Throws XmlNodeException for a request without SendingCount. A missing identity or a
/// clock before eKasa began leave the request unchanged too.
void prepareResend(const Client& client, Envelope& request, const OpenSSL::Pkcs12& keyStore,
                   DocumentDates dates = DocumentDates::Keep);

}  // namespace nolta::EKasa
