#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ekasa/client/xml_body.h"

namespace nolta::EKasa {

/// Why an answer says nothing of a request, though it may be the answer to another one. In code page 1250, worded
/// after "Odpoveď", as in "patrí k inej požiadavke: …".
struct Unanswered {
    std::string said;
};

/// An answer speaks of the request whose Uuid is `asked` only when each eKasa header that it holds, wherever it stands,
/// names that request, and no `RequestUuid` anywhere in it names another. A header of another namespace is no eKasa
/// header, and one that names no request may be any request's. An answer without any header, such as a fault of the
/// server that carries none, speaks of the request that it came for. Nothing when the answer may speak of `asked`.
std::optional<Unanswered> whyNoWordOn(std::string_view asked, const XmlResponse& answer);

}  // namespace nolta::EKasa
