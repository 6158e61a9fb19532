#pragma once

#include <QString>
#include <string>

// The operator's commands that lead out of this program.

namespace nolta::qm3100::ui {

void openMakerSite();
void openReceiptVerification();

/// Shows whom to call, and then starts the remote-support program if one is installed.
void offerServiceSupport();

/// Opens the configured program, or says why not.
void startExternalProgram(const std::string& path, const QString& caption);

}  // namespace nolta::qm3100::ui
