/*
 * Checks the zip reader and the entry-name rules against archives that the zip tool and Python's
 * zipfile make while the tests run, so the expected names and contents come from a writer other
 * than the reader. The fixture gives a test its own temporary folder; a test writes input files
 * there, runs the outside program in it, then opens the result by path, from bytes or both.
 * Failures are compared by their exact message text, which errorOf() takes from the exception.
 * Later tests extract into folders and list what is there afterwards, so that a stray file shows
 * as well as a missing one.
 */
#include "libcore/misc/zip_reader.h"

#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using core::misc::isSafeZipEntryName;
using core::misc::safeZipEntryPath;
using core::misc::ZipReader;

using test_support::errorOf;
using test_support::randomBytes;
using test_support::readFile;

// The folder is the program's working directory, so the bare archive names in the arguments land
// there, and entries get names relative to it.
QString run(QString const& program, QStringList const& arguments, QString const& folder)
{
    return QString::fromUtf8(test_support::runProgram(program, arguments, folder));
}

// Writes the file, making its folder; one that cannot be written whole fails the test.
void writeOrFail(QString const& path, QByteArray const& contents)
{
    // A failed ASSERT leaves only this function, not the test that called it: the test is marked
    // as failed but its next lines still run.
    ASSERT_TRUE(test_support::writeFile(path, contents)) << path.toStdString();
}

class ZipReaderTest : public ::testing::Test
{
protected:
    // An empty name gives the folder itself with a slash at its end, which is how the tests name
    // the working directory for run().
    QString path(QString const& name) const { return QString::fromStdString(temp.str()) + QLatin1Char('/') + name; }

    // GoogleTest builds a new fixture object for each test, so archives with the same name in two
    // tests never meet.
    test_support::TempFolder temp;
};

// Archives made by the zip tool, deflated and stored, with their folder entries, read from a file and from bytes.
TEST_F(ZipReaderTest, ReadsWhatZipMakes)
{
    QByteArray const text = QByteArray("A line that compresses well.\n").repeated(500);
    QByteArray const binary = randomBytes(70000);
    writeOrFail(path("pack/readme.txt"), text);
    writeOrFail(path("pack/sub/data.bin"), binary);
    writeOrFail(path("pack/sub/empty"), QByteArray());

    // The first set of options lets zip deflate, while -0 stores; -r takes in the folders, which
    // then have entries of their own.
    for (QStringList const& options : {QStringList{"-q", "-r"}, QStringList{"-q", "-0", "-r"}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        // zip updates an archive that is already there, so the one from the round before has to go
        // first.
        QFile::remove(path("pack.zip"));
        run("zip", options + QStringList{"pack.zip", "pack"}, path(""));
        // unzip lists one name to a line in the order of the directory, which gives a second
        // opinion on both the count and the order of the entries.
        QStringList const expected = run("unzip", {"-Z1", "pack.zip"}, path("")).split('\n', Qt::SkipEmptyParts);
        // Makes sure that folder entries were really written, or the checks on them below would
        // test nothing.
        ASSERT_TRUE(expected.contains("pack/sub/"));

        ZipReader fromFile(path("pack.zip"));
        ZipReader fromBytes(readFile(path("pack.zip")));
        for (ZipReader const* reader : {&fromFile, &fromBytes}) {
            ASSERT_EQ(reader->fileCount(), expected.size());
            for (int i = 0; i < expected.size(); ++i)
                EXPECT_EQ(reader->fileName(unsigned(i)), expected.at(i));
            EXPECT_TRUE(reader->hasFile("pack/"));
            EXPECT_TRUE(reader->isFileContains("pack/sub/data.bin"));
            EXPECT_EQ(reader->unzipFile("pack/readme.txt"), text);
            EXPECT_EQ(reader->unzipFile("pack/sub/data.bin"), binary);
            EXPECT_TRUE(reader->unzipFile("pack/sub/empty").isEmpty());
            EXPECT_TRUE(reader->unzipFile("pack/sub/").isEmpty());
            // The listing's position serves as the reader's index because the loop above has just
            // shown that both have the same order.
            int const index = expected.indexOf("pack/sub/data.bin");
            EXPECT_EQ(reader->unzipFile(unsigned(index)), binary);
        }
    }
}

// A caller's own cap counts every entry and is a bound the archive may reach; an archive that small is never held to
// the archive's ratio, however well it compresses.
TEST_F(ZipReaderTest, ACapBoundsTheSumOfAllEntries)
{
    writeOrFail(path("capped/a.bin"), randomBytes(100000));
    writeOrFail(path("capped/b.bin"), randomBytes(100000));
    writeOrFail(path("capped/spaces.txt"), QByteArray(100000, ' '));
    run("zip", {"-q", "-r", "capped.zip", "capped"}, path(""));
    // Three files and the entry for the folder "capped/", which adds nothing to the sum.
    ASSERT_EQ(ZipReader(path("capped.zip")).fileCount(), 4);

    struct Case
    {
        qint64 cap;
        char const* error;
    };
    // The files add up to 3 * 100000 = 300000 bytes: a cap of exactly that passes, and one byte
    // less is refused with the cap in the message.
    for (Case const& c :
         {Case{300000, "(no error)"}, Case{299999, "The zip archive inflates to more than 299999 bytes."}}) {
        SCOPED_TRACE(c.cap);
        auto const limits = core::misc::ZipLimits::withCap(c.cap);
        // Nothing is read from the reader here, so the refusal has to come from the constructor,
        // on the path form and the bytes form alike.
        EXPECT_EQ(errorOf([&] { ZipReader reader(path("capped.zip"), limits); }), c.error);
        EXPECT_EQ(errorOf([&] { ZipReader reader(readFile(path("capped.zip")), limits); }), c.error);
    }
    EXPECT_EQ(errorOf([&] { ZipReader reader(path("capped.zip"), core::misc::ZipArchiveKind::Title); }), "(no error)");
}

TEST_F(ZipReaderTest, NamesMatchExactly)
{
    writeOrFail(path("Readme.TXT"), "x");
    run("zip", {"-q", "a.zip", "Readme.TXT"}, path(""));
    ZipReader reader(path("a.zip"));
    EXPECT_TRUE(reader.hasFile("Readme.TXT"));
    // In turn: other case in the stem, other case in the extension, a name cut short, a slash in
    // front, and an empty name.
    for (char const* other : {"readme.TXT", "Readme.txt", "Readme.TX", "/Readme.TXT", ""}) {
        EXPECT_FALSE(reader.hasFile(other)) << other;
        EXPECT_FALSE(reader.isFileContains(other)) << other;
    }
}

// Names that QZipReader would report tidied ("hidden", "dot.txt", "dir") are listed as stored and can be read back.
TEST_F(ZipReaderTest, KeepsStoredNames)
{
    run("python3",
        {"-c", "import zipfile\n"
               "with zipfile.ZipFile('names.zip', 'w') as z:\n"
               "    z.writestr('.hidden', 'h')\n"
               "    z.writestr('./dot.txt', 'd')\n"
               "    z.writestr('dir/', '')\n"
               "    z.writestr('dir/caf\\u00e9.txt', 'c')\n"},
        path(""));
    ZipReader reader(path("names.zip"));
    QStringList names;
    for (int i = 0; i < reader.fileCount(); ++i)
        names << reader.fileName(unsigned(i));
    // The parentheses around the list keep the macro from taking its commas as separators between
    // arguments.
    EXPECT_EQ(names, (QStringList{".hidden", "./dot.txt", "dir/", QString::fromUtf8("dir/caf\xc3\xa9.txt")}));
    EXPECT_EQ(reader.unzipFile(".hidden"), "h");
    EXPECT_EQ(reader.unzipFile("./dot.txt"), "d");
    EXPECT_EQ(reader.unzipFile(3u), "c");
}

TEST_F(ZipReaderTest, RefusesWhatIsNoArchive)
{
    writeOrFail(path("empty"), "");
    writeOrFail(path("one"), "P");
    writeOrFail(path("exe"), "MZ\x90\x00 not an archive");
    // A path that cannot be opened and a file that opens without being a zip give different
    // messages; an empty path counts as the first kind.
    EXPECT_EQ(errorOf([&] { ZipReader r(path("missing.zip")); }), "Did not open zip file to read.");
    EXPECT_EQ(errorOf([&] { ZipReader r(path("")); }), "Did not open zip file to read.");
    for (char const* name : {"empty", "one", "exe"})
        EXPECT_EQ(errorOf([&] { ZipReader r(path(name)); }), "Invalide zip file.") << name;
    // Bytes have a message of their own. The last two show that both the order and the case of the
    // letters "PK" matter.
    for (QByteArray const& bytes : {QByteArray(), QByteArray("P"), QByteArray("KP archive"), QByteArray("pk")})
        EXPECT_EQ(errorOf([&] { ZipReader r(bytes); }), "It is not zip data.") << bytes.toStdString();
}

// "PK" alone passes the first test; the directory that cannot be found then leaves the reader empty.
TEST_F(ZipReaderTest, PkWithoutDirectoryHasNoEntries)
{
    QByteArray const fake = "PK\x03\x04 this is no archive at all";
    writeOrFail(path("fake.zip"), fake);
    ZipReader fromFile(path("fake.zip"));
    ZipReader fromBytes(fake);
    ZipReader twoBytes(QByteArray("PK"));
    for (ZipReader const* reader : {&fromFile, &fromBytes, &twoBytes}) {
        EXPECT_EQ(reader->fileCount(), 0);
        // Asking for a name past the end gives an empty string, whereas unzipFile() throws for
        // such an index, as the next test shows.
        EXPECT_TRUE(reader->fileName(0).isEmpty());
        EXPECT_FALSE(reader->hasFile(""));
    }
}

TEST_F(ZipReaderTest, MissingEntriesAreErrors)
{
    writeOrFail(path("a.txt"), "a");
    run("zip", {"-q", "a.zip", "a.txt"}, path(""));
    ZipReader reader(path("a.zip"));
    ASSERT_EQ(reader.fileCount(), 1);
    EXPECT_EQ(errorOf([&] { reader.unzipFile(1u); }), "Zip file does not contain the file");
    // The largest unsigned value would become -1 if it were turned into an int, so this catches a
    // bounds check that only compares signed numbers.
    EXPECT_EQ(errorOf([&] { reader.unzipFile(~0u); }), "Zip file does not contain the file");
    EXPECT_EQ(errorOf([&] { reader.unzipFile(QString("b.txt")); }), "Zip does not contain the file b.txt");
    EXPECT_EQ(errorOf([&] { reader.unzipFile(QString("A.txt")); }), "Zip does not contain the file A.txt");
}

// A damaged entry reads back empty instead of failing the whole archive or passing garbage off as its contents:
// deflated data that no longer inflates, and stored data that no longer matches its checksum.
TEST_F(ZipReaderTest, DamagedEntryReadsEmpty)
{
    QByteArray const text = QByteArray("compressible text ").repeated(2000);
    writeOrFail(path("t.txt"), text);
    writeOrFail(path("u.txt"), "untouched");
    for (char const* level : {"-6", "-0"}) {
        SCOPED_TRACE(level);
        QFile::remove(path("t.zip"));
        // t.txt is named first so that its local header starts at byte 0 of the archive, which the
        // fixed offsets below rely on.
        run("zip", {"-q", level, "t.zip", "t.txt", "u.txt"}, path(""));
        QByteArray archive = readFile(path("t.zip"));
        // The first entry's data starts after its local header, name and extra field.
        int const nameLength = quint8(archive.at(26)) | (quint8(archive.at(27)) << 8);
        // Both lengths are 16-bit with the low byte first; quint8 keeps a byte above 127 from
        // turning negative.
        int const extraLength = quint8(archive.at(28)) | (quint8(archive.at(29)) << 8);
        // The fixed part of a local header is 30 bytes. For "t.txt" the name length is 5, so with
        // an extra field of 28 bytes, for example, the data starts at 30 + 5 + 28 = 63.
        int const dataStart = 30 + nameLength + extraLength;
        // Only data is overwritten, so the directory still lists the entry. In deflated data a
        // first byte of 0xff asks for block type 3, which the format does not allow; stored bytes
        // still read, and only their checksum gives the damage away.
        for (int i = dataStart; i < dataStart + 40; ++i)
            archive[i] = char(0xff);
        ZipReader reader(archive);
        ASSERT_TRUE(reader.hasFile("t.txt"));
        EXPECT_TRUE(reader.unzipFile("t.txt").isEmpty());
        EXPECT_TRUE(reader.unzipFile(0u).isEmpty());
        // The neighbour must still read whole, which shows that the damage stays with its own
        // entry.
        EXPECT_EQ(reader.unzipFile("u.txt"), "untouched");
    }
}

// One row of the table below: an entry name and whether it may be extracted. The name is a C
// string, so it cannot hold a NUL; that case has a test of its own.
struct NameCase
{
    char const* name;
    bool safe;
};

class ZipEntryNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ZipEntryNames, OnlyNamesInsideTheFolderAreSafe)
{
    NameCase const& c = GetParam();
    QString const name = QString::fromUtf8(c.name);
    EXPECT_EQ(isSafeZipEntryName(name), c.safe) << c.name;
    test_support::TempFolder folder;
    QString const root = QString::fromStdString(folder.str());
    if (c.safe) {
        QString const target = safeZipEntryPath(root, name);
        // The slash belongs to the comparison: without it a sibling such as "root2" would pass as
        // lying inside "root".
        EXPECT_TRUE(target.startsWith(root + '/')) << target.toStdString();
    } else {
        EXPECT_EQ(errorOf([&] { safeZipEntryPath(root, name); }), "Unsafe zip entry name: " + std::string(c.name));
    }
}

// Only a whole part made of two dots counts as a step up, so "a..b.txt" and "dir/.../x" pass.
// Names that come to the folder itself, such as "." or "a/..", are refused although they do not
// leave it, and so is a backslash or a drive letter, whatever the platform.
INSTANTIATE_TEST_SUITE_P(Table, ZipEntryNames,
                         ::testing::Values(NameCase{"a.txt", true}, NameCase{"dir/", true},
                                           NameCase{"dir/sub/b.txt", true}, NameCase{".hidden", true},
                                           NameCase{"a..b.txt", true}, NameCase{"./x", true},
                                           NameCase{"dir/.../x", true}, NameCase{"", false}, NameCase{".", false},
                                           NameCase{"./", false}, NameCase{"..", false}, NameCase{"../evil.txt", false},
                                           NameCase{"a/../../b.txt", false}, NameCase{"a/..", false},
                                           NameCase{"/abs.txt", false}, NameCase{"\\abs.txt", false},
                                           NameCase{"a\\..\\..\\b.txt", false}, NameCase{"a\\b.txt", false},
                                           NameCase{"C:x.txt", false}, NameCase{"c:/x.txt", false}));

TEST(ZipEntryPath, NulInNameIsUnsafe)
{
    EXPECT_FALSE(isSafeZipEntryName(QString("a") + QChar(0) + "b"));
}

TEST(ZipEntryPath, JoinsUnderTheAbsoluteFolder)
{
    // Only the returned text is compared; the test does not create these folders. A slash at the
    // end of the folder is not doubled, and one at the end of the entry is dropped.
    EXPECT_EQ(safeZipEntryPath("/srv/data/", "sub/x.bin"), "/srv/data/sub/x.bin");
    EXPECT_EQ(safeZipEntryPath("/srv/data", "dir/"), "/srv/data/dir");
    EXPECT_EQ(safeZipEntryPath("/", "x"), "/x");
    EXPECT_EQ(safeZipEntryPath("relative", "x"), QDir::current().absoluteFilePath("relative/x"));
}

// Extraction straight into a folder that is not replaced into: every refusal comes before anything is written, and
// a repeated name ends as its last entry. The archives are Python's, entries in the order given.
TEST_F(ZipReaderTest, FlatExtractionWithoutReplacing)
{
    struct Case
    {
        char const* what;
        QStringList entries; // name=contents; a name ending in "/" is a folder entry
        core::misc::ZipExtractError error;
        // Must be in sorted order, as the listing is sorted before the comparison. A "sub" in it
        // also tells the loop to create that folder beforehand.
        QStringList after; // the folder afterwards
    };
    using core::misc::ZipExtractError;
    // In the refused cases with a good entry in front, a.txt is missing afterwards, which shows
    // that the names are checked before the first write. The last case breaks two rules and must
    // report the unsafe name, though it comes second.
    Case const cases[] = {
        {"folder entries passed over", {"docs/=", "a.txt=one"}, ZipExtractError::None, {"a.txt", "keep.txt"}},
        {"file in a folder", {"a.txt=one", "docs/b.txt=two"}, ZipExtractError::InFolder, {"keep.txt"}},
        {"existing file", {"a.txt=one", "keep.txt=theirs"}, ZipExtractError::Exists, {"keep.txt"}},
        {"existing folder", {"a.txt=one", "sub=two"}, ZipExtractError::Exists, {"keep.txt", "sub"}},
        {"repeated name", {"a.txt=one", "a.txt=two"}, ZipExtractError::None, {"a.txt", "keep.txt"}},
        {"unsafe name after one in a folder",
         {"docs/b.txt=two", "../evil.txt=x"},
         ZipExtractError::UnsafeName,
         {"keep.txt"}},
    };
    core::misc::ZipExtractOptions options;
    options.makeFolders = false;
    options.replaceFiles = false;
    // No case expects a name of this form afterwards, so a temporary file left behind would make
    // the listing differ.
    options.temporaryPrefix = QStringLiteral("~");
    options.temporarySuffix = QStringLiteral(".part");
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const folder = path(QStringLiteral("flat-%1/").arg(index));
        QString const archive = path(QStringLiteral("flat-%1.zip").arg(index++));
        writeOrFail(folder + "keep.txt", "ours");
        if (c.after.contains("sub")) {
            ASSERT_TRUE(QDir().mkpath(folder + "sub"));
        }
        // zipfile warns about a repeated name, which one case needs, so its warnings are silenced.
        QStringList script{"import sys, zipfile, warnings", "warnings.simplefilter('ignore')",
                           "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)"};
        for (QString const& entry : c.entries) {
            QStringList const parts = entry.split('=');
            // Names and contents go into Python literals without escaping, so a case must not use
            // quotes or backslashes. For "docs/=" the second part is empty.
            script << QStringLiteral("z.writestr(%1, %2)").arg("'" + parts[0] + "'", "'" + parts[1] + "'");
        }
        script << "z.close()";
        run("python3", {"-c", script.join('\n'), archive}, path(""));

        core::misc::ZipExtractResult const result = ZipReader(archive).extractAll(folder, options);
        EXPECT_EQ(result.error, c.error) << result.reason.toStdString();
        QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        found.sort();
        EXPECT_EQ(found, c.after) << found.join(' ').toStdString();
        EXPECT_EQ(readFile(folder + "keep.txt"), "ours");
        if (c.after.contains("a.txt")) {
            // Works because a.txt is the last entry in the cases that expect it: for the repeated
            // name this demands "two", not "one".
            EXPECT_EQ(readFile(folder + "a.txt"), c.entries.last().section('=', 1));
        }
    }
}

// A crafted archive whose names try to leave the target folder: unpacking it the way the program does, through
// safeZipEntryPath(), refuses those entries and writes nothing outside the folder.
TEST_F(ZipReaderTest, CraftedArchiveCannotEscapeTheTargetFolder)
{
    // Four backslashes here are two in the Python source and one in the stored name.
    run("python3",
        {"-c", "import zipfile\n"
               "with zipfile.ZipFile('evil.zip', 'w') as z:\n"
               "    z.writestr('../evil.txt', 'evil')\n"
               "    z.writestr('/abs.txt', 'abs')\n"
               "    z.writestr('a\\\\..\\\\..\\\\b.txt', 'bs')\n"
               "    z.writestr('a/../../up.txt', 'up')\n"
               "    z.writestr('ok/fine.txt', 'fine')\n"},
        path(""));
    // The machine may have such a file already, so the test compares before and after instead of
    // demanding that there is none.
    bool const absExisted = QFile::exists("/abs.txt");
    // Two levels deep, so that a step up out of the target would land in "sandbox", still inside
    // the temporary folder, where the search below finds it.
    QString const target = path("sandbox/target");
    ASSERT_TRUE(QDir().mkpath(target));

    ZipReader reader(path("evil.zip"));
    QStringList names;
    for (int i = 0; i < reader.fileCount(); ++i)
        names << reader.fileName(unsigned(i));
    // The names must arrive as stored; if the reader tidied them, the refusals below would prove
    // nothing.
    ASSERT_EQ(names, (QStringList{"../evil.txt", "/abs.txt", "a\\..\\..\\b.txt", "a/../../up.txt", "ok/fine.txt"}));

    QStringList refused;
    for (QString const& name : names) {
        // The try is inside the loop so that one refused name does not keep the later ones from
        // being tested. safeZipEntryPath() throws before the write is reached.
        try {
            QString const out = safeZipEntryPath(target, name);
            writeOrFail(out, reader.unzipFile(name));
        } catch (std::runtime_error const& e) {
            refused << QString::fromUtf8(e.what());
        }
    }
    EXPECT_EQ(refused,
              (QStringList{"Unsafe zip entry name: ../evil.txt", "Unsafe zip entry name: /abs.txt",
                           "Unsafe zip entry name: a\\..\\..\\b.txt", "Unsafe zip entry name: a/../../up.txt"}));

    QStringList written;
    // Searches the whole temporary folder rather than the target, and hidden files too, so an
    // escaped file is seen. The archive itself is therefore in the expected list.
    QDirIterator it(path(""), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(path("")).relativeFilePath(it.next());
    written.sort();
    EXPECT_EQ(written, (QStringList{"evil.zip", "sandbox/target/ok/fine.txt"}));
    EXPECT_EQ(readFile(target + "/ok/fine.txt"), "fine");
    EXPECT_EQ(QFile::exists("/abs.txt"), absExisted);
}

} // namespace
