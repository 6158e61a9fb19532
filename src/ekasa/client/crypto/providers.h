#pragma once

namespace nolta::OpenSSL {

/// Loads OpenSSL's algorithms, once for the process, and tells whether the default provider is there.
/// The legacy provider, which only key stores with the older RC2 encryption need, is loaded when it is installed.
bool loadProviders();

}  // namespace nolta::OpenSSL
