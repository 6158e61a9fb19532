/*
 * Sets up a loopback TLS server, a curl client that trusts its authority, and a SQLite file, all
 * once, so that run() pays for none of that. Each run() then signs, posts and inserts one row. The
 * folder must not hold a floor.db with the table yet, as creating it a second time fails.
 */
#include "bench/floor.h"

#include <array>
#include <stdexcept>

#include "simulators/shop/shop_log.h"

namespace nolta::bench {

Floor::Floor(const std::filesystem::path& folder, std::string request)
    : request_(std::move(request)),
      key_(sim::keyFromPem(
          authority_.issue({.subject = {{"CN", "floor"}}, .keyType = sim::KeyType::Rsa}).privateKeyPem)),
      server_(authority_.issueForLoopback(), [](const sim::HttpRequest&) { return sim::HttpReply{}; })
{
    const std::filesystem::path caFile = folder / "floor.pem";
    sim::writeFile(caFile, authority_.certificatePem());
    CURL* client = client_.get();
    curl_easy_setopt(client, CURLOPT_URL, server_.url().c_str());
    curl_easy_setopt(client, CURLOPT_PROXY, "");
    curl_easy_setopt(client, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(client, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(client, CURLOPT_SSLVERSION, long{CURL_SSLVERSION_TLSv1_2} | long{CURL_SSLVERSION_MAX_TLSv1_2});
    // The cheapest key exchange: a slow curve would multiply the floor, and flatter the program.
    curl_easy_setopt(client, CURLOPT_SSL_EC_CURVES, "X25519:P-256");
    // Closing the connection after each transfer and keeping no TLS sessions makes every post()
    // pay for a full handshake.
    curl_easy_setopt(client, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(client, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    // curl keeps the pointer and makes no copy; request_ outlives client_, being declared before
    // it.
    curl_easy_setopt(client, CURLOPT_POSTFIELDS, request_.c_str());

    sqlite3* database = nullptr;
    sqlite3_open((folder / "floor.db").c_str(), &database);
    database_.reset(database);
    // With a write-ahead log, FULL is what syncs at each commit; NORMAL would leave that to the
    // checkpoints.
    execute("PRAGMA journal_mode = wal; PRAGMA synchronous = FULL; CREATE TABLE Sale(amount REAL)");
}

void Floor::run()
{
    sign();
    sign();
    post();
    execute("INSERT INTO Sale VALUES(12.30)");
}

void Floor::sign() const
{
    const sim::Owned<EVP_MD_CTX, EVP_MD_CTX_free> context(EVP_MD_CTX_new());
    std::array<unsigned char, 256> signature;
    // Goes in as the room and comes out as the length: 2048 bits / 8 = 256 bytes, an exact fit.
    std::size_t size = signature.size();
    sim::requireSsl(
        EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get()) == 1 &&
            EVP_DigestSign(context.get(), signature.data(), &size, sim::asBytes(request_), request_.size()) == 1,
        "sign");
}

void Floor::post() const
{
    if (const CURLcode code = curl_easy_perform(client_.get()); code != CURLE_OK)
        throw std::runtime_error(curl_easy_strerror(code));
}

void Floor::execute(const char* sql) const
{
    if (sqlite3_exec(database_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(database_.get()));
}

}  // namespace nolta::bench
