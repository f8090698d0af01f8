#include "libcore/data/import/media_files_extractor.h"

#include "libcore/misc/zip_reader.h"

#include "tests/support/hostile_archives.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace media_files_extractor_test {

using core::data::MediaFilesExtractor;

QString scriptPath()
{
    return QString::fromLocal8Bit(qgetenv("VZ_SOURCE_DIR")) + "/tests/libcore/data/make_package.py";
}

QJsonObject textEntry(QString const& name, QString const& text)
{
    return {{"name", name}, {"text", text}};
}

QJsonObject listEntry(QString const& text)
{
    return textEntry("media/media.json", text);
}

QString mediaList(QJsonArray const& files)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"file_list", files}}).toJson());
}

QJsonObject listed(QString const& name, QString const& archivePath, QString const& originalPath)
{
    return {{"name", name}, {"archive_path", archivePath}, {"orginal_path", originalPath}};
}

// Writes the package through the test's Python script; fails the test when the script does not end well.
void makePackage(QString const& path, QJsonArray const& entries)
{
    QProcess python;
    python.start("/usr/bin/python3", {scriptPath(), path});
    ASSERT_TRUE(python.waitForStarted(10000));
    python.write(QJsonDocument(QJsonObject{{"entries", entries}}).toJson());
    python.closeWriteChannel();
    bool const ended = python.waitForFinished(20000);
    if (!ended) {
        python.kill();
        python.waitForFinished();
    }
    ASSERT_TRUE(ended);
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

QByteArray readAll(QString const& path)
{
    return test_support::readFile(path);
}

void writeFile(QString const& path, QByteArray const& bytes)
{
    ASSERT_TRUE(test_support::writeFile(path, bytes)) << path.toStdString();
}

class MediaFilesExtractorTest : public ::testing::Test
{
protected:
    QString at(QString const& name) const { return QString::fromStdString(folder.str()) + "/" + name; }
    // What the folder holds besides the packages: the extracted files, and any temporary file left behind.
    std::string written() const
    {
        QStringList names = QDir(at({})).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList kept;
        for (QString const& name : names)
            if (!name.endsWith(".vzbox"))
                kept << name;
        return kept.join(", ").toStdString();
    }

    test_support::TempFolder folder;
};

TEST_F(MediaFilesExtractorTest, ListsThatAreMissingOrNotListsReadNothing)
{
    struct Case
    {
        char const* what;
        QJsonArray entries;
        bool opens;
    };
    QJsonArray const oneFile{listed("a.png", "media/0_a.png", "/src/a.png")};
    std::vector<Case> const cases{
        {"no list", {textEntry("preset.json", "{}")}, false},
        {"list under another folder", {textEntry("media.json", mediaList(oneFile))}, false},
        {"not JSON", {listEntry("{\"file_list\": [")}, false},
        {"root is an array", {listEntry("[{\"file_list\": []}]")}, false},
        {"no file_list", {listEntry("{\"files\": []}")}, false},
        {"file_list an object", {listEntry("{\"file_list\": {\"a\": 1}}")}, false},
        {"file_list a string", {listEntry("{\"file_list\": \"a.png\"}")}, false},
        {"file_list null", {listEntry("{\"file_list\": null}")}, false},
        {"empty file_list", {listEntry("{\"file_list\": []}")}, true},
        {"nesting deeper than the JSON reader follows", {listEntry(QString(100000, '['))}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const package = at("case.vzbox");
        QFile::remove(package);
        makePackage(package, c.entries);
        MediaFilesExtractor extractor;
        EXPECT_EQ(extractor.open(package), c.opens);
        EXPECT_FALSE(extractor.findByOriginalPath("/src/a.png"));
        EXPECT_FALSE(extractor.findByOriginalPath(""));
    }
    MediaFilesExtractor extractor;
    EXPECT_FALSE(extractor.open(at("missing.vzbox")));
    writeFile(at("not-a-zip.vzbox"), "this is no archive");
    EXPECT_FALSE(extractor.open(at("not-a-zip.vzbox")));
    EXPECT_FALSE(extractor.open(at({})));
}

// A project's media list of 400,000 files, 6 MB of text, cost 406 MB once parsed and kept. A list is now counted
// before it is parsed: up to its bound it opens, beyond it (or holding more values than such a list) it reads
// nothing, and memory stays near the text's size.
TEST_F(MediaFilesExtractorTest, ListsBeyondTheirBoundReadNothing)
{
    auto list = [](int files, QByteArray const& extra) {
        QByteArray text = "{" + extra + "\"file_list\": [";
        for (int i = 0; i < files; ++i) {
            QByteArray const n = QByteArray::number(i);
            text += (i ? ",{" : "{") + ("\"name\": \"" + n + ".png\", \"archive_path\": \"media/" + n +
                                        ".png\", \"orginal_path\": \"/p/" + n + ".png\"}");
        }
        return QString::fromUtf8(text + "]}");
    };
    struct Case
    {
        char const* what;
        QString text;
        bool opens;
    } const cases[] = {
        {"50,000 files", list(50000, ""), true},
        {"50,001 files", list(50001, ""), false},
        {"400,000 files", list(400000, ""), false},
        {"10 files beside 500,000 other values", list(10, "\"other\": [" + QByteArray("0,").repeated(499999) + "0], "),
         false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const package = at("list.vzbox");
        QFile::remove(package);
        makePackage(package, {listEntry(c.text)});
        test_support::resetPeakResident();
        long long const before = test_support::peakResidentKiB();
        MediaFilesExtractor extractor;
        EXPECT_EQ(extractor.open(package), c.opens);
        long long const peak = test_support::peakResidentKiB();
        EXPECT_EQ(bool(extractor.findByOriginalPath("/p/7.png")), c.opens);
        if (!c.opens && before > 0 && peak > 0)
            EXPECT_LT(peak - before, 64 * 1024) << "peak grew from " << before << " KiB to " << peak << " KiB";
    }
}

// A bad element ends the reading: what came before it stays, nothing after it is read. A null element and members
// of other plain types read as text.
TEST_F(MediaFilesExtractorTest, ElementsAreReadInOrderUntilOneIsMalformed)
{
    QString const list = R"({"file_list": [
        {"name": "a.png", "archive_path": "media/0_a.png", "orginal_path": "/src/a.png"},
        null,
        {"name": 7, "archive_path": true, "orginal_path": 1.5},
        {"orginal_path": "/src/only-path.png"},
        5,
        {"name": "late.png", "archive_path": "media/9_late.png", "orginal_path": "/src/late.png"}
    ]})";
    makePackage(at("p.vzbox"), {listEntry(list), textEntry("media/0_a.png", "A")});
    MediaFilesExtractor extractor;
    EXPECT_FALSE(extractor.open(at("p.vzbox")));
    auto const a = extractor.findByOriginalPath("/src/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "a.png");
    auto const null = extractor.findByOriginalPath("");
    ASSERT_TRUE(null);
    EXPECT_EQ(null->name(), "");
    auto const numbers = extractor.findByOriginalPath("1.5");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->name(), "7");
    auto const onlyPath = extractor.findByOriginalPath("/src/only-path.png");
    ASSERT_TRUE(onlyPath);
    EXPECT_EQ(onlyPath->name(), "");
    EXPECT_FALSE(onlyPath->extractTo(at("only-path.out")));
    EXPECT_FALSE(extractor.findByOriginalPath("/src/late.png"));

    // A member that holds an array or an object is as bad as a bad element.
    for (QString const member : {R"("name": ["x"])", R"("orginal_path": {"a": 1})", R"("archive_path": [])"}) {
        SCOPED_TRACE(member.toStdString());
        QFile::remove(at("m.vzbox"));
        makePackage(at("m.vzbox"), {listEntry(R"({"file_list": [{"orginal_path": "/first"}, {"orginal_path": "/x", )" +
                                              member + "}]}")});
        MediaFilesExtractor other;
        EXPECT_FALSE(other.open(at("m.vzbox")));
        EXPECT_TRUE(other.findByOriginalPath("/first"));
        EXPECT_FALSE(other.findByOriginalPath("/x"));
    }
}

TEST_F(MediaFilesExtractorTest, LookupIsExactAndLaterEntriesWin)
{
    makePackage(
        at("one.vzbox"),
        {listEntry(mediaList({listed("clip.mov", "media/0_clip.mov", "/home/u/Clip.mov"),
                              listed("logo.png", "media/1_logo.png", "/home/u/logo.png"),
                              listed("logo.png", "media/2_logo.png", "/home/u/logo.png"),
                              listed("Überblick.png", "media/3_Überblick.png", "/home/ü/Видео/Überblick.png")})),
         textEntry("media/0_clip.mov", "clip one"), textEntry("media/1_logo.png", "first logo"),
         textEntry("media/2_logo.png", "second logo"), textEntry("media/3_Überblick.png", "overview")});
    makePackage(at("two.vzbox"), {listEntry(mediaList({listed("clip.mov", "media/0_clip.mov", "/home/u/Clip.mov"),
                                                       listed("b.png", "media/1_b.png", "/other/b.png")})),
                                  textEntry("media/0_clip.mov", "clip two"), textEntry("media/1_b.png", "b")});

    MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(at("one.vzbox")));
    auto const logo = extractor.findByOriginalPath("/home/u/logo.png");
    ASSERT_TRUE(logo);
    ASSERT_TRUE(logo->extractTo(at("logo.out")));
    EXPECT_EQ(readAll(at("logo.out")), "second logo");
    auto const firstClip = extractor.findByOriginalPath("/home/u/Clip.mov");
    // Names and paths are UTF-8 in the list, also in the archive's entry names.
    auto const overview = extractor.findByOriginalPath(QString::fromUtf8("/home/ü/Видео/Überblick.png"));
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->name(), QString::fromUtf8("Überblick.png"));
    ASSERT_TRUE(overview->extractTo(at("overview.out")));
    EXPECT_EQ(readAll(at("overview.out")), "overview");

    for (QString const near : {"/home/u/clip.mov", "/home/u/CLIP.MOV", "/home/u/./Clip.mov", "/home/u//Clip.mov",
                               "/home/x/../u/Clip.mov", "/home/u/Clip.mov/", " /home/u/Clip.mov", "Clip.mov"})
        EXPECT_FALSE(extractor.findByOriginalPath(near)) << near.toStdString();

    // A second package adds to the first; a path both list goes to the second package's file.
    ASSERT_TRUE(extractor.open(at("two.vzbox")));
    EXPECT_TRUE(extractor.findByOriginalPath("/home/u/logo.png"));
    EXPECT_TRUE(extractor.findByOriginalPath("/other/b.png"));
    ASSERT_TRUE(extractor.findByOriginalPath("/home/u/Clip.mov")->extractTo(at("clip.out")));
    EXPECT_EQ(readAll(at("clip.out")), "clip two");
    // The replaced entry still belongs to whoever holds it, and still reads from its own package.
    ASSERT_TRUE(firstClip->extractTo(at("first-clip.out")));
    EXPECT_EQ(readAll(at("first-clip.out")), "clip one");

    // An entry outlives its extractor.
    std::shared_ptr<MediaFilesExtractor::IMediaFile> kept;
    {
        MediaFilesExtractor scoped;
        ASSERT_TRUE(scoped.open(at("two.vzbox")));
        kept = scoped.findByOriginalPath("/other/b.png");
    }
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->extractTo(at("b.out")));
    EXPECT_EQ(readAll(at("b.out")), "b");
}

TEST_F(MediaFilesExtractorTest, ExtractsWholeEntriesOnly)
{
    QJsonArray const files{
        listed("big.bin", "media/0_big.bin", "/big"), listed("packed.bin", "media/1_packed.bin", "/packed"),
        listed("empty.png", "media/2_empty.png", "/empty"), listed("gone.png", "media/3_gone.png", "/gone"),
        listed("broken.bin", "media/4_broken.bin", "/broken")};
    makePackage(at("p.vzbox"), {listEntry(mediaList(files)),
                                QJsonObject{{"name", "media/0_big.bin"}, {"random", 3 * 1024 * 1024 + 17}},
                                QJsonObject{{"name", "media/1_packed.bin"}, {"zeros", 500000}, {"deflate", true}},
                                QJsonObject{{"name", "media/2_empty.png"}, {"zeros", 0}},
                                QJsonObject{{"name", "media/4_broken.bin"}, {"random", 200000}, {"flip", true}}});
    MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(at("p.vzbox")));

    // The big entry comes out byte for byte as Python's reader reads it.
    ASSERT_TRUE(extractor.findByOriginalPath("/big")->extractTo(at("big.out")));
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))",
                  at("p.vzbox"), "media/0_big.bin"});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(readAll(at("big.out")), python.readAllStandardOutput());
    ASSERT_TRUE(extractor.findByOriginalPath("/packed")->extractTo(at("packed.out")));
    EXPECT_EQ(readAll(at("packed.out")), QByteArray(500000, '\0'));

    // A zero-byte entry, a listed entry the archive lacks and an entry that fails its checksum create nothing.
    EXPECT_FALSE(extractor.findByOriginalPath("/empty")->extractTo(at("empty.out")));
    EXPECT_FALSE(extractor.findByOriginalPath("/gone")->extractTo(at("gone.out")));
    EXPECT_FALSE(extractor.findByOriginalPath("/broken")->extractTo(at("broken.out")));
    // Nor does a destination that cannot be written.
    EXPECT_FALSE(extractor.findByOriginalPath("/big")->extractTo(at("no-such-folder/big.out")));
    EXPECT_FALSE(extractor.findByOriginalPath("/big")->extractTo(at({})));
    EXPECT_EQ(written(), "big.out, packed.out");

    // Over an existing file: a failed extraction leaves it as it was, a whole one replaces it.
    writeFile(at("target.png"), "old contents");
    for (char const* failing : {"/empty", "/gone", "/broken"}) {
        EXPECT_FALSE(extractor.findByOriginalPath(failing)->extractTo(at("target.png"))) << failing;
        EXPECT_EQ(readAll(at("target.png")), "old contents") << failing;
    }
    ASSERT_TRUE(extractor.findByOriginalPath("/packed")->extractTo(at("target.png")));
    EXPECT_EQ(readAll(at("target.png")), QByteArray(500000, '\0'));
    EXPECT_EQ(written(), "big.out, packed.out, target.png");
}

// An entry of 4 GiB and more is in the ZIP64 form, which the reader takes. This one's directory declares far more
// than the megabytes it stores: it is refused once its data runs out, and nothing is written.
TEST_F(MediaFilesExtractorTest, AnEntryBeyondFourGiBThatStoresLessIsRefusedUnwritten)
{
    qint64 const fourGiB = qint64(4) << 30;
    makePackage(at("p.vzbox"), {listEntry(mediaList({listed("huge.bin", "media/0_huge.bin", "/huge")})),
                                QJsonObject{{"name", "media/0_huge.bin"}, {"zeros", 46000000}, {"declare", fourGiB}}});
    {
        core::misc::ZipReader const reader(at("p.vzbox"), core::misc::ZipArchiveKind::Project);
        ASSERT_EQ(reader.fileName(1), "media/0_huge.bin");
        ASSERT_EQ(reader.fileSize(1), fourGiB);
    }
    MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(at("p.vzbox")));
    writeFile(at("huge.out"), "old");
    EXPECT_FALSE(extractor.findByOriginalPath("/huge")->extractTo(at("huge.out")));
    EXPECT_EQ(readAll(at("huge.out")), "old");
    EXPECT_FALSE(extractor.findByOriginalPath("/huge")->extractTo(at("new.out")));
    EXPECT_EQ(written(), "huge.out");
}

TEST_F(MediaFilesExtractorTest, PackageRemovedAfterOpen)
{
    makePackage(at("p.vzbox"),
                {listEntry(mediaList({listed("a.png", "media/0_a.png", "/a.png")})), textEntry("media/0_a.png", "A")});
    MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(at("p.vzbox")));
    ASSERT_TRUE(QFile::remove(at("p.vzbox")));
    auto const file = extractor.findByOriginalPath("/a.png");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name(), "a.png");
    EXPECT_FALSE(file->extractTo(at("a.out")));
    // Something else at the package's place is read for what it is.
    writeFile(at("p.vzbox"), "no archive any more");
    EXPECT_FALSE(file->extractTo(at("a.out")));
    EXPECT_EQ(written(), "");
}

// Names from the list and the archive are kept as given and used only as names: whatever they say, extraction
// writes the one destination it is handed and nothing else.
TEST_F(MediaFilesExtractorTest, HostileNamesStayNames)
{
    QDir(at({})).mkpath("pkg/deep");
    QString const package = at("pkg/deep/p.vzbox");
    QStringList const names{"", ".", "..", "a/../../b.png", ".bashrc", "/etc/passwd", "../../escape.txt"};
    QJsonArray files;
    QJsonArray entries;
    for (int i = 0; i < names.size(); ++i) {
        files.append(listed(names[i], names[i], QString("/orig/%1").arg(i)));
        if (!names[i].isEmpty() && names[i] != "." && names[i] != "..")
            entries.append(textEntry(names[i], QString("entry %1").arg(i)));
    }
    entries.prepend(listEntry(mediaList(files)));
    makePackage(package, entries);

    MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(package));
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        auto const file = extractor.findByOriginalPath(QString("/orig/%1").arg(i));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->name(), names[i]);
        QString const destination = at(QString("out-%1").arg(i));
        bool const present = !names[i].isEmpty() && names[i] != "." && names[i] != "..";
        EXPECT_EQ(file->extractTo(destination), present);
        if (present) {
            EXPECT_EQ(readAll(destination), QString("entry %1").arg(i).toUtf8());
        }
    }
    QStringList outs;
    for (int i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty() && names[i] != "." && names[i] != "..")
            outs << QString("out-%1").arg(i);
    EXPECT_EQ(written(), outs.join(", ").toStdString());
    for (char const* stray : {"pkg/b.png", "b.png", "escape.txt", "pkg/escape.txt", "pkg/.bashrc", "pkg/deep/.bashrc"})
        EXPECT_FALSE(QFile::exists(at(stray))) << stray;
}

// Archives crafted to break readers (bad directories, bombs, ZIP64 tricks) are refused or read as packages
// without a media list; none of them throws.
TEST_F(MediaFilesExtractorTest, HostileArchivesOpenAsNoList)
{
    QString const hostile = at("hostile");
    ASSERT_TRUE(QDir().mkpath(hostile));
    test_support::makeHostileArchives(hostile);
    QStringList const archives = QDir(hostile).entryList({"*.zip"}, QDir::Files);
    ASSERT_GE(archives.size(), 10);
    MediaFilesExtractor extractor;
    for (QString const& archive : archives)
        EXPECT_FALSE(extractor.open(hostile + "/" + archive)) << archive.toStdString();
    EXPECT_FALSE(extractor.findByOriginalPath(""));
}

} // namespace media_files_extractor_test
