#include "libcore/misc/zip_reader.h"
#include "libcore/misc/zip_writer.h"

#include "tests/support/child_process.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtGui/private/qzipwriter_p.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    {"hidden-record.zip", "The zip directory holds more entries than its end record counts.", nullptr,
     ZipExtractError::None, nullptr},
    {"overlap.zip", "Zip entries overlap.", nullptr, ZipExtractError::None, nullptr},
    {"large-total.zip", "The zip archive inflates to more than 8589934592 bytes.", nullptr, ZipExtractError::None,
     nullptr},
    // The same protections in the ZIP64 form, and the ways its end records and extra fields can lie; libzip
    // alone opens the disagreeing, gapped, split, huge and overlapping ones.
    {"zip64-too-many.zip", "The zip archive has more than 262144 entries.", nullptr, ZipExtractError::None, nullptr},
    {"zip64-hidden.zip", "The zip directory holds more entries than its end record counts.", nullptr,
     ZipExtractError::None, nullptr},
    {"zip64-disagree.zip", "The zip directory is damaged.", nullptr, ZipExtractError::None, nullptr},
    {"zip64-split.zip", "Split zip archives are not supported.", nullptr, ZipExtractError::None, nullptr},
    {"zip64-gap.zip", "The zip directory is damaged.", nullptr, ZipExtractError::None, nullptr},
    {"zip64-no-extra.zip", "The zip directory is damaged.", nullptr, ZipExtractError::None, nullptr},
    {"zip64-huge.zip", "The zip archive inflates to more than 8589934592 bytes.", nullptr, ZipExtractError::None,
     nullptr},
    {"zip64-overlap.zip", "Zip entries overlap.", nullptr, ZipExtractError::None, nullptr},
};

class HostileZipTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Writers stamp each entry with the local time and libzip turns each entry's stamp into one; with TZ unset,
        // glibc looks at /etc/localtime again each time, which took most of the time of 100,000 entries. Naming
        // that same file keeps the zone and has it read once.
        zoneWasSet = qEnvironmentVariableIsSet("TZ");
        if (!zoneWasSet)
            qputenv("TZ", ":/etc/localtime");
        folder = new test_support::TempFolder;
        test_support::makeHostileArchives(archives());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
        if (!zoneWasSet)
            qunsetenv("TZ");
    }
    static QString archives() { return QString::fromStdString(folder->str()); }
    static QString archive(char const* name) { return archives() + QLatin1Char('/') + QString::fromUtf8(name); }

    static test_support::TempFolder* folder;
    static bool zoneWasSet;
};

test_support::TempFolder* HostileZipTest::folder = nullptr;
bool HostileZipTest::zoneWasSet = false;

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

// Packages written before ours took the ZIP64 form came from QZipWriter, which has none. At 65,535 entries its end
// record holds the largest classic count, which is read whole (without a ZIP64 locator it is no ZIP64 marker); one
// more wraps the count, which must refuse the archive rather than read it cut short.
TEST_F(HostileZipTest, AWriterWithoutZip64AroundTheClassicEntryCount)
{
    struct Case
    {
        int count;
        char const* error;
    };
    for (Case const& c :
         {Case{65535, nullptr}, Case{65536, "The zip directory holds more entries than its end record counts."}}) {
        SCOPED_TRACE(c.count);
        QString const path = archives() + QStringLiteral("/many-%1.zip").arg(c.count);
        {
            // Written in memory first: on a file, QZipWriter makes a write and three seeks for each entry.
            QBuffer bytes;
            QZipWriter writer(&bytes);
            writer.setCompressionPolicy(QZipWriter::NeverCompress);
            for (int i = 0; i < c.count; ++i)
                writer.addFile(QString::number(i), QByteArray::number(i));
            writer.close();
            ASSERT_EQ(writer.status(), QZipWriter::NoError);
            ASSERT_TRUE(test_support::writeFile(path, bytes.data()));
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

// Python writes the ZIP64 end records for 100,000 entries on its own; every entry is there, from the file and from
// bytes.
TEST_F(HostileZipTest, PythonsZip64ArchiveReadsWhole)
{
    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "from the file" : "from bytes");
        std::unique_ptr<ZipReader> reader =
            fromFile ? std::make_unique<ZipReader>(archive("zip64.zip"))
                     : std::make_unique<ZipReader>(test_support::readFile(archive("zip64.zip")));
        ASSERT_EQ(reader->fileCount(), 100000);
        EXPECT_EQ(reader->fileName(99999), QStringLiteral("f099999"));
        EXPECT_TRUE(reader->hasFile(QStringLiteral("f050000")));
        EXPECT_EQ(reader->fileSize(99999), 0);
        EXPECT_TRUE(reader->unzipFile(99999u).isEmpty());
        EXPECT_TRUE(reader->extractTo(99999u, *std::make_unique<QBuffer>().get()).ok());
    }
}

// Archives that pass every bound on one entry and are refused as a whole, for a package kind. The install folder
// holds files before; a refusal leaves them as they were and adds nothing.
struct WholeArchiveCase
{
    char const* file;
    core::misc::ZipArchiveKind kind;
    // The reader's too-large text, whole when the cap decides and its start when the archive's ratio does.
    char const* error;
    bool exact;
    // Refused by extractAll() rather than on the directory; the reason names this too.
    char const* extractDetail;
};

constexpr char const* tooLargeStart = "The zip archive inflates to more than ";

WholeArchiveCase const wholeArchiveCases[] = {
    {"many-small.zip", core::misc::ZipArchiveKind::Title, "The zip archive inflates to more than 268435456 bytes.",
     true, nullptr},
    {"many-small.zip", core::misc::ZipArchiveKind::EffectPack, "The zip archive inflates to more than 536870912 bytes.",
     true, nullptr},
    {"many-small.zip", core::misc::ZipArchiveKind::Background,
     "The zip archive inflates to more than 1073741824 bytes.", true, nullptr},
    // Below the project cap: its ratio refuses it.
    {"many-small.zip", core::misc::ZipArchiveKind::Project, tooLargeStart, false, nullptr},
    {"near-ratio.zip", core::misc::ZipArchiveKind::Title, tooLargeStart, false, nullptr},
    {"near-ratio.zip", core::misc::ZipArchiveKind::EffectPack, tooLargeStart, false, nullptr},
    {"near-ratio.zip", core::misc::ZipArchiveKind::Background, tooLargeStart, false, nullptr},
    {"near-ratio.zip", core::misc::ZipArchiveKind::Project, tooLargeStart, false, nullptr},
    {"overrun.zip", core::misc::ZipArchiveKind::Title, tooLargeStart, false,
     "\"deep/zeros.bin\": inflates beyond its declared 1048576 bytes"},
    {"overrun.zip", core::misc::ZipArchiveKind::Project, tooLargeStart, false,
     "\"deep/zeros.bin\": inflates beyond its declared 1048576 bytes"},
};

// Every file under the folder with its contents; for a large one its size, so that looking does not cost memory.
std::map<QString, QByteArray> filesUnder(QString const& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        QFileInfo const info = it.fileInfo();
        QByteArray contents = QByteArray("(folder)");
        if (info.isFile())
            contents = info.size() > (64 << 20) ? "(" + QByteArray::number(info.size()) + " bytes)"
                                                : test_support::readFile(path);
        files[QDir(folder).relativeFilePath(path)] = contents;
    }
    return files;
}

TEST_F(HostileZipTest, WholeArchivesBeyondTheirKindAreRefusedLeavingTheFolderAsItWas)
{
    for (size_t i = 0; i < std::size(wholeArchiveCases); ++i) {
        WholeArchiveCase const& c = wholeArchiveCases[i];
        SCOPED_TRACE(std::string(c.file) + " as kind " + std::to_string(int(c.kind)));
        test_support::runChild("HostileZipChild.DISABLED_RefusesOneWholeArchive",
                               {{QStringLiteral("VZ_HOSTILE_ZIP"), archive(c.file)},
                                {QStringLiteral("VZ_HOSTILE_CASE"), QString::number(i)},
                                {QStringLiteral("VZ_HOSTILE_OUT"), archives() + QStringLiteral("/install-%1").arg(i)}});
        EXPECT_FALSE(QFile::exists(archives() + QStringLiteral("/install-%1").arg(i))) << "the child cleans up";
    }
}

TEST(HostileZipChild, DISABLED_RefusesOneWholeArchive)
{
    QString const path = QString::fromUtf8(std::getenv("VZ_HOSTILE_ZIP"));
    QString const install = QString::fromUtf8(std::getenv("VZ_HOSTILE_OUT"));
    WholeArchiveCase const& c = wholeArchiveCases[std::atoi(std::getenv("VZ_HOSTILE_CASE"))];
    // first.txt is also an entry of overrun.zip, extracted whole before the entry that overruns.
    ASSERT_TRUE(test_support::writeFile(install + QStringLiteral("/first.txt"), "there before"));
    ASSERT_TRUE(test_support::writeFile(install + QStringLiteral("/keep/kept.txt"), "kept"));
    std::map<QString, QByteArray> const before = filesUnder(install);
    long long const peakBefore = test_support::peakResidentKiB();
    ASSERT_GT(peakBefore, 0);
    QElapsedTimer timer;
    timer.start();

    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "from the file" : "from bytes");
        std::string error;
        QString reason;
        try {
            std::unique_ptr<ZipReader> reader = fromFile
                                                    ? std::make_unique<ZipReader>(path, c.kind)
                                                    : std::make_unique<ZipReader>(test_support::readFile(path), c.kind);
            core::misc::ZipExtractResult const result = reader->extractAll(install);
            EXPECT_EQ(result.error, ZipExtractError::TooLarge) << result.reason.toStdString();
            reason = result.reason;
        } catch (std::runtime_error const& e) {
            error = e.what();
        }
        if (c.extractDetail) {
            EXPECT_EQ(error, "") << "the directory passes";
            EXPECT_TRUE(reason.startsWith(QString::fromUtf8(c.error))) << reason.toStdString();
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.extractDetail))) << reason.toStdString();
        } else if (c.exact) {
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            // The ratio gives a bound below the cap of the kind.
            EXPECT_LT(std::stoll(error.substr(std::strlen(tooLargeStart))),
                      core::misc::ZipLimits::of(c.kind).maxInflatedTotal)
                << error;
        }
        EXPECT_EQ(filesUnder(install), before);
    }

    EXPECT_LT(timer.elapsed(), 10000) << "refused in " << timer.elapsed() << " ms";
    long long const growthKb = test_support::peakResidentKiB() - peakBefore;
    // The bytes form holds the archive itself (at most 1.5 MB) besides the inflating.
    EXPECT_LT(growthKb, 64 * 1024) << "peak memory grew by " << growthKb << " KiB";
    QDir(install).removeRecursively();
}

// A name that could reach outside the folder refuses the archive before its good entries are written.
TEST_F(HostileZipTest, AnUnsafeNameRefusesTheWholeArchiveBeforeAnythingIsWritten)
{
    QString const path = archives() + QStringLiteral("/unsafe.zip");
    {
        core::misc::ZipWriter writer(path);
        ASSERT_TRUE(writer.addEntry(QStringLiteral("good.txt"), QByteArray("good")));
        ASSERT_TRUE(writer.addEntry(QStringLiteral("../outside.txt"), QByteArray("outside")));
        writer.closeZip();
    }
    QString const install = archives() + QStringLiteral("/unsafe-install");
    ASSERT_TRUE(QDir().mkpath(install));
    core::misc::ZipExtractResult const result =
        ZipReader(path, core::misc::ZipArchiveKind::EffectPack).extractAll(install);
    EXPECT_EQ(result.error, ZipExtractError::UnsafeName);
    EXPECT_EQ(result.reason, QStringLiteral("Unsafe zip entry name: ../outside.txt"));
    EXPECT_TRUE(filesUnder(install).empty());
    EXPECT_FALSE(QFile::exists(archives() + QStringLiteral("/outside.txt")));
    QDir(install).removeRecursively();
    QFile::remove(path);
}

// Packages as each kind holds them: text that compresses well beside pictures and media that do not, stored where
// their writers switch compression off. Each installs whole, replacing a file of one of its names and leaving the
// other files of the folder alone.
TEST_F(HostileZipTest, APackageOfEachKindInstallsWhole)
{
    struct Entry
    {
        char const* name;
        QByteArray contents;
    };
    struct Package
    {
        core::misc::ZipArchiveKind kind;
        bool compressed;
        std::vector<Entry> entries;
    };
    // Descriptions repeat their keys and vary their values, so they deflate to about a tenth.
    QByteArray json;
    for (int i = 0; i < 40000; ++i)
        json += QStringLiteral("{\"name\": \"effect %1\", \"frames\": [%2, %3], \"scale\": %4},\n")
                    .arg(i)
                    .arg(i * 7 % 1000)
                    .arg(i * 13 % 977)
                    .arg(double(i % 89) / 17.0)
                    .toUtf8();
    std::vector<Package> const packages = {
        {core::misc::ZipArchiveKind::EffectPack,
         true,
         {{"effect_pack_info.json", json},
          {"packages/glow.vzv2", test_support::randomBytes(3 << 20)},
          {"packages/sparkle.vzv2", test_support::randomBytes(2 << 20)}}},
        {core::misc::ZipArchiveKind::Background, true, {{"Sea__h1.jpg", test_support::randomBytes(6 << 20)}}},
        {core::misc::ZipArchiveKind::Title,
         false,
         {{"title.json", json.left(200000)},
          {"images/", QByteArray()},
          {"images/frame_000.png", test_support::randomBytes(1 << 20)},
          {"images/frame_001.png", test_support::randomBytes(1 << 20)}}},
        {core::misc::ZipArchiveKind::Project,
         false,
         {{"project.json", json}, {"media/clip.mp4", test_support::randomBytes(20 << 20)}, {"media/empty.txt", {}}}},
    };
    for (Package const& package : packages) {
        SCOPED_TRACE(int(package.kind));
        QString const path = archives() + QStringLiteral("/package.zip");
        {
            core::misc::ZipWriter writer(path);
            writer.setCompressionEnabled(package.compressed);
            for (Entry const& entry : package.entries)
                ASSERT_TRUE(writer.addEntry(QString::fromUtf8(entry.name), entry.contents));
            writer.closeZip();
        }
        QString const install = archives() + QStringLiteral("/package-install");
        QString const replaced = install + QLatin1Char('/') + QString::fromUtf8(package.entries.front().name);
        ASSERT_TRUE(test_support::writeFile(replaced, "an older one"));
        ASSERT_TRUE(test_support::writeFile(install + QStringLiteral("/other.txt"), "other"));

        core::misc::ZipExtractResult const result = ZipReader(path, package.kind).extractAll(install);
        ASSERT_TRUE(result.ok()) << result.reason.toStdString();

        std::map<QString, QByteArray> expected{{QStringLiteral("other.txt"), "other"}};
        for (Entry const& entry : package.entries) {
            QString name = QString::fromUtf8(entry.name);
            if (name.endsWith(QLatin1Char('/')))
                expected[name.chopped(1)] = "(folder)";
            else
                expected[name] = entry.contents;
            if (name.contains(QLatin1Char('/')))
                expected[name.section(QLatin1Char('/'), 0, 0)] = "(folder)";
        }
        EXPECT_EQ(filesUnder(install), expected);
        EXPECT_EQ(QFileInfo(replaced).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
        QDir(install).removeRecursively();
        QFile::remove(path);
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
