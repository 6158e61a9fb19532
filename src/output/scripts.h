#pragma once

#include <string>
#include <string_view>

// The two shell scripts in the program's folder. Installers know them by these names, although /bin/sh runs them.

namespace nolta::qm3100::dal {

std::string mailFolder();       ///< "mail", with the PDFs and the status file.
std::string emailScript();      ///< "sendEmail.bat"
std::string emailStatusFile();  ///< "mail/email.sts"
std::string firmwareFolder();   ///< "CHDU3100_FW"

/// "CHDU3100_FW/CHDU3100_FWUPD.bat". It takes the serial port, its baud rate and the firmware file, and talks to the
/// operator, so it belongs in a terminal.
std::string firmwareScript();

/// Names the authorities that the e-mail script trusts; empty for the system's.
inline constexpr char kCaFileVariable[] = "RK3100_CA_FILE";

/// These two replace whatever is at `path`, and return whether they could.
bool writeEmailScript(std::string_view path);
bool writeFirmwareScript(std::string_view path);

/// Creates the two folders and writes each script that is missing; one that is there may be the installer's own.
/// Failures are logged.
void writeMissingScripts();

}  // namespace nolta::qm3100::dal
