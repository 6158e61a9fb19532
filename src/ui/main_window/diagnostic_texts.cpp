/*
 * Turns a device's JSON answer into the text of a message by walking tables of lines. Each entry
 * gives a label, the key of the value after it and the line's ending; Values parses the JSON once
 * and joins the three in table order. The printer status is built in two steps, the second only
 * when the reading did not time out. The text about the session uses no JSON and is put together
 * directly.
 */
#include "ui/main_window/diagnostic_texts.h"

#include <cstdlib>
#include <span>

#include "foundation/json_reader.h"
#include "foundation/text.h"

namespace nolta::qm3100::ui {
namespace {

// A section's heading stands inside the label of its first entry, so an entry put before that one
// would land above the heading. An empty end keeps the next entry on the same line, as after name
// and type.
struct Line {
    std::string_view label;
    std::string_view key;
    std::string_view end = "\r\n";
};

constexpr Line kChduLines[] = {
    {"   *** Stav chráneného datového úložiska ***\r\n\r\nNázov: ", "name", ""},
    {"    Typ: ", "type", ""},
    {"    Verzia: ", "version", "\r\n\n"},
    {"Sériové číslo: ", "serialNumber"},
    {"Celková veľkosť: ", "spaceTotal"},
    {"Voľná veľkosť:   ", "spaceFree"},
    {"Posledný doklad: ", "lastReceipt"},
    {"Posledná registrácia: ", "lastProcDate"},
    {"Platnosť certifikátu: ", "certifValid"},
    {"Chybný doklad: ", "errorReceipt"},
    {"Offline doklady: ", "offlineCount"},
};

constexpr Line kStatusHead[] = {
    {"[ Printer Status ]           \r\n\r\nPrinter Busy: ", "printerBusy"},
    {"Read Timeout: ", "readTimeout"},
};

constexpr Line kStatusDetails[] = {
    {"\r\n[ Printer Status DLE EOT 1 ]\r\nDrawer Pin: ", "drawerPin"},
    {"Online: ", "online"},
    {"Wait For Recowery: ", "waitForRecowery"},
    {"Paper Feed:   ", "paperFeed"},
    {"\r\n[ OfflineStatus DLE EOT 2 ] \r\nCover Open :", "coverOpen"},
    {"Paper Feed:   ", "paperFeed"},
    {"Paper End: ", "paperEnd"},
    {"Error: ", "error"},
    {"\r\n[ ErrorStatus DLE EOT 3 ] \r\nRecoverable :", "recoverable"},
    {"Autocutter: ", "autocutter"},
    {"Unrecoverable: ", "unrecoverable"},
    {"Autorecoverable: ", "autorecoverable"},
    {"\r\n[ SensorStatus DLE EOT 4 ] \r\nPaperNearEnd :", "paperNearEnd"},
    {"Paper Error: ", "paperError"},
    {"\r\n[ Slip Status ] \r\nslipExists :", "slipExists"},
    {"slipSelect: ", "slipSelect"},
    {"waitforPaperInsert: ", "waitforPaperInsert"},
    {"topSensorPaperPresent: ", "topSensorPaperPresent"},
    {"bofSensorPaperPresent: ", "bofSensorPaperPresent"},
    {"\r\n[ Graphics Memory ] \r\nNvMemTotal :", "NvMemTotal"},
    {"NvMemFree: ", "NvMemFree"},
    {"DownloadMemFree: ", "DownloadMemFree"},
};

class Values {
public:
    explicit Values(const std::string& json) : reader_(json) { reader_.parse(); }

    std::string operator[](std::string_view key) { return reader_.value(key, true); }

    std::string fillIn(std::span<const Line> lines)
    {
        std::string text;
        // Only the label is converted, since the tables are in UTF-8; the value goes in as the
        // reader returns it.
        for (const Line& line : lines)
            text.append(utf8ToCp1250(line.label)).append((*this)[line.key]).append(line.end);
        return text;
    }

private:
    JsonReader reader_;
};

}  // namespace

std::string chduStateText(const std::string& json)
{
    return Values(json).fillIn(kChduLines);
}

PrinterStatusText realTimeStatusText(const std::string& json)
{
    Values values(json);
    PrinterStatusText status{.text = values.fillIn(kStatusHead), .isWarning = values["printerBusy"] == "true"};
    // Only the exact text "false" adds the details. If printerBusy, readTimeout and online are all
    // "false", isWarning turns from false to true; if readTimeout is "true", the text ends after
    // the head and printerBusy alone decides.
    if (values["readTimeout"] == "false") {
        status.text += values.fillIn(kStatusDetails);
        status.isWarning |= values["online"] == "false";
    }
    return status;
}

std::string remoteClientText()
{
    // getenv gives null when USER is not set; the name is then left blank.
    const char* user = std::getenv("USER");
    return "TS Client Info\r\n\r\nSession Address: NONE\r\nDomain: \r\nUser Name: " + utf8ToCp1250(user ? user : "") +
           "\r\nClient Name: \r\nClient Directory: \r\nWorking Directory:\r\nInitial Program: \r\nDevice ID: ";
}

}  // namespace nolta::qm3100::ui
