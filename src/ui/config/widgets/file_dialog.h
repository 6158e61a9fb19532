#pragma once

#include <optional>
#include <string>

class QWidget;

namespace nolta::qm3100::ui {

enum class FileType { Text, Xml, Settings, Firmware, Any };

struct FileRequest {
    std::string title;
    std::string startAt;  ///< A folder, or a file to propose.
    FileType type = FileType::Text;
    bool mustExist = true;
};

/// The path that the operator chooses; nothing when they cancel.
std::optional<std::string> chooseFile(QWidget* parent, const FileRequest& request);

}  // namespace nolta::qm3100::ui
