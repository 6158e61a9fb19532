#pragma once

#include <exception>
#include <string_view>

#include "ekasa/client/client.h"
#include "simulators/ekasa/test_identity.h"
#include "support/sandbox.h"

namespace nolta::fuzz {

/// Each target defines this. It starts from the default configuration, and an exception that leaves it is a finding.
void run(std::string_view input);

/// Ends the run with a finding unless the invariant holds.
void require(bool holds, std::string_view invariant);

/// Whether `action` ends without an exception, which is the product's way to refuse an input.
bool accepts(auto&& action)
{
    try {
        action();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

/// The process's program folder.
const test::Sandbox& sandbox();

/// A cash register that can write and sign requests.
struct CashRegister {
    explicit CashRegister(bool vatPayer);

    sim::TestIdentity issued;
    OpenSSL::Pkcs12 keyStore{issued.keyStore, issued.password};
    EKasa::Client client;
};

const CashRegister& cashRegister(bool vatPayer = true);

}  // namespace nolta::fuzz
