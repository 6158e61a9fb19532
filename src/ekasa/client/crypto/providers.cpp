/*
 * Loads OpenSSL's default and legacy providers once, on the first call, and keeps them until the
 * process ends.
 */
#include "ekasa/client/crypto/providers.h"

#include <openssl/provider.h>

#include "ekasa/client/crypto/handle.h"

namespace nolta::OpenSSL {

bool loadProviders()
{
    using Provider = Handle<OSSL_PROVIDER, OSSL_PROVIDER_unload>;
    // Needed explicitly: loading another provider stops OpenSSL from loading the default one by
    // itself.
    static const Provider standard(OSSL_PROVIDER_load(nullptr, "default"));
    static const Provider legacy(OSSL_PROVIDER_load(nullptr, "legacy"));
    // A legacy provider that fails to load does not affect the result.
    return standard != nullptr;
}

}  // namespace nolta::OpenSSL
