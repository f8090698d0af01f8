#include "libcore/misc/simple_ciphers.h"

#include "libcore/misc/simple_ciphers_key.h"
#include "tests/libcore/misc/openssl_cli.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using vz::test::runOpenssl;
using vz::test::toHex;

constexpr auto BuildKey = core::misc::blowfish::build::keyBytes();

Bytes sample(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 29 + 3);
    }
    return bytes;
}

QByteArray toQt(Bytes const& bytes)
{
    return QByteArray(reinterpret_cast<char const*>(bytes.data()), static_cast<int>(bytes.size()));
}

Bytes fromQt(QByteArray const& bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// The container as it must look before encipherment: the plaintext, zero padding, the padding count as a 64-bit
// little-endian trailer.
Bytes expectedContainer(Bytes const& plain)
{
    std::size_t const padding = 8 - plain.size() % 8;
    Bytes container = plain;
    container.resize(plain.size() + padding + 8, 0);
    container[plain.size() + padding] = static_cast<unsigned char>(padding);
    return container;
}

// OpenSSL's EVP Blowfish, set to a key length of our choosing, for the built-in 24-byte key that the `openssl enc`
// program cannot take (it cuts every Blowfish key to 16 bytes). It stands as a second implementation beside the
// low-level calls the cipher uses.
class EvpBlowfish
{
public:
    EvpBlowfish()
    {
        legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        base = OSSL_PROVIDER_load(nullptr, "default");
        if (legacy) {
            cipher = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
        }
    }
    ~EvpBlowfish()
    {
        EVP_CIPHER_free(cipher);
        if (legacy) {
            OSSL_PROVIDER_unload(legacy);
        }
        if (base) {
            OSSL_PROVIDER_unload(base);
        }
    }

    bool available() const { return cipher != nullptr; }

    // Raw CBC over whole blocks with a zero vector, no padding of OpenSSL's own.
    Bytes run(bool enciphering, unsigned char const* key, int keyLength, Bytes const& input) const
    {
        unsigned char const iv[8] = {};
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        Bytes output(input.size() + 8);
        int written = 0;
        int finished = 0;
        bool const ok = EVP_CipherInit_ex2(context, cipher, nullptr, nullptr, enciphering ? 1 : 0, nullptr) == 1 &&
                        EVP_CIPHER_CTX_set_key_length(context, keyLength) == 1 &&
                        EVP_CipherInit_ex2(context, nullptr, key, iv, enciphering ? 1 : 0, nullptr) == 1 &&
                        EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
                        EVP_CipherUpdate(context, output.data(), &written, input.data(), int(input.size())) == 1 &&
                        EVP_CipherFinal_ex(context, output.data() + written, &finished) == 1;
        EVP_CIPHER_CTX_free(context);
        if (!ok) {
            ADD_FAILURE() << "EVP Blowfish failed";
            return {};
        }
        output.resize(std::size_t(written + finished));
        return output;
    }

    Bytes encipherWithBuildKey(Bytes const& container) const
    {
        return run(true, BuildKey.data(), int(BuildKey.size()), container);
    }
    Bytes decipherWithBuildKey(Bytes const& cipher) const
    {
        return run(false, BuildKey.data(), int(BuildKey.size()), cipher);
    }

private:
    OSSL_PROVIDER* legacy = nullptr;
    OSSL_PROVIDER* base = nullptr;
    EVP_CIPHER* cipher = nullptr;
};

bool opensslHasLegacyProvider()
{
    auto const result = runOpenssl({"list", "-cipher-algorithms", "-provider", "legacy", "-provider", "default"});
    return result.ran && result.exitCode == 0 && result.output.toUpper().contains("BF-CBC");
}

TEST(Blowfish, ContainerLengthsAndRoundTrip)
{
    struct Case
    {
        std::size_t plain;
        std::size_t cipher;
    };
    for (Case const c : {Case{0, 16}, Case{1, 16}, Case{7, 16}, Case{8, 24}, Case{9, 24}, Case{15, 24}, Case{16, 32},
                         Case{1001, 1016}}) {
        Bytes const plain = sample(c.plain);
        Bytes const cipher = core::misc::blowfish::encrypt(plain.data(), plain.size());
        EXPECT_EQ(cipher.size(), c.cipher) << c.plain << " bytes";
        EXPECT_EQ(core::misc::blowfish::decrypt(cipher.data(), cipher.size()), plain) << c.plain << " bytes";
    }
}

TEST(Blowfish, ByteArrayAndVectorFormsReadEachOther)
{
    for (std::size_t length : {0u, 5u, 8u, 23u}) {
        Bytes const plain = sample(length);
        QByteArray const qt = core::misc::blowfishEncrypt(reinterpret_cast<char const*>(plain.data()), int(length));
        Bytes const vector = core::misc::blowfish::encrypt(plain.data(), plain.size());
        EXPECT_EQ(fromQt(qt), vector) << length << " bytes";
        EXPECT_EQ(fromQt(core::misc::blowfishDecrypt(reinterpret_cast<char const*>(vector.data()), int(vector.size()))),
                  plain);
        EXPECT_EQ(core::misc::blowfish::decrypt(reinterpret_cast<unsigned char const*>(qt.constData()), qt.size()),
                  plain);
    }
}

// Values stored by earlier builds must stay readable: under the default key "Vez" has one fixed cipher text.
TEST(Blowfish, DefaultKeyGivesTheKnownCipherText)
{
    if (std::string(core::misc::blowfish::build::KeyHex) != "5a3c9e17b2d84f60c1a7e93b58d20f4ca6e1973db80c5f2e") {
        GTEST_SKIP() << "the build configures a key of its own";
    }
    QByteArray const cipher = core::misc::blowfishEncrypt("Vez", 3);
    EXPECT_EQ(cipher.toHex(), QByteArray("457b701503c1859ab28f7f58027c757a"));
    EXPECT_EQ(core::misc::blowfishDecrypt(cipher.constData(), cipher.size()), QByteArray("Vez"));
}

// With the built-in key, checked against OpenSSL's EVP Blowfish in both directions: the container layout, the
// zero vector and the CBC chaining are as the readers of stored values expect.
TEST(Blowfish, BuildKeyContainerMatchesIndependentBlowfish)
{
    EvpBlowfish evp;
    if (!evp.available()) {
        GTEST_SKIP() << "OpenSSL's legacy provider (Blowfish) is not available";
    }
    for (std::size_t length : {0u, 7u, 8u, 30u}) {
        Bytes const plain = sample(length);
        Bytes const ours = core::misc::blowfish::encrypt(plain.data(), plain.size());
        EXPECT_EQ(evp.decipherWithBuildKey(ours), expectedContainer(plain)) << length << " bytes";

        Bytes const theirs = evp.encipherWithBuildKey(expectedContainer(plain));
        EXPECT_EQ(theirs, ours);
        EXPECT_EQ(core::misc::blowfish::decrypt(theirs.data(), theirs.size()), plain);
    }
}

// `openssl enc` takes Blowfish keys of 16 bytes only, so the container goes through it under a 16-byte key.
TEST(Blowfish, ContainerInteroperatesWithOpensslEnc)
{
    if (!opensslHasLegacyProvider()) {
        GTEST_SKIP() << "the openssl program has no legacy provider with Blowfish";
    }
    unsigned char const key[16] = {0x5a, 0x3c, 0x9e, 0x17, 0xb2, 0xd8, 0x4f, 0x60,
                                   0xc1, 0xa7, 0xe9, 0x3b, 0x58, 0xd2, 0x0f, 0x4c};
    auto const arguments = [&](bool deciphering) {
        QStringList list{"enc",       "-bf-cbc", "-nopad",    "-K",     toHex(key, 16), "-iv", "0000000000000000",
                         "-provider", "legacy",  "-provider", "default"};
        if (deciphering) {
            list << "-d";
        }
        return list;
    };
    for (std::size_t length : {0u, 3u, 8u, 100u}) {
        Bytes const plain = sample(length);
        Bytes const ours = core::misc::blowfish::encryptWithKey(key, 16, plain.data(), plain.size());
        auto const deciphered = runOpenssl(arguments(true), toQt(ours));
        ASSERT_EQ(deciphered.exitCode, 0) << deciphered.errors.constData();
        EXPECT_EQ(fromQt(deciphered.output), expectedContainer(plain)) << length << " bytes";

        auto const theirs = runOpenssl(arguments(false), toQt(expectedContainer(plain)));
        ASSERT_EQ(theirs.exitCode, 0) << theirs.errors.constData();
        EXPECT_EQ(fromQt(theirs.output), ours);
        Bytes const cipher = fromQt(theirs.output);
        EXPECT_EQ(core::misc::blowfish::decryptWithKey(key, 16, cipher.data(), cipher.size()), plain);
    }
}

// Containers that a broken or hostile store could hold, enciphered with the built-in key; each is read without
// anything being taken from past its end.
TEST(Blowfish, TrailerCounts)
{
    EvpBlowfish evp;
    if (!evp.available()) {
        GTEST_SKIP() << "OpenSSL's legacy provider (Blowfish) is not available";
    }
    auto const container = [](Bytes body, std::uint32_t count, std::uint32_t high = 0) {
        for (int i = 0; i < 4; ++i) {
            body.push_back(static_cast<unsigned char>(count >> (8 * i)));
        }
        for (int i = 0; i < 4; ++i) {
            body.push_back(static_cast<unsigned char>(high >> (8 * i)));
        }
        return body;
    };
    struct Case
    {
        char const* what;
        Bytes plain;
        char const* error; // null: read as `result`
        Bytes result;
    };
    Bytes const eight = sample(8);
    Case const cases[] = {
        {"count 9", container(eight, 9), "Corrupted data, padding is invalid", {}},
        {"count far too large", container(eight, 0xfffffff8u), "Corrupted data, padding is invalid", {}},
        {"count 8 takes the whole body", container(eight, 8), nullptr, {}},
        {"count 0 keeps the whole body", container(eight, 0), nullptr, eight},
        {"only the low four trailer bytes count", container(eight, 3, 0xffffffffu), nullptr,
         Bytes(eight.begin(), eight.begin() + 5)},
        {"trailer alone, count 0", container({}, 0), nullptr, {}},
        {"trailer alone, count 1", container({}, 1), "Corrupted data, shorter than its padding", {}},
        {"trailer alone, count 8", container({}, 8), "Corrupted data, shorter than its padding", {}},
    };
    for (Case const& c : cases) {
        Bytes const cipher = evp.encipherWithBuildKey(c.plain);
        if (c.error) {
            try {
                core::misc::blowfish::decrypt(cipher.data(), cipher.size());
                ADD_FAILURE() << c.what << ": no error";
            } catch (std::runtime_error const& error) {
                EXPECT_STREQ(error.what(), c.error) << c.what;
            }
            EXPECT_THROW(core::misc::blowfishDecrypt(reinterpret_cast<char const*>(cipher.data()), int(cipher.size())),
                         std::runtime_error)
                << c.what;
        } else {
            EXPECT_EQ(core::misc::blowfish::decrypt(cipher.data(), cipher.size()), c.result) << c.what;
        }
    }
}

TEST(Blowfish, RefusesLengthsThatAreNoContainer)
{
    Bytes const cipher = core::misc::blowfish::encrypt(sample(20).data(), 20); // 32 bytes
    for (std::size_t length : {0u, 1u, 7u, 9u, 15u, 17u, 31u}) {
        // An exact copy, so that a read past the given length would leave the buffer.
        Bytes const cut(cipher.begin(), cipher.begin() + long(length));
        EXPECT_THROW(core::misc::blowfish::decrypt(cut.data(), cut.size()), std::runtime_error) << length;
        EXPECT_THROW(core::misc::blowfishDecrypt(reinterpret_cast<char const*>(cut.data()), int(length)),
                     std::runtime_error)
            << length;
    }
    EXPECT_THROW(core::misc::blowfishDecrypt(reinterpret_cast<char const*>(cipher.data()), -8), std::invalid_argument);
    EXPECT_THROW(core::misc::blowfishEncrypt("abc", -1), std::invalid_argument);
}

TEST(Blowfish, AnotherKeyDoesNotReadTheValue)
{
    Bytes const plain = sample(24);
    Bytes const cipher = core::misc::blowfish::encrypt(plain.data(), plain.size());
    unsigned char const other[24] = {1};
    try {
        EXPECT_NE(core::misc::blowfish::decryptWithKey(other, 24, cipher.data(), cipher.size()), plain);
    } catch (std::runtime_error const&) {
        // As likely: the trailer deciphers to nonsense.
    }
}

TEST(SimpleCipher, RoundTripsEveryByteValue)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<char>(i);
    }
    for (char const* key : {"k", "proxy-key", "\x01\xff\x80", "a longer key than most of the data it meets"}) {
        QByteArray const cipher = core::misc::encryptSimple(all, key);
        EXPECT_EQ(cipher.size(), all.size());
        EXPECT_NE(cipher, all);
        EXPECT_EQ(core::misc::decryptSimple(cipher, key), all) << key;
    }
}

TEST(SimpleCipher, AddsTheKeyCyclicallyModulo256)
{
    struct Case
    {
        QByteArray data;
        char const* key;
        QByteArray cipher;
    };
    Case const cases[] = {
        // A three-byte key starts over at the fourth data byte.
        {QByteArray(7, '\0'), "abc", "abcabca"},
        {QByteArray("\xff\xfe\x10", 3), "\x02\x03\x01", QByteArray("\x01\x01\x11", 3)},
        {QByteArray("\x80\x80", 2), "\x80", QByteArray("\x00\x00", 2)},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(core::misc::encryptSimple(c.data, c.key), c.cipher) << c.key;
        EXPECT_EQ(core::misc::decryptSimple(c.cipher, c.key), c.data) << c.key;
    }
}

TEST(SimpleCipher, RawFormWritesInPlaceAndOnlyWithinTheLength)
{
    char buffer[8] = {'h', 'e', 'l', 'l', 'o', '#', '#', '#'};
    core::misc::encryptSimple(buffer, 5, buffer, "xy");
    EXPECT_EQ(buffer[5], '#');
    EXPECT_NE(std::string(buffer, 5), "hello");
    core::misc::decryptSimple(buffer, 5, buffer, "xy");
    EXPECT_EQ(std::string(buffer, 8), "hello###");

    char untouched[2] = {'u', 'v'};
    core::misc::encryptSimple("ab", 0, untouched, "k");
    core::misc::decryptSimple("ab", -3, untouched, "k");
    EXPECT_EQ(std::string(untouched, 2), "uv");
    EXPECT_TRUE(core::misc::encryptSimple(QByteArray(), "k").isEmpty());
}

TEST(SimpleCipher, RefusesAnEmptyKey)
{
    char out[4];
    EXPECT_THROW(core::misc::encryptSimple("abcd", 4, out, ""), std::invalid_argument);
    EXPECT_THROW(core::misc::decryptSimple("abcd", 4, out, nullptr), std::invalid_argument);
    EXPECT_THROW(core::misc::encryptSimple(QByteArray("abcd"), ""), std::invalid_argument);
}

} // namespace
