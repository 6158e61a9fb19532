#include "ui/main_window/outside_programs.h"

#include "foundation/constants.h"
#include "foundation/paths.h"
#include "model/service_texts.h"
#include "platform/folder_contents.h"
#include "ui/common/desktop.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"

namespace nolta::qm3100::ui {
namespace {

/// Without a browser the operator can at least read the address.
void browse(const std::string& url)
{
    if (!openAddress(url))
        showInformation(translated("noBrowser", "Otvorte v prehliadači adresu:") + '\n' + toUnicodeString(url));
}

/// Below the program's folder a program is held to the folder's rule; elsewhere the settings choose it as it stands.
std::optional<std::string> heldBack(const std::string& path)
{
    return platform::liesBelow(getExeDirectory(), path) ? platform::whyNotToRun(path) : std::nullopt;
}

}  // namespace

void openMakerSite()
{
    browse("https://" + kMakerHost + "/");
}

void openReceiptVerification()
{
    browse("https://opd.financnasprava.sk/");
}

void offerServiceSupport()
{
    showBox({.text = toUnicodeString(bll::serviceText()), .icon = QMessageBox::Information, .title = "RK3100 Service"});
    const std::string program = programFile("servisna_podpora.exe");
    if (!fileExists(program))
        return;
    if (const auto refusal = platform::whyNotToRun(program))
        showWarning(toUnicodeString(*refusal));
    else
        openPath(program);
}

void startExternalProgram(const std::string& path, const QString& caption)
{
    if (path.empty())
        showWarning("There is no path defined for PROGRAM: " + caption);
    else if (!fileExists(path))
        showWarning("File: '" + toUnicodeString(path) + "' does not exist");
    else if (const auto refusal = heldBack(path))
        showWarning(toUnicodeString(*refusal));
    else
        openPath(path);
}

}  // namespace nolta::qm3100::ui
