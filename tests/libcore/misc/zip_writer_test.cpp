#include "libcore/misc/zip_writer.h"

#include "libcore/misc/zip_reader.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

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
    int marked = 0;
    for (QByteArray const& line : run("zipinfo", {"-s", path("out.zip")}).split('\n')) {
        if (line.contains(" unx ")) {
            EXPECT_TRUE(line.startsWith("-rw-------")) << line.toStdString();
            ++marked;
        }
    }
    EXPECT_EQ(marked, 4);
    EXPECT_EQ(run("unzip", {"-p", path("out.zip"), "project.json"}), text);
    EXPECT_EQ(run("unzip", {"-p", path("out.zip"), "media/clip.bin"}), binary);
    EXPECT_EQ(run("unzip", {"-p", path("out.zip"), "media/notes.txt"}), fromDevice);

    ZipReader reader(path("out.zip"));
    ASSERT_EQ(reader.fileCount(), 4);
    EXPECT_EQ(reader.unzipFile("media/clip.bin"), binary);
}

// A Qt resource has no file on disk to be read at the close: it is taken in at once, and the archive is whole.
TEST_F(ZipWriterTest, AQtResourceIsAnEntryLikeAFile)
{
    QString const resource = QStringLiteral(":/files_test/files_test_data/compressible.txt");
    QFile original(resource);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray const bytes = original.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    {
        ZipWriter writer(path("resource.zip"));
        EXPECT_TRUE(writer.addEntry("media/0_compressible.txt", resource));
        EXPECT_TRUE(writer.addEntry("media/missing.txt", QStringLiteral(":/files_test/no_such_file")) == false);
        EXPECT_TRUE(writer.closeZip());
    }
    run("unzip", {"-tq", path("resource.zip")});
    EXPECT_EQ(run("unzip", {"-p", path("resource.zip"), "media/0_compressible.txt"}), bytes);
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

// A duplicate name would make the archive say two things under one name: the second add is refused and the first
// entry stays.
TEST_F(ZipWriterTest, ARepeatedNameIsRefused)
{
    {
        ZipWriter writer(path("r.zip"));
        EXPECT_TRUE(writer.addEntry("a.txt", QByteArray("first")));
        EXPECT_FALSE(writer.addEntry("a.txt", QByteArray("second")));
        EXPECT_FALSE(writer.addEntry("a.txt", path("r.zip")));
        EXPECT_TRUE(writer.addEntry("b.txt", QByteArray("other")));
        EXPECT_FALSE(writer.addEntry("", QByteArray("no name")));
        EXPECT_TRUE(writer.closeZip());
    }
    EXPECT_EQ(unzipNames(path("r.zip")), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(run("unzip", {"-p", path("r.zip"), "a.txt"}), "first");
}

// The archive is written when it is closed: a file added by its path that is gone or shorter by then fails the close
// instead of being reported as written, and a later close says the same.
TEST_F(ZipWriterTest, AFileThatChangedBeforeTheCloseFailsIt)
{
    for (bool removed : {true, false}) {
        SCOPED_TRACE(removed ? "removed" : "cut short");
        ASSERT_TRUE(test_support::writeFile(path("media.bin"), randomBytes(100000)));
        ZipWriter writer(path("late.zip"));
        ASSERT_TRUE(writer.addEntry("media.bin", path("media.bin")));
        if (removed) {
            ASSERT_TRUE(QFile::remove(path("media.bin")));
        } else {
            ASSERT_TRUE(QFile::resize(path("media.bin"), 1000));
        }
        EXPECT_FALSE(writer.closeZip());
        EXPECT_FALSE(writer.closeZip());
        EXPECT_EQ(QFileInfo(path("late.zip")).size(), 0);
    }
}

// A disk that fills up while the archive is written: the close says so, the archive's file is left empty and no
// file of the writer's own stays beside it. The child's files may grow to 1 MiB only (RLIMIT_FSIZE), so the archive
// of 3 MiB cannot be written whole.
TEST_F(ZipWriterTest, AWriteThatFailsFailsTheClose)
{
    test_support::runChild("ZipWriterChild.DISABLED_WritesPastTheFileSizeLimit",
                           {{QStringLiteral("VZ_ZIP_FOLDER"), QString::fromStdString(temp.str())}});
    EXPECT_EQ(QDir(QString::fromStdString(temp.str())).entryList(QDir::Files), QStringList{"full.zip"});
    EXPECT_EQ(QFileInfo(path("full.zip")).size(), 0);
}

TEST(ZipWriterChild, DISABLED_WritesPastTheFileSizeLimit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit const limit{1 << 20, 1 << 20};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ZipWriter writer(QString::fromUtf8(std::getenv("VZ_ZIP_FOLDER")) + QStringLiteral("/full.zip"));
    writer.setCompressionEnabled(false);
    ASSERT_TRUE(writer.addEntry("media.bin", randomBytes(3 << 20)));
    EXPECT_FALSE(writer.closeZip());
}

// No entries: the end record alone, which unzip and Python read as an empty archive.
TEST_F(ZipWriterTest, AnArchiveWithoutEntries)
{
    {
        ZipWriter writer(path("empty.zip"));
        EXPECT_TRUE(writer.closeZip());
    }
    EXPECT_EQ(QFileInfo(path("empty.zip")).size(), 22);
    EXPECT_EQ(run("python3", {"-c", "import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))",
                              path("empty.zip")}),
              "0\n");
    EXPECT_EQ(ZipReader(path("empty.zip")).fileCount(), 0);
}

// Past 65,535 entries the writer takes the ZIP64 form; unzip, Python and our reader read every entry.
TEST_F(ZipWriterTest, MoreEntriesThanTheClassicFormCounts)
{
    int const count = 70000;
    {
        ZipWriter writer(path("many.zip"));
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(writer.addEntry(QStringLiteral("e%1").arg(i, 5, 10, QLatin1Char('0')), QByteArray::number(i)));
        ASSERT_TRUE(writer.closeZip());
    }
    EXPECT_TRUE(test_support::readFile(path("many.zip")).contains(QByteArray("PK\x06\x06", 4))) << "a ZIP64 end record";
    run("unzip", {"-tq", path("many.zip")});
    EXPECT_EQ(run("python3", {"-c",
                              "import sys, zipfile\n"
                              "z = zipfile.ZipFile(sys.argv[1])\n"
                              "assert z.testzip() is None\n"
                              "print(len(z.namelist()), z.read('e69999').decode())",
                              path("many.zip")}),
              "70000 69999\n");
    ZipReader reader(path("many.zip"));
    ASSERT_EQ(reader.fileCount(), count);
    EXPECT_EQ(reader.unzipFile(QStringLiteral("e69999")), "69999");
    EXPECT_EQ(reader.unzipFile(0u), "0");
}

// Takes what it is given and keeps nothing: a large entry read through it costs no memory.
class DiscardingDevice : public QIODevice
{
public:
    DiscardingDevice() { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(char const*, qint64 length) override
    {
        written += length;
        return length;
    }
};

// A folder for the sparse source of the large archive, removed with what is in it at the end. It lies in /dev/shm
// where there is one: a file system in memory reads a hole as zeros without allocating, zeroing and caching a page
// for every 4 KiB of it, which costs seven processor seconds on a disk's file system for 4 GiB.
class SparseSourceFolder
{
public:
    SparseSourceFolder()
    {
        std::error_code error;
        std::filesystem::path const parent =
            std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK | X_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string pattern = (parent / "vz-sparse-source.XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~SparseSourceFolder()
    {
        std::error_code error;
        if (!path_.empty())
            std::filesystem::remove_all(path_, error);
    }
    SparseSourceFolder(SparseSourceFolder const&) = delete;
    SparseSourceFolder& operator=(SparseSourceFolder const&) = delete;

    bool made() const { return !path_.empty(); }
    QString file(QString const& name) const { return QString::fromStdString((path_ / name.toStdString()).string()); }

private:
    std::filesystem::path path_;
};

// A member of 4 GiB and 64 MiB, stored as project packages store their media, from a sparse file: the member and the
// archive are both past 4 GiB, the most the 32-bit fields hold. Written once for the suite.
class ZipWriterLargeTest : public ::testing::Test
{
protected:
    static constexpr qint64 size = (qint64(4) << 30) + (qint64(64) << 20);

    static void SetUpTestSuite()
    {
        temp = new test_support::TempFolder;
        SparseSourceFolder const source;
        ASSERT_TRUE(source.made());
        QString const sparsePath = source.file("huge.bin");
        {
            QFile sparse(sparsePath);
            ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
            ASSERT_TRUE(sparse.resize(size));
            ASSERT_TRUE(sparse.seek(size - 4));
            ASSERT_EQ(sparse.write("tail"), 4);
        }
        ZipWriter writer(archive());
        writer.setCompressionEnabled(false);
        ASSERT_TRUE(writer.addEntry("project.json", QByteArray("{}")));
        ASSERT_TRUE(writer.addEntry("media/huge.bin", sparsePath));
        ASSERT_TRUE(writer.addEntry("after.txt", QByteArray("after")));
        ASSERT_TRUE(writer.closeZip());
        ASSERT_TRUE(QFile::remove(sparsePath));
    }
    static void TearDownTestSuite()
    {
        delete temp;
        temp = nullptr;
    }
    static QString in(QString const& name) { return QString::fromStdString(temp->str()) + QLatin1Char('/') + name; }
    static QString archive() { return in(QStringLiteral("huge.zip")); }

    // Reading 4 GiB takes some seconds, more than runProgram() waits.
    static QByteArray runLong(QString const& program, QStringList const& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        bool const ended = process.waitForFinished(50000);
        QByteArray const output = process.readAllStandardOutput() + process.readAllStandardError();
        EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            << program.toStdString() << ": " << output.toStdString();
        return output;
    }

    static test_support::TempFolder* temp;
};

test_support::TempFolder* ZipWriterLargeTest::temp = nullptr;

// unzip reads the ZIP64 records: the member's size from its extra field, and the entry behind the member, whose
// header lies past 4 GiB, checks whole. (Checking the member itself costs unzip half a minute; Python and our reader
// check its every byte below.)
TEST_F(ZipWriterLargeTest, UnzipReadsItsZip64Records)
{
    EXPECT_GT(QFileInfo(archive()).size(), size);
    std::map<std::string, EntryInfo> const entries = zipinfo(archive());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at("media/huge.bin").size, size);
    EXPECT_EQ(entries.at("media/huge.bin").method, "stor");
    EXPECT_TRUE(runLong("unzip", {"-tq", archive(), "after.txt", "project.json"}).contains("No errors detected"));
    EXPECT_EQ(run("unzip", {"-p", archive(), "after.txt"}), "after");
}

TEST_F(ZipWriterLargeTest, PythonReadsItWhole)
{
    EXPECT_EQ(runLong("python3", {"-c",
                                  "import sys, zipfile\n"
                                  "z = zipfile.ZipFile(sys.argv[1])\n"
                                  "assert z.testzip() is None\n"
                                  "print(' '.join('%s=%d' % (i.filename, i.file_size) for i in z.infolist()))",
                                  archive()}),
              "project.json=2 media/huge.bin=4362076160 after.txt=5\n");
}

TEST_F(ZipWriterLargeTest, OurReaderGivesTheMemberWhole)
{
    ZipReader reader(archive(), core::misc::ZipArchiveKind::Project);
    ASSERT_EQ(reader.fileCount(), 3);
    EXPECT_EQ(reader.fileSize(1), size);
    EXPECT_EQ(reader.unzipFile(QStringLiteral("after.txt")), "after");
    EXPECT_TRUE(reader.unzipFile(1u).isEmpty()) << "too large for memory";
    DiscardingDevice sink;
    core::misc::ZipExtractResult const result = reader.extractTo(1, sink);
    EXPECT_TRUE(result.ok()) << result.reason.toStdString();
    EXPECT_EQ(sink.written, size);
}

} // namespace
