/*
 * Checks the effect identity in each form it takes: raw bytes, hex text, ordering, qHash value and
 * stream data. The digest tests then compare calculateHash with the md5sum tool, once through a
 * file path and once through bytes in memory. The last pair of tests works across two processes:
 * the parent writes an ini file and passes its path in VZ_TEST_HASH_FILE, and the disabled Child
 * test reads it back. Both sides register the meta types before they touch QSettings.
 */
#include "libcore/settings/types/effect_hash.h"

#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QDataStream>
#include <QList>
#include <QSettings>
#include <QVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using core::video::effects::calculateHash;
using core::video::effects::EffectHash;

namespace {

// Positions not listed stay zero. Indexes must lie in 0 to 15, or the result is no longer a
// 16-byte digest.
QByteArray bytes16(std::initializer_list<std::pair<int, unsigned char>> set)
{
    QByteArray bytes(16, '\0');
    for (auto const& [index, value] : set)
        bytes[index] = static_cast<char>(value);
    return bytes;
}

// Gives 1, 2, 3 and so on, so a shifted or swapped byte shows up. A shorter sequence is a prefix
// of a longer one: the first 16 bytes of sequence(20) equal sequence(16).
QByteArray sequence(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>(i + 1));
    return bytes;
}

TEST(EffectHash, DeserializeTakesExactlySixteenBytes)
{
    struct Case
    {
        int size;
        bool zero;
    };
    // Lengths on both sides of 16. The rejected inputs of 15 and 17 bytes hold no zero byte, so a
    // zero hash can only mean that the length was refused.
    for (auto const& testCase : {Case{0, true}, Case{15, true}, Case{16, false}, Case{17, true}}) {
        auto const hash = EffectHash::deserialize(sequence(testCase.size));
        EXPECT_EQ(hash.isZero(), testCase.zero) << testCase.size;
        EXPECT_EQ(static_cast<bool>(hash), !testCase.zero) << testCase.size;
        if (!testCase.zero) {
            EXPECT_EQ(hash.serialize(), sequence(16));
        }
    }
}

TEST(EffectHash, ByteArrayConstructorTakesTheFirstSixteenAndPadsShortOnes)
{
    EXPECT_EQ(EffectHash(sequence(20)).serialize(), sequence(16));
    // A damaged project file can hand a short array over; the rest stays zero.
    QByteArray padded = sequence(3);
    // 3 given bytes and 13 zeros make the full 16.
    padded.append(QByteArray(13, '\0'));
    EXPECT_EQ(EffectHash(sequence(3)).serialize(), padded);
    EXPECT_TRUE(EffectHash(QByteArray()).isZero());
    EXPECT_EQ(EffectHash().serialize(), QByteArray(16, '\0'));
    // Only one byte set, in either half, makes a hash non-zero.
    EXPECT_FALSE(EffectHash(bytes16({{15, 1}})).isZero());
    EXPECT_FALSE(EffectHash(bytes16({{0, 1}})).isZero());
}

TEST(EffectHash, HexStringIsLowerCaseWithByteZeroFirst)
{
    EXPECT_EQ(EffectHash().toHexString(), QString(32, '0'));
    // The last byte, 0x0f, must keep its leading zero, or the text would be shorter than 32
    // digits.
    EXPECT_EQ(EffectHash(bytes16({{0, 0xab}, {15, 0x0f}})).toHexString(),
              QStringLiteral("ab00000000000000000000000000000f"));
}

TEST(EffectHash, OrderComparesLittleEndianWordsNotDigestBytes)
{
    // Byte 7 is the most significant byte of the first word, so it decides before byte 8 and before byte 0.
    EffectHash const byte7(bytes16({{7, 1}}));
    EffectHash const byte8(bytes16({{8, 0xff}}));
    EffectHash const byte0(bytes16({{0, 0xff}}));
    // Read as little-endian words, byte7 starts with 0x0100000000000000, byte0 with 0xff and byte8
    // with 0. Comparing the raw bytes from the front would make byte0 the largest instead.
    EXPECT_TRUE(byte8 < byte7);
    EXPECT_TRUE(byte0 < byte7);
    EXPECT_TRUE(byte8 < byte0);

    // Listed in ascending order, so comparing two indexes gives the expected answer for every
    // operator, equal pairs included.
    EffectHash const hashes[] = {EffectHash(), byte8, byte0, byte7};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE(testing::Message() << i << " vs " << j);
            EXPECT_EQ(hashes[i] < hashes[j], i < j);
            EXPECT_EQ(hashes[i] <= hashes[j], i <= j);
            EXPECT_EQ(hashes[i] > hashes[j], i > j);
            EXPECT_EQ(hashes[i] >= hashes[j], i >= j);
            EXPECT_EQ(hashes[i] == hashes[j], i == j);
            EXPECT_EQ(hashes[i] != hashes[j], i != j);
        }
    }
}

TEST(EffectHash, WordCombinationAndQHash)
{
    EXPECT_EQ(qHash(EffectHash(), 0u), 0u);
    // Words 0x04030201, 0x08070605, 0x0c0b0a09, 0x100f0e0d.
    std::uint32_t const combined = 0x04030201u ^ 0x08070605u ^ 0x0c0b0a09u ^ 0x100f0e0du;
    EffectHash const hash(sequence(16));
    // The four words XOR to 0x10000000; with the seed 0x5a below, qHash must give 0x1000005a.
    EXPECT_EQ(hash.combineToUInt(), combined);
    EXPECT_EQ(qHash(hash, 0x5au), combined ^ 0x5au);
    // A zero hash hands the seed back unchanged, here with all 32 bits set.
    EXPECT_EQ(qHash(EffectHash(), static_cast<unsigned>(-1)), 0xffffffffu);
}

TEST(EffectHash, StreamFormIsTheRawBytes)
{
    EffectHash const hash(sequence(16));
    QByteArray buffer;
    {
        QDataStream out(&buffer, QIODevice::WriteOnly);
        out << hash;
        hash.operator<<(out);
    }
    // The free operator and the member write the same 16 bytes with no length in front, so two
    // writes give exactly 32.
    EXPECT_EQ(buffer, sequence(16) + sequence(16));

    QDataStream in(buffer);
    EffectHash first, second;
    in >> first;
    // Continues where the first read stopped, so it also proves that one read consumes exactly 16
    // bytes.
    second.operator>>(in);
    EXPECT_EQ(first, hash);
    EXPECT_EQ(second, hash);

    // Fewer than 16 bytes left: the hash becomes zero, whatever it held before.
    QDataStream shortStream(sequence(10));
    EffectHash truncated(sequence(16));
    shortStream >> truncated;
    EXPECT_TRUE(truncated.isZero());
    // The status is what tells a truncated stream from a stored zero hash.
    EXPECT_NE(shortStream.status(), QDataStream::Ok);
}

class CalculateHashTest : public ::testing::Test
{
protected:
    // The tool prints 32 hex digits followed by the file name; only the digits are kept.
    std::string md5sum(std::filesystem::path const& file)
    {
        auto const result = test_support::runCommand({"md5sum", file.string()});
        EXPECT_EQ(result.status, 0) << result.output;
        return result.output.substr(0, 32);
    }

    test_support::TempFolder folder;
};

TEST_F(CalculateHashTest, FileDigestMatchesMd5sum)
{
    // The pattern repeats every 251 bytes, which does not line up with power-of-two block sizes,
    // so a block read twice or out of order changes the digest.
    std::string large(300000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7919) % 251);
    std::pair<char const*, std::string> const files[] = {{"empty", ""}, {"text", "effect"}, {"large", large}};
    for (auto const& [name, content] : files) {
        auto const file = folder.path() / name;
        test_support::writeFile(file, content);
        auto const hash = calculateHash(QString::fromStdString(file.string()));
        EXPECT_EQ(hash.toHexString().toStdString(), md5sum(file)) << name;
        EXPECT_EQ(hash, calculateHash(QByteArray::fromStdString(content))) << name;
    }
    // The digest of empty input is a real identity, not "no effect".
    EXPECT_FALSE(calculateHash(QByteArray()).isZero());
}

TEST_F(CalculateHashTest, UnreadablePathsGiveTheZeroHash)
{
    // Three ways to fail: no such file, a folder instead of a file, and an empty path.
    EXPECT_TRUE(calculateHash(QString::fromStdString((folder.path() / "missing").string())).isZero());
    EXPECT_TRUE(calculateHash(QString::fromStdString(folder.str())).isZero());
    EXPECT_TRUE(calculateHash(QString()).isZero());
}

// Hashes are kept in QSettings (favourites, effect stacks): a value written by one run must read back in the next.
TEST(EffectHashMetaType, StoredInSettingsReadsBackInAnotherProcess)
{
    // Called twice on purpose: repeating the registration must leave the name bound to the same
    // type id.
    core::video::effects::registerEffectHashMetaTypes();
    core::video::effects::registerEffectHashMetaTypes();
    EXPECT_EQ(QMetaType::type("core::video::effects::EffectHash"), qMetaTypeId<EffectHash>());

    test_support::TempFolder folder;
    auto const file = QString::fromStdString((folder.path() / "hashes.ini").string());
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("one", QVariant::fromValue(EffectHash(sequence(16))));
        settings.setValue("list", QVariant::fromValue(QList<EffectHash>{EffectHash(sequence(16)), EffectHash()}));
        // Forces the write now, so that the status covers it and the child finds a complete file.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    // A new process shares neither the registrations nor the settings cache of this one, so the
    // values can only come from the file.
    test_support::runChild("ReadHashesFromSettings", {{QStringLiteral("VZ_TEST_HASH_FILE"), file}});
}

} // namespace

TEST(Child, DISABLED_ReadHashesFromSettings)
{
    // Must precede the reads: the file names the type as text, and Qt can rebuild a value only for
    // a type it knows by that name.
    core::video::effects::registerEffectHashMetaTypes();
    QSettings settings(QString::fromLocal8Bit(std::getenv("VZ_TEST_HASH_FILE")), QSettings::IniFormat);
    auto const one = settings.value("one");
    EXPECT_STREQ(one.typeName(), "core::video::effects::EffectHash");
    EXPECT_EQ(one.value<EffectHash>(), EffectHash(sequence(16)));
    EXPECT_EQ(settings.value("list").value<QList<EffectHash>>(),
              (QList<EffectHash>{EffectHash(sequence(16)), EffectHash()}));
}
