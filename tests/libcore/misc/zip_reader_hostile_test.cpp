#include "libcore/misc/zip_reader.h"
#include "libcore/misc/zip_writer.h"

#include "tests/support/child_process.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

using core::misc::ZipExtractError;
using core::misc::ZipReader;
using test_support::errorOf;

// Crafted archives, made once for the program's run by hostile_zips.py (its comment says what each holds).
struct HostileCase
{
    char const* file;
    // What the constructor throws; nullptr when the archive opens and its entry is what is refused.
    char const* constructorError;
    char const* entry;
    ZipExtractError extractError;
    // Part of the reason extractTo() gives.
    char const* reason;
};

HostileCase const hostileCases[] = {
    {"bad-crc.zip", nullptr, "data.bin", ZipExtractError::Damaged, "CRC mismatch"},
    {"damaged-deflate.zip", nullptr, "text.txt", ZipExtractError::Damaged, "does not inflate"},
    {"undersized.zip", nullptr, "zeros.bin", ZipExtractError::Damaged, "inflates beyond its declared 1048576 bytes"},
    {"bomb.zip", nullptr, "zeros.bin", ZipExtractError::TooLarge, "exceed the inflation ratio 200"},
    {"large-declared.zip", nullptr, "big.bin", ZipExtractError::Damaged, "bytes where the directory says"},
    {"zip64.zip", "ZIP64 archives are not supported.", nullptr, ZipExtractError::None, nullptr},
    {"hidden-record.zip", "The zip directory holds more entries than its end record counts.", nullptr,
     ZipExtractError::None, nullptr},
    {"overlap.zip", "Zip entries overlap.", nullptr, ZipExtractError::None, nullptr},
    {"large-total.zip", "The zip archive inflates to more than 8589934592 bytes.", nullptr, ZipExtractError::None,
     nullptr},
};

class HostileZipTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new test_support::TempFolder;
        test_support::makeHostileArchives(archives());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString archives() { return QString::fromStdString(folder->str()); }
    static QString archive(char const* name) { return archives() + QLatin1Char('/') + QString::fromUtf8(name); }

    static test_support::TempFolder* folder;
};

test_support::TempFolder* HostileZipTest::folder = nullptr;

// Each case in a process of its own, so that the peak of one cannot hide another's; the child says which failed.
TEST_F(HostileZipTest, EachIsRefusedWithBoundedPeakMemory)
{
    for (HostileCase const& c : hostileCases) {
        SCOPED_TRACE(c.file);
        test_support::runChild("HostileZipChild.DISABLED_RefusesOneArchive",
                               {{QStringLiteral("VZ_HOSTILE_ZIP"), archive(c.file)},
                                {QStringLiteral("VZ_HOSTILE_OUT"), archives() + QStringLiteral("/out-") + c.file}});
        EXPECT_FALSE(QFile::exists(archives() + QStringLiteral("/out-") + c.file)) << "the child cleans up";
    }
}

TEST(HostileZipChild, DISABLED_RefusesOneArchive)
{
    QString const path = QString::fromUtf8(std::getenv("VZ_HOSTILE_ZIP"));
    QString const outPath = QString::fromUtf8(std::getenv("VZ_HOSTILE_OUT"));
    HostileCase const* found = nullptr;
    for (HostileCase const& c : hostileCases) {
        if (path.endsWith(QLatin1Char('/') + QString::fromUtf8(c.file)))
            found = &c;
    }
    ASSERT_NE(found, nullptr) << path.toStdString();
    HostileCase const& c = *found;
    long long const before = test_support::peakResidentKiB();
    ASSERT_GT(before, 0);

    if (c.constructorError) {
        EXPECT_EQ(errorOf([&] { ZipReader reader(path); }), c.constructorError);
        EXPECT_EQ(errorOf([&] { ZipReader reader(test_support::readFile(path)); }), c.constructorError);
    } else {
        ZipReader reader(path);
        ASSERT_TRUE(reader.hasFile(c.entry));
        EXPECT_TRUE(reader.unzipFile(QString::fromUtf8(c.entry)).isEmpty());
        int index = 0;
        while (reader.fileName(unsigned(index)) != QString::fromUtf8(c.entry))
            ++index;
        {
            QFile out(outPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            core::misc::ZipExtractResult const result = reader.extractTo(unsigned(index), out);
            EXPECT_EQ(result.error, c.extractError);
            EXPECT_TRUE(result.reason.contains(QString::fromUtf8(c.reason))) << result.reason.toStdString();
            EXPECT_TRUE(result.reason.contains(QString::fromUtf8(c.entry))) << result.reason.toStdString();
            out.close();
            // Never past what the directory declares, and the ratio is refused before a byte is written.
            EXPECT_LE(out.size(), reader.fileSize(unsigned(index)));
            if (c.extractError == ZipExtractError::TooLarge) {
                EXPECT_EQ(out.size(), 0);
            }
        }
        QFile::remove(outPath);
        // The good entries beside a damaged one still read.
        if (reader.hasFile("first.txt")) {
            EXPECT_EQ(reader.unzipFile(QStringLiteral("first.txt")), "first entry");
        }
    }

    long long const growthKb = test_support::peakResidentKiB() - before;
    EXPECT_LT(growthKb, 64 * 1024) << "peak memory grew by " << growthKb << " KiB";
}

// Declared beyond what unzipFile() hands out in memory: refused before anything is allocated or inflated, and said
// so in the log.
TEST_F(HostileZipTest, AnEntryBeyondTheMemoryLimitIsNotReadIntoMemory)
{
    ZipReader reader(archive("large-declared.zip"));
    ASSERT_GT(reader.fileSize(0), core::misc::maxZipEntryInMemory);
    QByteArray bytes = "unset";
    std::string const logged = test_support::textLoggedBy([&] { bytes = reader.unzipFile(0u); });
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_NE(logged.find("Refused to read the zip entry \"big.bin\" of 1258291200 bytes into memory"),
              std::string::npos)
        << logged;
}

// Stored and deflated entries, empty ones of both kinds and a folder, through both ways out.
TEST_F(HostileZipTest, GoodEntriesComeOutWholeBothWays)
{
    ZipReader reader(archive("good.zip"));
    ASSERT_EQ(reader.fileCount(), 5);
    for (int i = 0; i < reader.fileCount(); ++i) {
        SCOPED_TRACE(reader.fileName(unsigned(i)).toStdString());
        QByteArray const bytes = reader.unzipFile(unsigned(i));
        EXPECT_EQ(bytes.size(), reader.fileSize(unsigned(i)));
        QString const out = archives() + QStringLiteral("/good-out");
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(reader.extractTo(unsigned(i), file).ok());
        file.close();
        EXPECT_EQ(test_support::readFile(out), bytes);
    }
    EXPECT_EQ(reader.unzipFile(QStringLiteral("deflated.txt")), QByteArray("a line that compresses\n").repeated(3000));
    EXPECT_EQ(reader.fileSize(5), -1);
    EXPECT_EQ(errorOf([&] { reader.extractTo(5, *std::make_unique<QFile>().get()); }),
              "Zip file does not contain the file");
}

// Our writer has no ZIP64. At 65,535 entries its end record holds the largest classic count, which is read whole
// (without a ZIP64 locator it is no ZIP64 marker); one more wraps the count, which must refuse the archive rather
// than read it cut short.
TEST_F(HostileZipTest, OurWriterAroundTheClassicEntryCount)
{
    struct Case
    {
        int count;
        char const* error;
    };
    for (Case const& c : {Case{core::misc::maxZipEntries, nullptr},
                          Case{65536, "The zip directory holds more entries than its end record counts."}}) {
        SCOPED_TRACE(c.count);
        QString const path = archives() + QStringLiteral("/many-%1.zip").arg(c.count);
        {
            core::misc::ZipWriter writer(path);
            writer.setCompressionEnabled(false);
            for (int i = 0; i < c.count; ++i)
                ASSERT_TRUE(writer.addEntry(QString::number(i), QByteArray::number(i)));
            writer.closeZip();
        }
        if (!c.error) {
            ZipReader reader(path);
            ASSERT_EQ(reader.fileCount(), c.count);
            EXPECT_EQ(reader.unzipFile(QString::number(c.count - 1)), QByteArray::number(c.count - 1));
            EXPECT_EQ(reader.unzipFile(0u), "0");
        } else {
            EXPECT_EQ(errorOf([&] { ZipReader reader(path); }), c.error);
        }
        QFile::remove(path);
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
