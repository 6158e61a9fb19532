#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace nolta {

/// As the tax authority and the POS are told.
inline constexpr std::string_view kProgramVersion = "2.5.3";

/// The document number of "no document".
inline constexpr char kZeroNumber[] = "00000000000";

/// After '^', these letters name an attribute of an item or a receipt.
inline constexpr std::string_view kSevenLetterSet = "QJDRVSM";

/// After ESC, these characters open an item record.
inline constexpr std::string_view kItemKindLetters = "123456789GH";

// How the two printer families identify themselves.
inline constexpr std::string_view kPrinterModelCode = "QM310010";
inline constexpr std::string_view kChduModelName = "CHDU3100";

/// Stands in a document's text where its eKasa block belongs.
inline constexpr std::string_view kCareMessageMarker = "-$?#@@eK?S?@@#?$--";

inline const std::string kCareMessage =
    "Záleží nám na bezchybnej funkčnosti\r\n"
    "Vašej registračnej pokladnice.\r\n"
    "ODPORÚČAME VYKONÁVANIE PRAVIDELNÝCH\r\n"
    "PROFILAKTICKÝCH PREHLIADOK eKASY.\r\n\n"
    "*** Vaša servisná organizácia ***\r\n\n"_cp1250;

/// Every address of the maker lies on this host.
inline const std::string kMakerHost = "nolta.example";
inline const std::string kWebInfoUrl = "https://" + kMakerHost + "/rk3100/info";

inline const std::string kSoapEnvPrefix = "soap-env:";
inline const std::string kSoapEnvelope = kSoapEnvPrefix + "Envelope";
inline const std::string kSoapHeader = kSoapEnvPrefix + "Header";
inline const std::string kSoapBody = kSoapEnvPrefix + "Body";

inline const std::string kEkasaPrefix = "ekasa:";
inline const std::string kEkasaHeader = kEkasaPrefix + "Header";
inline const std::string kEkasaLocationData = kEkasaPrefix + "LocationData";
inline const std::string kEkasaReceiptData = kEkasaPrefix + "ReceiptData";
inline const std::string kEkasaRegisterLocationRequest = kEkasaPrefix + "RegisterLocationRequest";
inline const std::string kEkasaRegisterReceiptRequest = kEkasaPrefix + "RegisterReceiptRequest";
inline const std::string kEkasaOkp = kEkasaPrefix + "OKP";
inline const std::string kEkasaPkp = kEkasaPrefix + "PKP";
inline const std::string kEkasaValidationCode = kEkasaPrefix + "ValidationCode";
inline const std::string kEkasaItems = kEkasaPrefix + "Items";
inline const std::string kEkasaLocation = kEkasaPrefix + "Location";
inline const std::string kEkasaGps = kEkasaPrefix + "Gps";
inline const std::string kEkasaItem = kEkasaPrefix + "Item";

/// What opens a cash drawer, by its kind.
inline const std::map<int, std::string_view> kDrawerSequences = {
    {0, "\x1B\x70\x30\x14\x96"},
    {1, "\x1B\x70\x31\x14\x96"},
    {2, "\x1B\x07\x14\x0A\x07"},
    {3, "\x1A"},
};

// By the negative-type index of an item.
inline constexpr std::array<std::string_view, 10> kNegativeTypeNames = {"",
                                                                        "Vratenie tovaru",
                                                                        "Zlava",
                                                                        "Odpocitana zaloha",
                                                                        "Vymenny poukaz",
                                                                        "Vratne obaly",
                                                                        "Zaokruhlenie",
                                                                        "Oprava predaja"};
inline constexpr std::array<std::string_view, 10> kNegativeTypeCodes = {"", "V", "Z", "OZ", "VP", "VO", "RND", "OP"};

/// By the configured printer type.
inline const std::map<int, std::string> kConnectionTypeNames = {
    {-1, "žiadny"_cp1250}, {0, "RS232"}, {1, "TCP/IP"}, {2, "Bluetooth"}, {3, "Moxa"},
};

// What the TCP listener tells a POS that it disconnects.
inline constexpr std::string_view kListenerAccessDenied = "RK3100 Pristup zamietnuty";
inline constexpr std::string_view kListenerIdleDisconnect = "Client odpojeny z dovodu neaktivity";

}  // namespace nolta
