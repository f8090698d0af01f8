#include "libcore/misc/hash.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

namespace {

using core::misc::hash;

// The digest sha256sum prints for the same bytes, as raw bytes.
QByteArray referenceDigest(QByteArray const& bytes)
{
    QTemporaryDir folder;
    QString const file = folder.path() + "/input";
    if (!test_support::writeFile(file, bytes))
        throw std::runtime_error("cannot write the input file");
    QByteArray const output = test_support::runProgram("sha256sum", {"-b", file});
    return QByteArray::fromHex(output.left(64));
}

TEST(HashTest, BothFormsGiveTheDigestOfSha256sum)
{
    struct Case
    {
        char const* label;
        QByteArray bytes;
    } const cases[] = {
        {"empty", QByteArray()},
        {"abc", "abc"},
        {"zero bytes and high bytes", QByteArray("\0\x01\xff\x80\0", 5)},
        {"one block less one", QByteArray(55, 'a')},
        {"exactly one block", QByteArray(64, 'b')},
        {"a megabyte and one", test_support::randomBytes(1024 * 1024 + 1)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray const expected = referenceDigest(c.bytes);
        ASSERT_EQ(expected.size(), 32);

        QByteArray const fromSigned = hash(c.bytes.constData(), c.bytes.size());
        EXPECT_EQ(fromSigned.toHex(), expected.toHex());

        std::vector<unsigned char> const fromUnsigned =
            hash(reinterpret_cast<unsigned char const*>(c.bytes.constData()), std::uint64_t(c.bytes.size()));
        EXPECT_EQ(QByteArray(reinterpret_cast<char const*>(fromUnsigned.data()), int(fromUnsigned.size())).toHex(),
                  expected.toHex());
    }
}

TEST(HashTest, AnEmptyNullBufferIsTheEmptyDigestAndBadLengthsAreRefused)
{
    QByteArray const empty = referenceDigest(QByteArray());
    EXPECT_EQ(hash(static_cast<char const*>(nullptr), 0), empty);
    EXPECT_EQ(hash(static_cast<unsigned char const*>(nullptr), 0).size(), 32u);

    char const bytes[] = "abc";
    EXPECT_THROW(hash(bytes, -1), std::invalid_argument);
    EXPECT_THROW(hash(static_cast<char const*>(nullptr), 3), std::invalid_argument);
    EXPECT_THROW(hash(static_cast<unsigned char const*>(nullptr), 3), std::invalid_argument);
}

} // namespace
