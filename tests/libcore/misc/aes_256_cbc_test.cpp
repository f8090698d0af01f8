/*
 * Checks AES-256 in CBC mode with block padding in three ways: against expected sizes, by round
 * trip, and against the openssl command line. The fixture gives each test the same key, iv and
 * repeatable plaintext, so equal input gives equal ciphertext and whole outputs can be compared.
 * One form of the functions takes and gives byte arrays, the other works on raw buffers and
 * answers the number of bytes written; a refusal shows as an empty array or as 0.
 */
#include "libcore/misc/aes_256_cbc.h"

#include "tests/libcore/misc/openssl_cli.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace aes = core::misc::cipher::aes_256_cbc;
using vz::test::runOpenssl;
using vz::test::toHex;

class Aes256Cbc : public ::testing::Test
{
protected:
    Aes256Cbc()
    {
        // The cast keeps the low 8 bits: key[14] is 160 + 98 = 258, stored as 2. The step 7 is
        // odd, so no two of the 32 bytes are equal.
        for (int i = 0; i < 32; ++i) {
            key[i] = static_cast<unsigned char>(0xa0 + i * 7);
        }
        for (int i = 0; i < 16; ++i) {
            iv[i] = static_cast<unsigned char>(0x31 * i + 5);
        }
    }

    static QByteArray sample(int length)
    {
        // The array starts uninitialized, so the loop must write each byte. The pattern runs
        // through all 256 byte values, zero among them, before it repeats.
        QByteArray bytes(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) {
            bytes[i] = static_cast<char>((i * 37 + 11) & 0xff);
        }
        return bytes;
    }

    QStringList opensslArguments(bool deciphering) const
    {
        // With key and iv given in hex, openssl derives nothing from a password and writes no salt
        // header, so its output is the bare ciphertext.
        QStringList arguments{"enc", "-aes-256-cbc", "-K", toHex(key, 32), "-iv", toHex(iv, 16)};
        if (deciphering) {
            arguments << "-d";
        }
        return arguments;
    }

    aes::Key key;
    aes::Vector iv;
};

TEST_F(Aes256Cbc, CiphertextIsPaddedToWholeBlocksAndDeciphersBack)
{
    struct Case
    {
        int plain;
        int cipher;
    };
    // Padding adds 1 to 16 bytes: 1000 bytes fill 62 blocks and half of another, giving 63 * 16 =
    // 1008, while 16 bytes gain a whole extra block.
    for (Case const c : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}, Case{1000, 1008}}) {
        QByteArray const plain = sample(c.plain);
        QByteArray const cipher = aes::encrypt(plain, key, iv);
        EXPECT_EQ(cipher.size(), c.cipher) << c.plain << " bytes";
        EXPECT_EQ(aes::decrypt(cipher, key, iv), plain) << c.plain << " bytes";
    }
}

TEST_F(Aes256Cbc, BufferFormMatchesArrayForm)
{
    QByteArray const plain = sample(45);
    // The raw form is told no buffer size, so the caller must leave room for the padding: 45 + 16
    // = 61 bytes hold the 48 written.
    std::vector<unsigned char> cipher(plain.size() + 16);
    int const written =
        aes::encrypt(cipher.data(), reinterpret_cast<unsigned char const*>(plain.constData()), plain.size(), key, iv);
    ASSERT_EQ(written, 48);
    QByteArray const asArray(reinterpret_cast<char const*>(cipher.data()), written);
    EXPECT_EQ(asArray, aes::encrypt(plain, key, iv));

    std::vector<unsigned char> back(written + 16);
    int const read = aes::decrypt(back.data(), cipher.data(), written, key, iv);
    ASSERT_EQ(read, plain.size());
    EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(back.data()), read), plain);
}

// The real openssl reads what we write and writes what we read, byte for byte.
TEST_F(Aes256Cbc, InteroperatesWithOpensslEnc)
{
    for (int length : {0, 1, 15, 16, 31, 4096}) {
        QByteArray const plain = sample(length);
        QByteArray const ours = aes::encrypt(plain, key, iv);

        auto const deciphered = runOpenssl(opensslArguments(true), ours);
        ASSERT_TRUE(deciphered.ran) << "openssl did not run";
        ASSERT_EQ(deciphered.exitCode, 0) << deciphered.errors.constData();
        EXPECT_EQ(deciphered.output, plain) << length << " bytes";

        auto const theirs = runOpenssl(opensslArguments(false), plain);
        ASSERT_EQ(theirs.exitCode, 0) << theirs.errors.constData();
        EXPECT_EQ(theirs.output, ours) << length << " bytes";
        EXPECT_EQ(aes::decrypt(theirs.output, key, iv), plain) << length << " bytes";
    }
}

TEST_F(Aes256Cbc, WrongKeyOrDamagedDataGivesEmptyResult)
{
    QByteArray const plain = sample(16);
    QByteArray const cipher = aes::encrypt(plain, key, iv);
    ASSERT_EQ(cipher.size(), 32);

    aes::Key otherKey;
    std::copy(std::begin(key), std::end(key), std::begin(otherKey));
    // A wrong key is noticed only by the padding it leaves. The fixed inputs make the outcome the
    // same on each run.
    otherKey[31] ^= 0x01;
    EXPECT_TRUE(aes::decrypt(cipher, otherKey, iv).isEmpty());

    // Flipping a bit of the block before the last flips the same bit of the last plaintext block: its final
    // padding byte 0x10 becomes 0x11, which no padding can be.
    QByteArray damagedPadding = cipher;
    damagedPadding[15] = static_cast<char>(damagedPadding[15] ^ 0x01);
    EXPECT_TRUE(aes::decrypt(damagedPadding, key, iv).isEmpty());

    QByteArray damagedLast = cipher;
    // A changed bit in the last block garbles that whole block when deciphered, and with it the
    // padding.
    damagedLast[31] = static_cast<char>(damagedLast[31] ^ 0x40);
    EXPECT_TRUE(aes::decrypt(damagedLast, key, iv).isEmpty());

    unsigned char out[64];
    // The first block is undamaged, yet the answer is 0 and not 16: no partial length is reported.
    EXPECT_EQ(aes::decrypt(out, reinterpret_cast<unsigned char const*>(damagedLast.constData()), 32, key, iv), 0);
}

TEST_F(Aes256Cbc, DecipheringIncompleteBlocksFails)
{
    // The full ciphertext is 48 bytes. The cuts leave either less than one block or one block and
    // a remainder; 16 is left out because a whole block is judged by its padding instead.
    for (int length : {0, 1, 15, 17, 31}) {
        QByteArray const cipher = aes::encrypt(sample(40), key, iv).left(length);
        EXPECT_TRUE(aes::decrypt(cipher, key, iv).isEmpty()) << length << " bytes";
    }
}

TEST_F(Aes256Cbc, BufferFormRefusesUnusableArguments)
{
    unsigned char in[16] = {};
    unsigned char out[32];
    EXPECT_EQ(aes::encrypt(nullptr, in, 16, key, iv), 0);
    EXPECT_EQ(aes::encrypt(out, nullptr, 16, key, iv), 0);
    EXPECT_EQ(aes::encrypt(out, in, -1, key, iv), 0);
    // -16 is a multiple of the block size, so a check for whole blocks alone would let it through.
    EXPECT_EQ(aes::decrypt(out, in, -16, key, iv), 0);
    // No input bytes at all is a valid plaintext: one block of padding.
    EXPECT_EQ(aes::encrypt(out, nullptr, 0, key, iv), 16);
}

} // namespace
