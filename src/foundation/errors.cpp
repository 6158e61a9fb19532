#include "foundation/errors.h"

#include <algorithm>
#include <cstring>

#include "platform/code_page.h"

namespace nolta {
namespace {

constexpr short kDeviceErrors[] = {-1007, -1006, -1008, -1010, -1011, -1015, -1013, -1104, -1124, -1227, -557, -1009};
constexpr short kFatalErrors[] = {-1101, -1102, -1103};

}  // namespace

FmException FmException::withNote(const std::string& note) const
{
    const std::string line = note.empty() ? "" : "\r\n" + note;
    FmException error(code_, what() + line);
    error.notesSize_ = notesSize_ + std::strlen(line.c_str());
    return error;
}

std::string FmException::notes() const
{
    return what() + std::strlen(what()) - notesSize_;
}

bool FmException::isDeviceError() const
{
    return std::ranges::count(kDeviceErrors, code_) != 0;
}

bool FmException::isFatal() const
{
    return std::ranges::count(kFatalErrors, code_) != 0;
}

FmException toFmException(const std::exception& error)
{
    const auto* coded = dynamic_cast<const FmException*>(&error);
    return coded ? *coded : FmException(errc::kUnexpected, error.what());
}

XmlParserException::XmlParserException(const std::string& description)
    : FmException(errc::kXml, "Xml parsing failed: " + description)
{}

XmlStorageException::XmlStorageException(const std::string& folder)
    : FmException(errc::kXml, "Nemozno vytvorit '" + folder + "' adresár"_cp1250)
{}

XmlStorageException::XmlStorageException(const std::string& folder, const std::string& reason)
    : FmException(errc::kXml,
                  "Do adresára '"_cp1250 + folder + "' sa nedá zapísať ("_cp1250 + reason +
                      "), preto sa požiadavka dokladu neodoslala. Uvoľnite disk alebo opravte adresár."_cp1250)
{}

XmlStorageException XmlStorageException::linkInPlaceOf(const std::string& folder)
{
    return XmlStorageException(Text{"Priečinok "_cp1250 + folder +
                                    " je symbolický odkaz, a program pod svojím priečinkom žiadny nesleduje. Doklad sa "
                                    "preto neposlal. Odstráňte odkaz (rm "_cp1250 +
                                    folder + "); program si priečinok vytvorí sám."_cp1250});
}

XmlStorageException::XmlStorageException(Text text) : FmException(errc::kXml, std::move(text.text)) {}

XmlNodeException::XmlNodeException(const std::string& nodeName)
    : FmException(errc::kXmlNode, "Xml node not found: " + nodeName)
{}

std::string UnknownResponseException::unreadable()
{
    return "Odpoveď sa nedá prečítať"_cp1250;
}

UnknownResponseException::UnknownResponseException(std::string response, std::string cause)
    : FmException(errc::kUnknownResponse, "Unexpected response recieved from EKasa server"),
      response_(std::move(response)),
      cause_(std::move(cause))
{}

}  // namespace nolta
