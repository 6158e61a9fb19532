#include "ui/config/pages/firmware_panel.h"

#include "foundation/paths.h"
#include "model/nolta_model.h"
#include "output/scripts.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/folder_contents.h"
#include "platform/process.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/config/widgets/file_dialog.h"

namespace nolta::qm3100::ui {
namespace {

/// The script talks to the operator, so it runs in a terminal. Where there is none, what it says goes to a log.
platform::Command updateCommand(const SerialSettings& serial, const std::string& firmwareFile)
{
    platform::Command command = {.program = "/bin/sh",
                                 .arguments = {"-c", R"(exec "$@" >>firmware.log 2>&1)", "sh"},
                                 .workingFolder = dal::firmwareFolder()};
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
        if (const auto terminal = platform::findProgram(name)) {
            command.program = *terminal;
            command.arguments = {"-e"};
            break;
        }
    }
    command.arguments.insert(
        command.arguments.end(),
        {"/bin/sh", platform::nativePath(dal::firmwareScript()), platform::nativePath(serial.comPort),
         std::to_string(serial.baud), platform::nativePath(firmwareFile)});
    return command;
}

bool confirmWithoutChdu(be::PrinterStatus status)
{
    return confirm("CHDU3100 nenájdené.\r\n" + toUnicodeString(be::printerStatusText(status)) +
                   ".\r\n\nPokračovať v napalovaní firmware?");
}

void showLaunchError(const QString& text)
{
    showBox({.text = text, .icon = QMessageBox::Critical, .buttons = QMessageBox::Cancel});
}

}  // namespace

FirmwarePanel::FirmwarePanel(const PageContext& context) : Section("PanelFirmware")
{
    addWide({"LabeledEditFlash", "Súbor s firmware pre CHDU3100"}, LabeledEditFlash_,
            makeButton({"ButtonFlashFile", "Nalistuj"}, [this] { ButtonFlashFileClick(); }));
    ButtonFlashFirmware_ = makeButton({"ButtonFlashFirmware", "Napálenie Firmware"}, [this, &context] {
        context.usePrinter(*ButtonFlashFirmware_, [this](bll::NoltaModel& model) { flashFirmware(model); });
    });
    addButtons({ButtonFlashFirmware_});
}

void FirmwarePanel::ButtonFlashFileClick()
{
    const FileRequest request = {.title = "Vyberte súbor s firmware CHDU3100."_cp1250,
                                 .startAt = dal::firmwareFolder(),
                                 .type = FileType::Firmware};
    if (const auto file = chooseFile(this, request))
        LabeledEditFlash_->setText(toUnicodeString(*file));
}

void FirmwarePanel::flashFirmware(bll::NoltaModel& model)
{
    const auto pause = model.pauseIntake();  // The messages on the way run the event loop.
    if (!isDirectory(dal::firmwareFolder()))
        showWarning("Cannot find directory");
    if (const auto status = model.checkPrinter(); status != be::PrinterStatus::Ready && !confirmWithoutChdu(status))
        return;
    try {
        model.disconnectPrinter();
    } catch (const FmException& error) {
        logError(error);  // A CHDU that no longer answers is a good reason for new firmware.
    }

    if (!fileExists(dal::firmwareScript()))
        return showLaunchError("Program CHDU3100_FWUPD.bat nie je nainštalovaný v adresari CHDU3100_FW");
    if (const auto refusal = platform::whyNotToRun(dal::firmwareScript()))
        return showLaunchError(toUnicodeString(*refusal));
    const auto command = updateCommand(configurationLocator().serial, ansiCString(LabeledEditFlash_->text()));
    if (const std::error_code error = platform::startDetached(command))
        return showLaunchError(toUnicodeString(command.program) + ": " + QString::fromStdString(error.message()));

    model.setListening(false);  // A bill would reopen the port under the updater.
    showInformation("Po napálení firmware CHDU zatvorte a spustite aplikáciu RK3100WIN.");
}

}  // namespace nolta::qm3100::ui
