#pragma once

#include <string>
#include <string_view>

namespace nolta::EKasa {

/// A SOAP Fault that stands in for the server's answer when the exchange has failed. The message is meant to be
/// UTF-8, but may be any bytes, such as a proxy's error page: what XML cannot hold is dropped.
std::string soapFaultText(int code, std::string_view message);

}  // namespace nolta::EKasa
