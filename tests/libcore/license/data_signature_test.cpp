/*
 * Holds isDataSigned() against the openssl command line tool, which serves as an independent
 * second judge. The fixture signs data with the tests' private key and appends the signature, and
 * then the library and openssl both decide on the same bytes. A signed file here is the data
 * followed by 256 bytes, the length of a signature by a 2048-bit RSA key. The tests run only when
 * the build verifies with the matching public key.
 */
#include "libcore/license/data_signature.h"

#include "libcore/license/data_signing_key.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using test_support::fileBytes;
using test_support::runCommand;
using test_support::writeFile;

// Falls back to the current folder, so without the variable the tests must be run from the top of
// the source tree.
std::string sourceDir()
{
    char const* dir = std::getenv("VZ_SOURCE_DIR");
    return dir ? dir : ".";
}

// The tests' own signing key, the private half of the build's default verification key.
std::string signingKey()
{
    return sourceDir() + "/tests/libcore/license/test_signing_key.pem";
}

// Goes by the string's length, so zero bytes inside a signature are kept.
QByteArray bytes(std::string const& text)
{
    return QByteArray::fromStdString(text);
}

class DataSignatureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The public half is derived from the private key on each run. It is compared with the
        // build's key without carriage returns and outer blanks, so line endings do not matter.
        auto const derived = runCommand({"openssl", "pkey", "-in", signingKey(), "-pubout"});
        ASSERT_EQ(derived.status, 0) << derived.output;
        // A build made with a distributor's key verifies nothing the tests can sign.
        if (QByteArray::fromStdString(derived.output).trimmed() !=
            QByteArray(core::license::build::VerificationKeyPem).replace('\r', "").trimmed()) {
            // A skip in SetUp() also keeps the test body from running.
            GTEST_SKIP() << "the build verifies with another key than the tests sign with";
        }
        publicKey = folder.path() / "public.pem";
        writeFile(publicKey, derived.output);
    }

    // data followed by `openssl dgst -<digest> -sign key` of it.
    QByteArray sign(QByteArray const& data, std::string const& key, std::string const& digest = "sha256")
    {
        auto const input = folder.path() / "input";
        auto const signature = folder.path() / "signature";
        writeFile(input, data.toStdString());
        auto const result =
            runCommand({"openssl", "dgst", "-" + digest, "-sign", key, "-out", signature.string(), input.string()});
        // Not an ASSERT, because the function returns a value.
        EXPECT_EQ(result.status, 0) << result.output;
        return data + bytes(fileBytes(signature));
    }

    // What `openssl dgst -sha256 -verify` says of the last 256 bytes as the signature of the rest.
    bool opensslVerifies(QByteArray const& file)
    {
        auto const input = folder.path() / "checked";
        auto const signature = folder.path() / "checked.sig";
        // The split always falls 256 bytes before the end, wherever the real signature begins.
        writeFile(input, file.left(file.size() - 256).toStdString());
        writeFile(signature, file.right(256).toStdString());
        auto const result = runCommand({"openssl", "dgst", "-sha256", "-verify", publicKey.string(), "-signature",
                                        signature.string(), input.string()});
        return result.status == 0;
    }

    test_support::TempFolder folder;
    std::filesystem::path publicKey;
};

TEST_F(DataSignatureTest, AgreesWithOpensslOnSignedAndDamagedData)
{
    // Also 2048 bits, so its signature has the same length and only the key differs.
    auto const otherKey = (folder.path() / "other.pem").string();
    auto const made = runCommand({"openssl", "genrsa", "-out", otherKey, "2048"});
    ASSERT_EQ(made.status, 0) << made.output;

    // The pattern runs 7, 38, 69 and so on, and goes through all 256 byte values before it
    // repeats.
    QByteArray data(5000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + 7);
    QByteArray const good = sign(data, signingKey());

    // Takes the file by value, so the good one stays as it is for the other cases.
    auto flipped = [](QByteArray file, int at) {
        file[at] = static_cast<char>(file[at] ^ 0x01);
        return file;
    };
    struct Case
    {
        char const* what;
        QByteArray file;
        bool signedData;
    };
    // The good file has 5256 bytes, 5000 of them data. With one byte cut off the assumed signature
    // starts at 4999, with one added at 5001, so both no longer line up.
    std::vector<Case> const cases{
        {"good", good, true},
        {"one byte signed", sign(bytes("x"), signingKey()), true},
        {"first byte flipped", flipped(good, 0), false},
        {"last signed byte flipped", flipped(good, data.size() - 1), false},
        {"signature byte flipped", flipped(good, good.size() - 1), false},
        {"last byte cut off", good.left(good.size() - 1), false},
        {"a byte appended", good + bytes("!"), false},
        {"signed with another key", sign(data, otherKey), false},
        {"SHA-1 signature", sign(data, signingKey(), "sha1"), false},
        {"SHA-512 signature", sign(data, signingKey(), "sha512"), false},
        {"signature swapped for zeros", data + QByteArray(256, '\0'), false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(core::license::isDataSigned(c.file), c.signedData);
        // The overload for a pointer and a length must give the same answer.
        EXPECT_EQ(core::license::isDataSigned(reinterpret_cast<unsigned char const*>(c.file.constData()),
                                              static_cast<unsigned long>(c.file.size())),
                  c.signedData);
        // Checks the table as well: an expectation that openssl does not share fails here.
        EXPECT_EQ(opensslVerifies(c.file), c.signedData);
    }
}

TEST_F(DataSignatureTest, TooShortDataIsNeverSigned)
{
    // One byte of data and its signature, 257 bytes in all, is the shortest file that can count as
    // signed.
    QByteArray const good = sign(bytes("x"), signingKey());
    // Only the signature, and less: nothing is left for it to sign.
    EXPECT_FALSE(core::license::isDataSigned(good.right(256)));
    EXPECT_FALSE(core::license::isDataSigned(good.right(255)));
    EXPECT_FALSE(core::license::isDataSigned(QByteArray()));
    EXPECT_FALSE(core::license::isDataSigned(nullptr, 0));
    // A null pointer must be refused even when the length given with it would be long enough.
    EXPECT_FALSE(core::license::isDataSigned(nullptr, 1000));
}

} // namespace
