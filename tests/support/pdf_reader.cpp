/*
 * Has command-line tools read a PDF: each public function passes a short shell pipeline to one
 * helper, which saves it as a script, feeds it the PDF and returns what it printed. Calls share
 * one folder and overwrite its files, so they must not overlap.
 */
#include "support/pdf_reader.h"

#include <stdexcept>

#include "foundation/paths.h"
#include "platform/files.h"
#include "platform/process.h"

namespace nolta::test {
namespace {

/// Works in the program's folder, so a test needs a sandbox.
std::string filtered(std::string_view pdf, const std::string& commands)
{
    const std::string folder = programFile("pdf-reader");
    // With "set -e" a failing command ends the script with its status, which becomes the exception
    // below.
    const std::string script = "set -e; cat >in.pdf; exec >out; " + commands;
    if (!ensureDirectory(folder) || platform::replaceFile(folder + "/script", script) ||
        platform::runScript({.program = "script", .workingFolder = folder, .input = std::string(pdf)}) != 0)
        throw std::runtime_error("The PDF cannot be read");
    return platform::readFile(folder + "/out").value();
}

}  // namespace

std::string pdfText(std::string_view pdf)
{
    return filtered(pdf, "pdftotext -layout -enc UTF-8 in.pdf text; tr -s ' ' <text");
}

std::string pdfQrCode(std::string_view pdf)
{
    return filtered(pdf,
                    "last=$(pdfinfo in.pdf | sed -n 's/^Pages: *//p');"
                    "pdftoppm -f $last -r 110 -png -singlefile in.pdf page;"
                    "zbarimg --nodbus -q --raw -Sdisable -Sqrcode.enable page.png | tr -d '\\n'");
}

}  // namespace nolta::test
