/*
 * Shows a fresh description of the system and the installation at each showing, and starts desktop
 * programs from its buttons. FormShow empties the text and leads to showInfo, through whenIdle if
 * there is a model and directly if there is none. The tool buttons work from constant tables of
 * program names and touch neither the text nor the model.
 */
#include "ui/forms/info_form.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>

#include "foundation/constants.h"
#include "platform/process.h"
#include "ui/common/desktop.h"
#include "ui/common/handlers.h"
#include "ui/common/message_box.h"
#include "ui/common/text.h"
#include "ui/common/widgets.h"
#include "ui/forms/info_text.h"

namespace nolta::qm3100::ui {
namespace {

constexpr QSize kFirstSize(720, 620);
constexpr QSize kSmallestMemo(480, 200);

/// Every desktop has programs of its own for a purpose. The first that is installed is used.
struct SystemTool {
    std::vector<std::string_view> programs;
    const char* missing;
};

constexpr char kNoControlCentre[] = "Program msconfig.exe nie je nainštalovaný";
const SystemTool kAdminTools{
    {"gnome-control-center", "systemsettings", "xfce4-settings-manager", "mate-control-center", "lxqt-config"},
    kNoControlCentre};
const SystemTool kHardware{{"hardinfo2", "hardinfo", "lshw-gtk", "kinfocenter"}, kNoControlCentre};
const SystemTool kSystemInfo{{"kinfocenter", "hardinfo2", "hardinfo", "gnome-system-monitor"},
                             "Program msinfo32.exe nie je nainštalovaný"};

// Tries the names in order and stops at the first one found, even if starting it fails; the later
// names stand in for a missing program, not for a failing one. Success is an error code that tests
// false.
std::error_code start(const SystemTool& tool)
{
    for (const std::string_view name : tool.programs) {
        if (const auto program = platform::findProgram(name))
            return platform::startDetached({.program = *program});
    }
    return make_error_code(std::errc::no_such_file_or_directory);
}

// Silent on success. Any error other than a denied permission is reported with the tool's text for
// a missing program.
void openTool(const SystemTool& tool)
{
    if (const std::error_code error = start(tool)) {
        const bool denied = error == std::errc::permission_denied;
        showBox({.text = denied ? "Nemáte oprávnenie na použitie daného programu" : tool.missing,
                 .icon = QMessageBox::Critical,
                 .buttons = QMessageBox::Cancel});
    }
}

QPushButton* toolButton(const QString& name, const QString& caption, const SystemTool& tool)
{
    auto* button = named<QPushButton>(name, caption);
    // The reference is kept for as long as the button lives, so the tool must be an object of
    // static duration, as the three constants above are. A temporary would dangle by the first
    // click.
    on(button, &QPushButton::clicked, [&tool] { openTool(tool); });
    return button;
}

QString operatingSystem()
{
    // One call with four arguments replaces all the markers in a single pass, so a percent sign
    // inside a system name is not taken for a marker.
    return QString("%1 (%2 %3, %4)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture());
}

/// Without the control characters that frame a printer's answer.
QString readable(const std::string& line)
{
    // Tab, line feed and carriage return (09, 0A, 0D) are left out of the ranges, because they lay
    // out the text.
    static const QRegularExpression kControls(R"([\x00-\x08\x0B\x0C\x0E-\x1F])");
    return toUnicodeString(line).remove(kControls);
}

}  // namespace

TformInfo::TformInfo()
    : OperatorForm("formInfo", "Info RK3100 Produkčné prostredie"), memoInfo_(named<QPlainTextEdit>("memoInfo"))
{
    memoInfo_->setReadOnly(true);
    memoInfo_->setMinimumSize(kSmallestMemo);
    memoInfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoInfo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* buttonVersion = named<QPushButton>("ButtonVersion", "Versions");
    on(buttonVersion, &QPushButton::clicked, [this] { ButtonVersionClick(); });

    QVBoxLayout* layout = column(this);
    layout->addWidget(memoInfo_);
    layout->addLayout(buttonRow({toolButton("buttonLoad", "Admin Tools", kAdminTools),
                                 toolButton("buttonHardware", "Hardware", kHardware),
                                 toolButton("buttonInfo", "MsInfo", kSystemInfo), buttonVersion}));
    resize(kFirstSize);
}

void TformInfo::FormShow()
{
    // Emptied before the wait, so that the text of the last showing does not stand there while the
    // model is busy.
    memoInfo_->clear();
    if (model())
        whenIdle([this](bll::NoltaModel& model) { showInfo(&model); });
    else
        showInfo(nullptr);
}

// The system's line replaces the old text and the rest is appended line by line. If writeInfoText
// raises, the lines written so far remain in the box.
void TformInfo::showInfo(bll::NoltaModel* model)
{
    memoInfo_->setPlainText(operatingSystem() + '\n');
    writeInfoText(model, [this](const std::string& line) { memoInfo_->appendPlainText(readable(line)); });
    memoInfo_->moveCursor(QTextCursor::Start);
}

// When the page is not available, nothing opens and no message is shown.
void TformInfo::ButtonVersionClick()
{
    versionCheck_.start([] {
        const std::string page = "https://" + kMakerHost + "/PX3100/versionrk3100.html";
        if (isUrlAvailable(page))
            openAddress(page);
    });
}

}  // namespace nolta::qm3100::ui
