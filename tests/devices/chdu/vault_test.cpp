/*
 * Tests the encrypted channel to the CHDU with the fixture playing the device. Whatever the vault
 * writes goes through `take`, and whatever it reads comes from `give`, which hands out the bytes a
 * test has queued. During the key exchange the fixture decrypts the secret and sets up the same
 * cipher chain, so that it can encrypt downloads. A test therefore calls `open` before `chunk`.
 */
#include "devices/chdu/vault.h"

#include <gmock/gmock.h>

#include "simulators/printer/chdu_crypto.h"
#include "simulators/printer/wire.h"
#include "support/fake_clock.h"

namespace nolta::CHDU {
namespace {

using namespace std::string_literals;
using sim::CbcChain;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kStatusRequest = "\x1B#Vo";
const std::string kCloseRequest = "\x1B#V\x8B";

std::string number(std::size_t value)
{
    return sim::wire::littleEndian32(value);
}

std::string statusAnswer(std::string_view text)
{
    return ("A" + number(text.size())).append(text);
}

/// A vault with chunks of 32 bytes, whose device says what the test has put into `input` and then falls silent.
class ChduVault : public testing::Test {
protected:
    void open()
    {
        // Just the public key is queued here. `challenge` adds the rest once the vault has written
        // its secret. Clearing `written` afterwards leaves the tests only the later traffic.
        input = "A" + sim::ChduKey::shared().publicBlock();
        ASSERT_TRUE(vault.open());
        written.clear();
    }

    /// One chunk of a download, with the answer that follows it.
    std::string chunk(const std::string& plaintext, std::uint32_t crcDamage = 0)
    {
        // The checksum covers the plaintext. Each call moves the cipher chain on, so chunks must
        // be made in the order in which the vault reads them.
        return number(plaintext.size()) + (*encrypt)(plaintext) + number(sim::wire::crc32(plaintext) ^ crcDamage) + "A";
    }

    void take(std::string_view bytes)
    {
        written.emplace_back(bytes);
        // While no chain exists, a write of 256 bytes is taken for the encrypted secret.
        if (bytes.size() == 256 && !encrypt)
            challenge(bytes);
    }

    void challenge(std::string_view encryptedSecret)
    {
        if (const auto secret = sim::ChduKey::shared().decrypt(encryptedSecret)) {
            encrypt.emplace(CbcChain::Encrypt, *secret);
            // Encrypting the random block also moves the chain on, so the first download chunk
            // continues from it.
            input += (*encrypt)(CbcChain::randomBlock()) + "A";
        }
    }

    std::string give(std::size_t count)
    {
        // Old bytes come out before new ones. When too few are left, the result is short or empty,
        // which is how the device falls silent.
        std::string& source = leftovers.empty() ? input : leftovers;
        std::string bytes = source.substr(0, count);
        source.erase(0, count);
        return bytes;
    }

    test::FakeClock clock;
    std::string leftovers;  ///< Of an earlier exchange, still on the line.
    std::string input;
    std::vector<std::string> written;
    std::optional<CbcChain> encrypt;
    // Declared last, so that the members its callbacks use exist before it and outlive it.
    Vault vault{32,
                {.writeCallback = [this](std::string_view bytes) { take(bytes); },
                 .readCallback = [this](std::size_t count) { return give(count); },
                 .drainCallback = [this] { leftovers.clear(); }}};
};

TEST_F(ChduVault, StaysUnusableAfterABrokenKeyExchange)
{
    const std::string key = sim::ChduKey::shared().publicBlock();
    // Silence, a refusal and a key one byte short all count as no answer. The last key is accepted
    // as an answer but cannot be used to encrypt the secret.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"", kVaultNoAnswer},
        {"E" + number(7), kVaultNoAnswer},
        {"A" + key.substr(1), kVaultNoAnswer},
        {"A" + key.substr(0, 4) + std::string(255, '\0') + '\x05', kVaultKeyNotEncrypted},
    };
    for (const auto& [answer, state] : cases) {
        input = answer;
        EXPECT_FALSE(vault.open());
        EXPECT_EQ(vault.state(), state) << answer.size();
        EXPECT_FALSE(vault.isReady());
    }
}

TEST_F(ChduVault, TakesNoLeftoverForTheAnswerToAKeyExchange)
{
    // Without draining the line first, the vault would read this old refusal as the answer to its
    // request.
    leftovers = "E" + number(112);
    open();
}

TEST_F(ChduVault, SendsTheCloseRequestOnlyToADeviceThatReportsAnOpenChannel)
{
    EXPECT_FALSE(vault.isReady());
    EXPECT_THAT(written, IsEmpty());

    // The first status is not ready, so `close` stops after asking. The second is found behind two
    // stray bytes and among other entries. The close request itself gets no answer, yet the vault
    // ends up closed.
    input = statusAnswer("vault_sc_status=idle") + "??" + statusAnswer("a=1;vault_sc_status=ready;b=2");
    vault.close();
    vault.close();
    EXPECT_THAT(written, ElementsAre(kStatusRequest, kStatusRequest, kCloseRequest));
    EXPECT_EQ(vault.state(), kVaultClosed);
}

TEST_F(ChduVault, PadsAnUploadWithAWholeBlockWhenItFillsItsChunks)
{
    open();
    input = "AAAAA";
    EXPECT_TRUE(vault.send(std::string(32, 'x')));
    using testing::SizeIs;
    // The 32 bytes fill a chunk, so a padding block of sixteen bytes with the value 16 follows and
    // the announced total is 48. The checksums are those of the plaintext.
    EXPECT_THAT(written, ElementsAre(number(48), number(32), SizeIs(32), number(sim::wire::crc32(std::string(32, 'x'))),
                                     "A", number(16), SizeIs(16), number(sim::wire::crc32(std::string(16, 16))), "A"));
}

TEST_F(ChduVault, SendsEveryChunkButFailsWhenOneWasRefused)
{
    open();
    input = "AAE" + number(112) + "AA";
    EXPECT_FALSE(vault.send(std::string(40, 'x')));
    using testing::_;
    // Eight bytes of padding make 48, sent as 32 and 16. The refused first chunk gets no closing
    // "A", but the second is still sent; only then does the vault ask for the status and close.
    EXPECT_THAT(written, ElementsAre(number(48), number(32), _, _, number(16), _, _, "A", kStatusRequest));
    EXPECT_EQ(vault.state(), kVaultClosed);
}

TEST_F(ChduVault, TakesNoRejectionForAnAcceptance)
{
    open();
    // An error code of 0 is still a rejection, and so is a code that breaks off after two of its
    // four bytes.
    for (const std::string& rejection : {"E" + number(0), "E\1\0"s}) {
        input = rejection;
        EXPECT_FALSE(vault.send("x"));
        EXPECT_EQ(vault.state(), kVaultNoAnswer);
    }
}

TEST_F(ChduVault, RemovesThePaddingFromTheLastChunkOfADownloadOnly)
{
    open();
    input = number(32) + chunk("thirteen char\3\3\3");
    // Added in a statement of its own, because the operands of one sum may be evaluated in either
    // order and the chain depends on it. The total of 32 counts the padding, and the threes in the
    // first chunk are data.
    input += chunk("thirteen more\3\3\3");
    EXPECT_EQ(vault.receive(), "thirteen char\3\3\3thirteen more");

    input = number(0);
    EXPECT_EQ(vault.receive(), "");
    EXPECT_TRUE(vault.isReady());
}

TEST_F(ChduVault, HandsOutNothingOfADownloadThatFails)
{
    const std::string block(16, '\1');
    // These are functions because an ending can be encrypted only after its round has opened the
    // channel and encrypted the first chunk. The 22 bytes stop in the middle of the checksum: four
    // of length, sixteen of data and two more.
    const std::pair<std::function<std::string()>, std::uint32_t> endings[] = {
        {[&] { return chunk(block, 1); }, kVaultBadCrc},
        {[&] { return chunk(block).substr(0, 22); }, kVaultShortRead},
        {[] { return "\x10"; }, kVaultShortRead},
        {[] { return number(32); }, kVaultBadLength},
        {[] { return number(0); }, kVaultBadLength},
        {[] { return number(15); }, kVaultBadLength},
        {[&] { return chunk(std::string(16, 17)); }, kVaultBadLength},
    };
    for (const auto& [ending, code] : endings) {
        // With the old chain still set, `take` would not answer the new key exchange.
        encrypt.reset();
        open();
        // The first chunk is valid and brings 16 of the 32 bytes, so lengths of 32, 0 and 15 do
        // not fit the rest. A padding value of 17 exceeds the block size.
        input = number(32) + chunk(block);
        input += ending();
        EXPECT_EQ(vault.receive(), std::nullopt);
        EXPECT_EQ(written.back(), "E" + number(code));
        EXPECT_FALSE(vault.isReady());
    }

    input = number(20000) + number(16400);
    EXPECT_EQ(vault.receive(), std::nullopt);
    EXPECT_EQ(vault.state(), kVaultBadLength);
}

TEST_F(ChduVault, SigningOpensNoChannelAndGivesOnlyWholeSignatures)
{
    input = "A" + std::string(256, 's');
    EXPECT_EQ(vault.sign("report"), std::string(256, 's'));
    EXPECT_FALSE(vault.isReady());

    // One byte is missing, so the result is empty, not a partial signature.
    input = "A" + std::string(255, 's');
    EXPECT_EQ(vault.sign("report"), "");
}

}  // namespace
}  // namespace nolta::CHDU
