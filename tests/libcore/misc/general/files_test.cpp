/*
 * Exercises the file helpers against real files: creating, removing and listing folders, saving
 * resources, choosing and cleaning names, and reading, copying and hashing content. The disk tests
 * share a fixture that gives each test its own temporary folder, and they address everything
 * relative to it. They check the result of a call and also what it must leave alone, such as the
 * targets of links, existing files and folders that should not appear. The name tests are pure
 * text tables and need no fixture.
 */
#include "libcore/misc/files.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QResource>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace core::misc;
using test_support::readFile;
using test_support::writeFile;

// The folder is made anew for each test and deleted with the fixture, so tests cannot see each
// other's files.
class FilesTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs with an unusable
    // folder.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString path(QString const& relative) const { return root.path() + QLatin1Char('/') + relative; }
    bool exists(QString const& relative) const
    {
        QFileInfo const info(path(relative));
        // exists() follows a link and says false when its target is missing, so the link itself is
        // asked for as well. Without that, a dangling link left behind would pass as removed.
        return info.exists() || info.isSymLink();
    }
    void link(QString const& target, QString const& relative) const
    {
        // The target comes first and need not exist, which is how the tests make dangling links.
        ASSERT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }

    QTemporaryDir root;
};

// Folders

TEST_F(FilesTest, CreateFolderMakesEveryMissingParent)
{
    EXPECT_TRUE(createFolder(path("a/b/c")));
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    EXPECT_TRUE(isFileExists(path("a/b")));
    // An existing folder is success as well.
    EXPECT_TRUE(createFolder(path("a/b")));

    // A plain file stands where a folder is wanted, first as the folder itself and then as its
    // parent; neither can succeed.
    ASSERT_TRUE(writeFile(path("file"), "x"));
    EXPECT_FALSE(createFolder(path("file")));
    EXPECT_FALSE(createFolder(path("file/below")));
    EXPECT_FALSE(createFolder(QString()));
}

TEST_F(FilesTest, RemoveFileOrDirectoryRemovesTheWholeTreeHiddenEntriesIncluded)
{
    ASSERT_TRUE(writeFile(path("tree/a.txt"), "a"));
    ASSERT_TRUE(writeFile(path("tree/.hidden"), "h"));
    ASSERT_TRUE(writeFile(path("tree/.hidden-folder/inner.txt"), "i"));
    ASSERT_TRUE(writeFile(path("tree/sub/deeper/d.txt"), "d"));
    // A dangling link is easily missed by a listing that checks for existence, and one left behind
    // would keep its folder from being removed.
    link(path("nowhere"), "tree/sub/dangling");
    ASSERT_TRUE(writeFile(path("keep.txt"), "k"));

    removeFileOrDirectory(path("tree"));
    EXPECT_FALSE(exists("tree"));
    EXPECT_TRUE(exists("keep.txt"));

    removeFileOrDirectory(path("keep.txt"));
    EXPECT_FALSE(exists("keep.txt"));
    // Nothing there: nothing happens.
    removeFileOrDirectory(path("keep.txt"));
    removeFileOrDirectory(QString());
    EXPECT_TRUE(QFileInfo(root.path()).isDir());
}

// A removal that entered the linked folder would delete files outside the tree. The link must go
// and what it points to must stay, whether the link is met inside the tree or given directly.
TEST_F(FilesTest, RemoveFileOrDirectoryRemovesLinksWithoutFollowingThem)
{
    ASSERT_TRUE(writeFile(path("linked/precious.txt"), "p"));
    ASSERT_TRUE(writeFile(path("linked/sub/also.txt"), "a"));
    ASSERT_TRUE(createFolder(path("tree")));
    link(path("linked"), "tree/to-folder");
    link(path("linked/precious.txt"), "tree/to-file");

    removeFileOrDirectory(path("tree"));
    EXPECT_FALSE(exists("tree"));
    EXPECT_EQ(readFile(path("linked/precious.txt")), "p");
    EXPECT_EQ(readFile(path("linked/sub/also.txt")), "a");

    // A link given directly goes itself; so does a link that leads nowhere.
    link(path("linked"), "direct");
    removeFileOrDirectory(path("direct"));
    EXPECT_FALSE(exists("direct"));
    EXPECT_TRUE(exists("linked/sub/also.txt"));

    link(path("nowhere"), "dangling");
    removeFileOrDirectory(path("dangling"));
    EXPECT_FALSE(exists("dangling"));
}

// Listing

class FilesInFolderTest : public FilesTest
{
protected:
    void SetUp() override
    {
        // The base runs first because it checks the folder that the files are written to. Of the
        // seven files four are visible; the other three are hidden by their own name or by their
        // folder's.
        FilesTest::SetUp();
        for (char const* name : {"list/z.txt", "list/a.txt", "list/.hidden", "list/m/b.txt", "list/m/deeper/c.txt",
                                 "list/m/.hidden-too", "list/.hidden-folder/e.txt"})
            ASSERT_TRUE(writeFile(path(name), "x"));
    }

    QStringList expected(QStringList const& relative) const
    {
        QStringList result;
        for (QString const& name : relative)
            result.append(path("list/" + name));
        return result;
    }
};

TEST_F(FilesInFolderTest, ListsSortedVisibleFilesWithSubFoldersInPlace)
{
    EXPECT_EQ(filesInFolder(path("list"), false, false), expected({"a.txt", "z.txt"}));
    // A sub-folder's files appear where the folder's own name sorts, so "m/b.txt" and
    // "m/deeper/c.txt" stand between "a.txt" and "z.txt" instead of after them.
    EXPECT_EQ(filesInFolder(path("list"), true, false), expected({"a.txt", "m/b.txt", "m/deeper/c.txt", "z.txt"}));
    EXPECT_EQ(filesInFolder(path("list"), true, true), filesInFolder(path("list"), true, false));
}

TEST_F(FilesInFolderTest, GivesAbsolutePathsForARelativeFolder)
{
    // The current folder belongs to the whole process, so it is put back before the results are
    // checked and later tests are not affected.
    QString const saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    QStringList const files = filesInFolder("list", false, false);
    QStringList const single = filesInFolder("./list/a.txt", false, false);
    QDir::setCurrent(saved);
    EXPECT_EQ(files, expected({"a.txt", "z.txt"}));
    // A file path comes back exactly as given.
    EXPECT_EQ(single, QStringList{"./list/a.txt"});
}

TEST_F(FilesInFolderTest, MissingPathGivesNothing)
{
    EXPECT_TRUE(filesInFolder(path("missing"), true, false).isEmpty());
    EXPECT_TRUE(filesInFolder(QString(), true, false).isEmpty());
}

TEST_F(FilesInFolderTest, ALinkBackIntoTheTreeIsListedOnce)
{
    // The link leads from list/m back to list. Following it would list "a.txt" again as
    // "m/loop/a.txt", and so on without end.
    link(path("list"), "list/m/loop");
    QStringList const files = filesInFolder(path("list"), true, false);
    EXPECT_EQ(files, expected({"a.txt", "m/b.txt", "m/deeper/c.txt", "z.txt"}));
}

// Resources

class SaveResourceTest : public FilesTest
{
};

TEST_F(SaveResourceTest, WritesTheResourceBytesMakingTheFolder)
{
    QString const source = qEnvironmentVariable("VZ_SOURCE_DIR") + "/resources/images/common/cursor/pen.png";
    QByteArray const original = readFile(source);
    // With an empty original the comparison below would prove nothing.
    ASSERT_FALSE(original.isEmpty()) << source.toStdString();

    EXPECT_TRUE(saveResource(":/images/common/cursor/pen.png", path("new/folder/pen.png")));
    EXPECT_EQ(readFile(path("new/folder/pen.png")), original);
}

TEST_F(SaveResourceTest, WritesACompressedResourceUncompressedAndReplacesALongerFile)
{
    QString const resource = ":/files_test/files_test_data/compressible.txt";
    // Makes sure the resource really is stored compressed; otherwise copying its raw bytes would
    // pass as well.
    ASSERT_NE(QResource(resource).compressionAlgorithm(), QResource::NoCompression);
    QByteArray const text = readFile(qEnvironmentVariable("VZ_SOURCE_DIR") +
                                     "/tests/libcore/misc/general/files_test_data/compressible.txt");
    ASSERT_FALSE(text.isEmpty());

    // The old file is twice as long as the text, so a write that did not truncate it would leave a
    // tail of "o".
    ASSERT_TRUE(writeFile(path("out.txt"), QByteArray(text.size() * 2, 'o')));
    EXPECT_TRUE(saveResource(resource, path("out.txt")));
    EXPECT_EQ(readFile(path("out.txt")), text);
}

TEST_F(SaveResourceTest, ANameThatLeadsNowhereLeavesTheTargetUntouched)
{
    ASSERT_TRUE(writeFile(path("existing.png"), "keep me"));
    // A missing entry, a resource folder, an empty name and the "qrc:" form all have to be refused
    // before the target is touched: an existing file keeps its content and a missing parent folder
    // is not made.
    for (char const* resource : {":/images/common/cursor/missing.png", ":/images/common/cursor", "", "qrc:/nothing"}) {
        SCOPED_TRACE(resource);
        EXPECT_FALSE(saveResource(resource, path("existing.png")));
        EXPECT_EQ(readFile(path("existing.png")), "keep me");
        EXPECT_FALSE(saveResource(resource, path("absent/target.png")));
        EXPECT_FALSE(exists("absent"));
    }
    // The full listing also catches leftovers under other names, such as a temporary file.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"existing.png"});
}

TEST_F(SaveResourceTest, ATargetThatCannotBeWrittenIsAFailure)
{
    // Two ways to fail: the target is itself a folder, or its parent is a plain file. Neither
    // obstacle may be replaced.
    ASSERT_TRUE(createFolder(path("folder")));
    EXPECT_FALSE(saveResource(":/images/common/cursor/pen.png", path("folder")));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    ASSERT_TRUE(writeFile(path("file"), "f"));
    EXPECT_FALSE(saveResource(":/images/common/cursor/pen.png", path("file/below.png")));
    EXPECT_EQ(readFile(path("file")), "f");
}

// Names

TEST_F(FilesTest, GenerateUniquePathSkipsTakenNamesExactly)
{
    // The plain name is tried first, then "_1", "_2" and so on, and the first free one wins. With
    // "Snap.png" and "Snap_2.png" taken the answer is "Snap_1.png". Files and folders both take a
    // name, hidden ones included, and case matters.
    struct Case
    {
        char const* label;
        QStringList files;
        QStringList folders;
        char const* base;
        char const* suffix;
        char const* expected;
    } const cases[] = {
        {"empty folder", {}, {}, "Snap", ".png", "Snap.png"},
        {"two taken", {"Snap.png", "Snap_1.png"}, {}, "Snap", ".png", "Snap_2.png"},
        {"gap is used", {"Snap.png", "Snap_2.png"}, {}, "Snap", ".png", "Snap_1.png"},
        {"only a numbered one", {"Snap_1.png"}, {}, "Snap", ".png", "Snap.png"},
        {"case-sensitive", {"snap.png"}, {}, "Snap", ".png", "Snap.png"},
        {"other suffix", {"Snap.jpg"}, {}, "Snap", ".png", "Snap.png"},
        {"a folder takes the name", {}, {"Snap.png"}, "Snap", ".png", "Snap_1.png"},
        {"hidden names count", {".vzv", "_1.vzv"}, {}, "", ".vzv", "_2.vzv"},
        {"no suffix", {"Snap"}, {}, "Snap", "", "Snap_1"},
    };
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a folder of its own, so the files of one case do not take names in the
        // next.
        QString const folder = path(QString::number(index++));
        ASSERT_TRUE(createFolder(folder));
        for (QString const& file : c.files)
            ASSERT_TRUE(writeFile(folder + "/" + file, "x"));
        for (QString const& sub : c.folders)
            ASSERT_TRUE(createFolder(folder + "/" + sub));
        int const before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size();

        EXPECT_EQ(generateUniquePath(folder, c.base, c.suffix), folder + "/" + c.expected);
        // Nothing is reserved on disk.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), before);
    }
}

TEST_F(FilesTest, GenerateUniquePathInAMissingOrRelativeFolder)
{
    // In a folder that does not exist no name is taken, so the plain one is returned and the
    // folder is still not made.
    EXPECT_EQ(generateUniquePath(path("missing/sub"), "Snap", ".png"), path("missing/sub/Snap.png"));
    EXPECT_FALSE(exists("missing"));

    ASSERT_TRUE(writeFile(path("rel/Snap.png"), "x"));
    QString const saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    QString const unique = generateUniquePath("rel", "Snap", ".png");
    QDir::setCurrent(saved);
    // A relative folder comes back as an absolute path, which stays valid after the current folder
    // changes.
    EXPECT_EQ(unique, QDir(root.path()).absolutePath() + "/rel/Snap_1.png");
}

// A device that gives its bytes as a pipe would: sequential, with no size to ask for, 4 KB a read at most.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(QByteArray bytes) : bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Three bounds apply: what the caller has room for, 4096, and what is left. With large
        // enough requests 10000 bytes arrive as 4096, 4096 and 1808, and after that n is 0. A
        // reader that took a short read for the end would stop too early.
        qint64 const n = std::min<qint64>({maxSize, 4096, bytes.size() - offset});
        std::memcpy(data, bytes.constData() + offset, std::size_t(n));
        offset += int(n);
        return n;
    }
    qint64 writeData(char const*, qint64) override { return -1; }

private:
    QByteArray const bytes;
    int offset = 0;
};

TEST_F(FilesTest, ReadAtMostTakesTheDeviceUpToTheLimit)
{
    struct Case
    {
        char const* name;
        QByteArray contents;
        qint64 skip;
        qint64 limit;
        QByteArray expected;
    };
    // Large enough to need many reads: 3145728 bytes, cut at 2097153.
    QByteArray const big(3 << 20, 'b');
    for (Case const& c : {
             Case{"empty", "", 0, 10, ""},
             Case{"shorter than the limit", "abc", 0, 10, "abc"},
             Case{"as long as the limit", "abcd", 0, 4, "abcd"},
             // The callers ask for one byte past their bound, to tell a file that is too long.
             Case{"longer than the limit", "abcdef", 0, 4, "abcd"},
             Case{"from the position on", "abcdef", 2, 10, "cdef"},
             Case{"no limit", "abc", 0, 0, ""},
             Case{"megabytes, cut", big, 0, (2 << 20) + 1, big.left((2 << 20) + 1)},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(path("read.bin"), c.contents));
        QFile file(path("read.bin"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.seek(c.skip));
        QByteArray const read = readAtMost(file, c.limit);
        EXPECT_EQ(read, c.expected);
        // No more memory is kept than was read.
        EXPECT_LE(read.capacity(), read.size() + 1);

        // A sequential device cannot seek, so the skipped bytes are left out beforehand and both
        // devices must give the same result.
        TrickleDevice pipe(c.contents.mid(int(c.skip)));
        EXPECT_EQ(readAtMost(pipe, c.limit), c.expected);
    }
}

TEST(RemoveReservedFileCharactersTest, RemovesTheNineCharactersAndNothingElse)
{
    for (QChar const reserved : QString("<>:\"\\/|?*")) {
        SCOPED_TRACE(std::string(1, reserved.toLatin1()));
        EXPECT_EQ(removeReservedFileCharacters(QString("a") + reserved + "b"), "ab");
        EXPECT_EQ(removeReservedFileCharacters(QString("name") + reserved), "name");
        // Two in front and one behind show that each occurrence is removed, not just the first.
        EXPECT_EQ(removeReservedFileCharacters(QString(reserved) + reserved + "x" + reserved), "x");
    }

    // Everything else is kept as it is: blanks at the ends, a dot at the end, double dots inside
    // and characters beyond ASCII.
    struct Case
    {
        QString name;
        QString expected;
    } const cases[] = {
        {"<>:\"\\/|?*", ""},
        {"My effect (2) v1.5 [final] #3 & co", "My effect (2) v1.5 [final] #3 & co"},
        {QString::fromUtf8("Größe – 日本 ✓"), QString::fromUtf8("Größe – 日本 ✓")},
        {"name.", "name."},
        {"a.b..c", "a.b..c"},
        {"  spaced  ", "  spaced  "},
        {"", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(removeReservedFileCharacters(c.name), c.expected) << c.name.toStdString();
}

TEST(RemoveReservedFileCharactersTest, TheResultNeverLeavesItsFolder)
{
    // Leading dots go too: "." and ".." would name folders, and a hidden file would be missing from the listings
    // the program reads its files back with.
    struct Case
    {
        char const* name;
        char const* expected;
    } const cases[] = {
        {"../x", "x"},
        {"..", ""},
        {".", ""},
        {"...", ""},
        {"./.", ""},
        {"..\\..\\x", "x"},
        {"a/../../b", "a....b"},
        {"/etc/passwd", "etcpasswd"},
        {".hidden", "hidden"},
        {". .", " ."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading dots have to go after the slashes: "./." becomes ".." and then nothing,
        // while stripping dots first would leave a ".". Dots further in stay, so "a/../../b" gives
        // "a....b", and in ". ." the stripping stops at the blank.
        QString const result = removeReservedFileCharacters(c.name);
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(result.startsWith('.'));
        EXPECT_FALSE(result.contains('/') || result.contains('\\'));
    }
}

// A typed pattern becomes one plain name that, numbered and with its extension, fits in one folder entry.
TEST(PlainFileBaseNameTest, AnyPatternGivesOneNameThatFitsTheFileSystem)
{
    QString const fallback = QStringLiteral("Fallback");
    // Four UTF-8 bytes and two UTF-16 units each.
    QString const emoji = QString::fromUtf8("\xF0\x9F\x8E\xA5");
    // The expected lengths follow from a bound of 239 UTF-8 bytes, cut at whole characters: 239
    // letters of one byte, 119 of two (238 bytes), 59 of four (236 bytes). Blanks are trimmed
    // after the cut too: 238 letters and a blank fill the 239 bytes, and the blank then goes.
    struct Case
    {
        char const* what;
        QString pattern;
        QString expected;
    } const cases[] = {
        {"climbing out", "../../x", "x"},
        {"absolute", "/x", "x"},
        {"a folder inside", "a/b", "ab"},
        {"hidden", ".x", "x"},
        {"back slashes", "..\\..\\x", "x"},
        {"control codes",
         QString::fromUtf8("a\x01"
                           "b\tc\nd\x7f"),
         "abcd"},
        {"blanks around", "  Clip  ", "Clip"},
        {"dots and blanks only", " . .. ", fallback},
        {"empty", "", fallback},
        {"reserved only", "<>:|?*", fallback},
        {"Cyrillic and Japanese", QString::fromUtf8("Запись 東京"), QString::fromUtf8("Запись 東京")},
        {"300 letters", QString(300, 'x'), QString(239, 'x')},
        {"two-byte letters", QString(200, QChar(0x0416)), QString(119, QChar(0x0416))},
        {"pairs of units", emoji.repeated(100), emoji.repeated(59)},
        {"cut before a blank", QString(238, 'x') + " y", QString(238, 'x')},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const name = plainFileBaseName(c.pattern, fallback);
        EXPECT_EQ(name.toStdString(), c.expected.toStdString());
        // Leaves room for a number and an extension: 239 bytes plus the 10 of "_9999.jpeg" make
        // 249, within the 255 that common file systems allow for one name.
        EXPECT_LE(name.toUtf8().size() + QByteArrayLiteral("_9999.jpeg").size(), 255);
        EXPECT_FALSE(!name.isEmpty() && name.back().isHighSurrogate()) << "no unit of a pair is left alone";
    }
}

TEST(IsQtResourceTest, TellsResourcePathsByTheirCaseSensitivePrefix)
{
    struct Case
    {
        char const* path;
        bool resource;
    } const cases[] = {
        {":/images/a.png", true},
        {":", true},
        {"qrc:/images/a.png", true},
        {"qrc:", true},
        {"QRC:/images/a.png", false},
        {"Qrc:/a", false},
        {"/home/user/a.png", false},
        {"a:b", false},
        {" :/a", false},
        {"", false},
        {"file:///a.png", false},
    };
    // Just the start of the path counts: a lone ":" is enough, while "a:b" and a colon after a
    // blank are not.
    for (Case const& c : cases)
        EXPECT_EQ(isQtResource(c.path), c.resource) << c.path;
}

TEST_F(FilesTest, ReadFileGivesTheWholeFileOrNothing)
{
    // The explicit length of 11 keeps the zero byte and what follows it; built from the literal
    // alone, the array would end at "zero".
    QByteArray const bytes = QByteArray("zero\0inside", 11) + test_support::randomBytes(70000);
    ASSERT_TRUE(writeFile(path("data.bin"), bytes));
    // The call is qualified because the plain name readFile means the test helper in this file.
    EXPECT_EQ(core::misc::readFile(path("data.bin")), bytes);
    ASSERT_TRUE(writeFile(path("empty"), QByteArray()));
    EXPECT_TRUE(core::misc::readFile(path("empty")).isEmpty());
    // A missing file and a folder give the same empty result as an empty file, so a caller cannot
    // tell them apart by the bytes.
    EXPECT_TRUE(core::misc::readFile(path("missing")).isEmpty());
    EXPECT_TRUE(core::misc::readFile(root.path()).isEmpty());
    EXPECT_EQ(core::misc::readFile(":/images/common/cursor/pen.png"),
              readFile(qEnvironmentVariable("VZ_SOURCE_DIR") + "/resources/images/common/cursor/pen.png"));
}

// Copying and hashing whole files, as the import of the user's backgrounds does with files of gigabytes.

// More than one kernel round and one buffer block: 3 MiB and a bit, of bytes that differ from block to block.
QByteArray largeContent()
{
    QByteArray bytes((3 << 20) + 12345, Qt::Uninitialized);
    // i * 7 alone repeats every 256 bytes and would make all 4096-byte blocks alike. Adding i /
    // 4096 shifts each block by one: byte 0 is 0 and byte 4096 is 1, so a neighbouring block
    // written twice or out of order shows.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 4096) & 0xff);
    return bytes;
}

TEST_F(FilesTest, CopyFileMakesAnEqualNewFileOrNothing)
{
    ASSERT_TRUE(writeFile(path("large"), largeContent()));
    ASSERT_TRUE(writeFile(path("empty"), QByteArray()));
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    ASSERT_TRUE(writeFile(path("taken"), "mine"));

    EXPECT_TRUE(copyFile(path("large"), path("large copy")));
    EXPECT_EQ(readFile(path("large copy")), largeContent());
    // An empty source has no bytes to copy, yet the target file must still be made.
    EXPECT_TRUE(copyFile(path("empty"), path("empty copy")));
    EXPECT_TRUE(QFileInfo(path("empty copy")).isFile());
    EXPECT_EQ(QFileInfo(path("empty copy")).size(), 0);

    struct Refused
    {
        char const* from;
        char const* to;
        char const* why;
    } const refused[] = {
        {"missing", "missing copy", "a source that does not exist"},
        {"folder", "folder copy", "a folder as the source"},
        {"large", "taken", "a target that exists (left as it was)"},
        {"large", "no such folder/copy", "a target in a folder that does not exist"},
    };
    for (Refused const& row : refused) {
        EXPECT_FALSE(copyFile(path(row.from), path(row.to))) << row.why;
        // "taken" exists before the call, so it is left out here and its content is checked after
        // the loop instead.
        if (QString::fromLatin1(row.to) != QLatin1String("taken"))
            EXPECT_FALSE(exists(row.to)) << row.why;
    }
    EXPECT_EQ(readFile(path("taken")), QByteArray("mine"));
}

TEST_F(FilesTest, Md5OfFileIsTheDigestOfTheWholeContent)
{
    ASSERT_TRUE(writeFile(path("abc"), "abc"));
    ASSERT_TRUE(writeFile(path("empty"), QByteArray()));
    ASSERT_TRUE(writeFile(path("large"), largeContent()));
    EXPECT_EQ(md5OfFile(path("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(md5OfFile(path("empty")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // The file's digest is compared with one taken over the same bytes in a single call, so a
    // piece skipped or hashed twice while reading would show.
    EXPECT_EQ(md5OfFile(path("large")),
              QString::fromLatin1(QCryptographicHash::hash(largeContent(), QCryptographicHash::Md5).toHex()));
    // A missing file gives an empty string, whereas an empty file has a digest of its own, so the
    // two can be told apart.
    EXPECT_EQ(md5OfFile(path("missing")), QString());
}

} // namespace
