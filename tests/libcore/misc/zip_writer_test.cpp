#include "libcore/misc/zip_writer.h"

#include "libcore/misc/zip_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace {

using core::misc::ZipReader;
using core::misc::ZipWriter;

using test_support::randomBytes;

QByteArray run(QString const& program, QStringList const& arguments)
{
    return test_support::runProgram(program, arguments);
}

struct EntryInfo
{
    std::string method; // zipinfo's: "stor" or "defN" (and the other deflate levels)
    qint64 size = 0;
    qint64 compressedSize = 0;
};

// zipinfo -l: "-rw-r--r--  3.0 unx   14500 tx     1234 defN 24-Dec-16 01:45 name"
std::map<std::string, EntryInfo> zipinfo(QString const& archive)
{
    std::map<std::string, EntryInfo> entries;
    for (QByteArray const& line : run("zipinfo", {"-l", archive}).split('\n')) {
        QList<QByteArray> const f = line.simplified().split(' ');
        if (f.size() < 10 || f.at(1).isEmpty() || !QChar(f.at(1).at(0)).isDigit())
            continue;
        EntryInfo info;
        info.size = f.at(3).toLongLong();
        info.compressedSize = f.at(5).toLongLong();
        info.method = f.at(6).toStdString();
        entries[line.mid(line.indexOf(f.at(8)) + f.at(8).size() + 1).toStdString()] = info;
    }
    return entries;
}

QStringList unzipNames(QString const& archive)
{
    return QString::fromUtf8(run("unzip", {"-Z1", archive})).split('\n', Qt::SkipEmptyParts);
}

using test_support::errorOf;

class ZipWriterTest : public ::testing::Test
{
protected:
    QString path(QString const& name) const { return QString::fromStdString(temp.str()) + QLatin1Char('/') + name; }

    test_support::TempFolder temp;
};

// All three kinds of entry, in call order and under the given names, read back by unzip (which checks every CRC).
TEST_F(ZipWriterTest, UnzipReadsWhatWeWrite)
{
    QByteArray const text = QByteArray("{\"key\": \"value\"}\n").repeated(300);
    QByteArray const binary = randomBytes(50000);
    QByteArray const fromDevice = "device contents";
    {
        QFile source(path("source.bin"));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(binary);
    }
    QBuffer device;
    device.setData(fromDevice);
    {
        ZipWriter writer(path("out.zip"));
        EXPECT_TRUE(writer.isOpen());
        EXPECT_TRUE(writer.addEntry("project.json", text));
        EXPECT_TRUE(writer.addEntry("media/clip.bin", path("source.bin")));
        EXPECT_TRUE(writer.addEntry("media/notes.txt", &device));
        EXPECT_FALSE(device.isOpen()) << "a device the writer opened is closed again";
        EXPECT_TRUE(writer.addEntry("empty", QByteArray()));
        EXPECT_TRUE(writer.closeZip());
        EXPECT_FALSE(writer.isOpen());
    }
    run("unzip", {"-tq", path("out.zip")});
    EXPECT_EQ(unzipNames(path("out.zip")), (QStringList{"project.json", "media/clip.bin", "media/notes.txt", "empty"}));
    EXPECT_EQ(run("unzip", {"-p", path("out.zip"), "project.json"}), text);
    EXPECT_EQ(run("unzip", {"-p", path("out.zip"), "media/clip.bin"}), binary);
    EXPECT_EQ(run("unzip", {"-p", path("out.zip"), "media/notes.txt"}), fromDevice);

    ZipReader reader(path("out.zip"));
    ASSERT_EQ(reader.fileCount(), 4);
    EXPECT_EQ(reader.unzipFile("media/clip.bin"), binary);
}

struct PolicyCase
{
    char const* label;
    int enabled; // -1: left at the default
    char const* textMethod;
    char const* tinyMethod; // QZipWriter's own choice stores entries below 64 bytes
};

class ZipWriterPolicy : public ZipWriterTest, public ::testing::WithParamInterface<PolicyCase>
{
};

TEST_P(ZipWriterPolicy, MethodPerEntry)
{
    PolicyCase const& c = GetParam();
    QByteArray const text = QByteArray("compress me ").repeated(1000);
    QByteArray const tiny = "a few bytes";
    {
        ZipWriter writer(path("p.zip"));
        if (c.enabled >= 0)
            writer.setCompressionEnabled(c.enabled != 0);
        ASSERT_TRUE(writer.addEntry("text.txt", text));
        ASSERT_TRUE(writer.addEntry("tiny.txt", tiny));
        writer.closeZip();
    }
    run("unzip", {"-tq", path("p.zip")});
    auto const entries = zipinfo(path("p.zip"));
    ASSERT_EQ(entries.size(), 2u);
    EntryInfo const& t = entries.at("text.txt");
    EntryInfo const& n = entries.at("tiny.txt");
    EXPECT_EQ(t.method.substr(0, 3), std::string(c.textMethod).substr(0, 3));
    EXPECT_EQ(n.method.substr(0, 3), std::string(c.tinyMethod).substr(0, 3));
    EXPECT_EQ(t.size, text.size());
    EXPECT_EQ(n.size, tiny.size());
    if (t.method == "stor") {
        EXPECT_EQ(t.compressedSize, t.size);
    } else {
        EXPECT_LT(t.compressedSize, t.size);
    }
    if (n.method == "stor") {
        EXPECT_EQ(n.compressedSize, n.size);
    }
}

INSTANTIATE_TEST_SUITE_P(Policies, ZipWriterPolicy,
                         ::testing::Values(PolicyCase{"default", -1, "defN", "defN"},
                                           PolicyCase{"off", 0, "stor", "stor"}, PolicyCase{"auto", 1, "defN", "stor"}),
                         [](auto const& info) { return std::string(info.param.label); });

TEST_F(ZipWriterTest, PolicyAppliesToLaterEntries)
{
    QByteArray const text = QByteArray("compress me ").repeated(1000);
    {
        ZipWriter writer(path("mixed.zip"));
        writer.addEntry("first.txt", text);
        writer.setCompressionEnabled(false);
        writer.addEntry("second.txt", text);
    }
    auto const entries = zipinfo(path("mixed.zip"));
    EXPECT_EQ(entries.at("first.txt").method.substr(0, 3), "def");
    EXPECT_EQ(entries.at("second.txt").method, "stor");
    EXPECT_EQ(entries.at("second.txt").compressedSize, text.size());
}

TEST_F(ZipWriterTest, ReplacesAnExistingFile)
{
    {
        QFile old(path("x.zip"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'o'));
    }
    {
        ZipWriter writer(path("x.zip"));
        writer.addEntry("only", QByteArray("1"));
    }
    EXPECT_EQ(unzipNames(path("x.zip")), QStringList{"only"});
    EXPECT_LT(QFileInfo(path("x.zip")).size(), 1000);
}

TEST_F(ZipWriterTest, RefusesPathsThatCannotBeCreated)
{
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    for (QString const& target : {path("missing/x.zip"), path("folder"), QString()})
        EXPECT_EQ(errorOf([&] { ZipWriter w(target); }), "Can't create zip file.") << target.toStdString();
}

// A failed add leaves the archive usable: later entries go in, the failed one is not there.
TEST_F(ZipWriterTest, FailedAddsLeaveTheArchiveUsable)
{
    {
        ZipWriter writer(path("f.zip"));
        EXPECT_FALSE(writer.addEntry("missing", path("no-such-file")));
        EXPECT_FALSE(writer.addEntry("null", static_cast<QIODevice*>(nullptr)));
        QFile unopenable(path("no-such-file"));
        EXPECT_FALSE(writer.addEntry("device", &unopenable));
        QBuffer writeOnly;
        writeOnly.open(QIODevice::WriteOnly);
        EXPECT_FALSE(writer.addEntry("write-only", &writeOnly));
        EXPECT_TRUE(writer.addEntry("after", QByteArray("still fine")));
        writer.closeZip();
    }
    run("unzip", {"-tq", path("f.zip")});
    EXPECT_EQ(unzipNames(path("f.zip")), QStringList{"after"});
}

TEST_F(ZipWriterTest, EntriesAfterCloseAreNotInTheArchive)
{
    ZipWriter writer(path("c.zip"));
    writer.addEntry("in", QByteArray("a"));
    writer.closeZip();
    QByteArray const closed = [&] {
        QFile f(path("c.zip"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(writer.addEntry("late", QByteArray("b")));
    EXPECT_TRUE(writer.closeZip());
    QFile f(path("c.zip"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), closed);
    EXPECT_EQ(unzipNames(path("c.zip")), QStringList{"in"});
}

} // namespace
