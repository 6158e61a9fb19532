#include "ui/config/widgets/file_dialog.h"

#include <QFileDialog>

#include "platform/files.h"
#include "ui/common/text.h"

namespace nolta::qm3100::ui {

std::optional<std::string> chooseFile(QWidget* parent, const FileRequest& request)
{
    const QStringList filters = {"TXT Files (*.txt)", "XML Files (*.xml)", "CFG Files (*.cfg *.ini)",
                                 "CHDU3100 firmware (*.vsfw)", "All Files (*)"};

    QFileDialog dialog(parent, toUnicodeString(request.title),
                       QString::fromStdString(platform::nativePath(request.startAt)));
    dialog.setObjectName("OpenDialog1");
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[static_cast<int>(request.type)]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return platform::pathText(dialog.selectedFiles().first().toStdString());
}

}  // namespace nolta::qm3100::ui
