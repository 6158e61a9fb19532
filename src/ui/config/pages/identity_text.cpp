#include "ui/config/pages/identity_text.h"

#include "ekasa/client/auth.h"
#include "foundation/date_time.h"
#include "foundation/text.h"

// The lines are gathered in UTF-8, which is what the documents hold.

namespace nolta::qm3100::ui {
namespace {

std::string line(std::string_view label, std::string_view value = {})
{
    return std::string(label).append(value) + '\n';
}

std::string optionalLine(std::string_view label, std::string_view value)
{
    return value.empty() ? "" : line(label, value);
}

std::string addressLines(const EKasa::PhysicalAddress& address)
{
    return line("Krajina: ", address.country()) + line("Mesto: ", address.municipality()) +
           line("Ulica: ", address.streetName()) + optionalLine("Číslo budovy: ", address.buildingNumber()) +
           optionalLine("PSČ: ", address.postalCode()) + optionalLine("RegNum: ", address.propertyRegistrationNumber());
}

std::string nameLines(const OpenSSL::NameList& name)
{
    std::string text;
    for (const auto& [attribute, value] : name)
        text += line(attribute + ' ', value);
    return text;
}

std::string certificateLines(const EKasa::AuthData& data)
{
    const auto keyStore = data.keyStore();
    return line("Autentifikačné data:") + line("CertificateAlias: ", data.certificateAlias()) +
           line("Začiatok platnosti certifikátu: ", cp1250ToUtf8(dateTimeText(keyStore->notBefore()))) +
           line("Koniec platnosti certifikátu: ", cp1250ToUtf8(dateTimeText(keyStore->notAfter()))) +
           nameLines(keyStore->subject()) + nameLines(keyStore->issuer());
}

std::string identityLines(const EKasa::Identity& identity)
{
    const EKasa::OrganizationUnit& unit = identity.organizationUnit();
    return line("Identifikačné data:") + line("ICO: ", identity.ico()) + line("DIC: ", identity.dic()) +
           optionalLine("ICDPH: ", identity.icDph()) + line("Organization unit:") +
           line("CRC: ", unit.cashRegisterCode()) + line("Názov: ", unit.organizationUnitName()) +
           line("Typ tlačiarne: ", identity.isPortable() ? "Portable" : "Standard") +
           (identity.isPortable() ? "" : addressLines(unit.physicalAddress())) +
           line("Názov firmy: ", identity.corporateBodyFullName()) + addressLines(identity.physicalAddress());
}

}  // namespace

std::string identityText(const EKasa::Auth& auth)
{
    return utf8ToCp1250(line("Vstupné údaje sú platné") + certificateLines(EKasa::AuthData(auth)) + '\n' +
                        identityLines(*EKasa::identityFromDocuments(auth)));
}

}  // namespace nolta::qm3100::ui
