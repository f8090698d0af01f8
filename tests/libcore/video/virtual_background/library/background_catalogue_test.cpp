// The local background catalogue on the test's data home: the scan, the file-name scheme, the catalogue's
// lookups and signals, imports, staged files, stored downloads with hostile names and deletions.

#include "libcore/video/virtual_background/background_explorer.h"

#include "tests/libcore/video/virtual_background/library/library_fixture.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Exercises the path of a background from a file on disk to a record in memory and back. The file
// name itself carries the name and the id, so a scan can rebuild the records that an import or a
// download left behind. BackgroundExplorer holds the records by id and signals changes, while the
// free functions for import and removal take an explorer and change the disk and the records
// together. The tests write real files with put, then compare records as text lines made by
// describe. Several of them compare the full list of files under the data home, so a test has to
// start with that folder empty.
VZ_USE_TEST_MAIN(core_application);

namespace vb = core::video::virtual_background;
using vb::BackgroundExplorer;
using vb::BackgroundInfo;
using vb::BackgroundType;

namespace background_catalogue_test {

using namespace library_fixture;

// The assertion returns from this helper only: after a failed write the test is marked failed but
// runs on, so later failures may just follow from this one. Callers pass paths in folders they
// have not created themselves.
void put(QString const& path, QByteArray const& bytes = QByteArray("picture"))
{
    ASSERT_TRUE(test_support::writeFile(path, bytes)) << path.toStdString();
}

// Puts all four fields into one line, so a single comparison covers the whole record and a
// mismatch prints readable text. The type comes first as its number: 0 for User, 1 for Downloaded,
// 2 for Preinstalled.
std::string describe(BackgroundInfo const& info)
{
    return std::to_string(static_cast<int>(info.type)) + " " + info.id.toStdString() + " " + info.name.toStdString() +
           " " + info.path.toStdString();
}

std::vector<std::string> describeAll(std::list<BackgroundInfo> const& infos)
{
    std::vector<std::string> lines;
    for (BackgroundInfo const& info : infos)
        lines.push_back(describe(info));
    return lines;
}

// Adds nothing to LibraryTest; it gives these tests a suite name of their own.
class BackgroundCatalogue : public LibraryTest
{
};

TEST_F(BackgroundCatalogue, FoldersOfTheTypes)
{
    EXPECT_EQ(vb::folderPath(BackgroundType::User), userFolder());
    EXPECT_EQ(vb::folderPath(BackgroundType::Downloaded), downloadedFolder());
    EXPECT_EQ(vb::folderPath(BackgroundType::Preinstalled), backgrounds());
    // A value outside the enumeration gives an empty path, not the folder of some other type.
    EXPECT_EQ(vb::folderPath(static_cast<BackgroundType>(7)), QString());
    EXPECT_EQ(vb::tempSubfolder(BackgroundType::Downloaded), downloadedFolder() + "/.temp");
    // This order matters beyond the array: the scan lists its records by type in the same
    // sequence.
    auto const types = vb::backgroundTypes();
    EXPECT_EQ(types[0], BackgroundType::User);
    EXPECT_EQ(types[1], BackgroundType::Downloaded);
    EXPECT_EQ(types[2], BackgroundType::Preinstalled);
    EXPECT_TRUE(BackgroundExplorer::isRemovableType(BackgroundType::User));
    EXPECT_TRUE(BackgroundExplorer::isRemovableType(BackgroundType::Downloaded));
    EXPECT_FALSE(BackgroundExplorer::isRemovableType(BackgroundType::Preinstalled));
    // An unknown type counts as not removable, so a bad value cannot lead to a deletion.
    EXPECT_FALSE(BackgroundExplorer::isRemovableType(static_cast<BackgroundType>(-1)));
}

TEST_F(BackgroundCatalogue, ScanListsSupportedFilesInTypeThenNameOrder)
{
    put(backgrounds() + "/Sunset.jpg");
    // The suffix is matched regardless of case, and the record keeps the file's own spelling in
    // its path. This file is written after Sunset.jpg but must be listed before it, by name.
    put(backgrounds() + "/Beach__3f2a.PNG");
    // This file and the next two must be left out: an unsupported suffix, no suffix at all, and a
    // name that starts with a dot.
    put(backgrounds() + "/notes.txt");
    put(backgrounds() + "/noSuffix");
    put(backgrounds() + "/.hidden.jpg");
    // A folder whose name looks like a picture is neither listed nor entered, so inside.jpg must
    // not show up either.
    ASSERT_TRUE(QDir().mkpath(backgrounds() + "/folder.jpg"));
    put(backgrounds() + "/folder.jpg/inside.jpg");
    put(userFolder() + "/Sunset__abc.JPG");
    // A file still in the staging folder may be half written, so the scan must not offer it.
    put(userFolder() + "/.temp/Half__x.jpg");
    put(downloadedFolder() + "/Sea__h1.mp4");
    // The id alone does not make a file a background: without a suffix it is skipped, although its
    // neighbour Sea__h1.mp4 is listed.
    put(downloadedFolder() + "/Sea__h2");

    QString const sunset = backgrounds() + "/Sunset.jpg";
    std::vector<std::string> const expected{
        "0 abc Sunset " + (userFolder() + "/Sunset__abc.JPG").toStdString(),
        "1 h1 Sea " + (downloadedFolder() + "/Sea__h1.mp4").toStdString(),
        "2 3f2a Beach " + (backgrounds() + "/Beach__3f2a.PNG").toStdString(),
        // No id in its name: the MD5 of its path, as the shell's tools compute it.
        "2 " + md5OfText(sunset).toStdString() + " Sunset " + sunset.toStdString(),
    };
    EXPECT_EQ(describeAll(vb::collectBackgroundInfos()), expected);
    // Checks the test's own expectation: an MD5 in hexadecimal has 32 digits, so the comparison
    // above cannot rest on an empty digest.
    EXPECT_EQ(md5OfText(sunset).size(), 32);
}

// A folder that is not there counts as one without backgrounds; the scan gives an empty list.
TEST_F(BackgroundCatalogue, ScanOfMissingFoldersIsEmpty)
{
    core::misc::removeFileOrDirectory(backgrounds());
    EXPECT_TRUE(vb::collectBackgroundInfos().empty());
}

TEST_F(BackgroundCatalogue, FileNamesReadBack)
{
    struct Case
    {
        char const* path;
        char const* id;
        char const* name;
    };
    // The cases fix these rules: the folder is dropped, the file name is cut at its first dot, and
    // the rest is split at double underscores with empty parts ignored. The first part is the name
    // and the last of several is the id. So a__b__c gives a and c, and __x has one part, which is
    // the name. In Sea.View__h1.jpg the cut leaves only Sea, and the id is lost.
    Case const cases[] = {
        {"/x/Beach__3f2a.jpg", "3f2a", "Beach"},
        {"Beach.jpg", "", "Beach"},
        {"a__b__c.png", "c", "a"},
        {"__x.png", "", "x"},
        {"/x/Sea.View__h1.jpg", "", "Sea"},
        {"Sea__h1.View.jpg", "h1", "Sea"},
        {"", "", ""},
        {"____.png", "", ""},
    };
    for (Case const& c : cases) {
        vb::ParsedFileName const parsed = vb::parseFilePath(QString::fromUtf8(c.path));
        EXPECT_EQ(parsed.id, QString::fromUtf8(c.id)) << c.path;
        EXPECT_EQ(parsed.name, QString::fromUtf8(c.name)) << c.path;
    }
    EXPECT_EQ(vb::constructFileName("Beach", "3f2a", "jpg"), "Beach__3f2a.jpg");
    // A suffix may come with or without its dot, and the result has one dot either way; an empty
    // suffix, as in the next check, adds none.
    EXPECT_EQ(vb::constructFileName("Beach", "3f2a", ".jpg"), "Beach__3f2a.jpg");
    EXPECT_EQ(vb::constructFileName("Beach", "3f2a", ""), "Beach__3f2a");
    // Further dotted parts belong behind the id. Sea__h1.View.jpg reads back as Sea and h1,
    // whereas Sea.View__h1.jpg would read back without an id.
    EXPECT_EQ(vb::constructFileName("Sea", "h1", "View.jpg"), "Sea__h1.View.jpg");
}

TEST_F(BackgroundCatalogue, ContentIdsAreTheFilesMd5)
{
    QString const path = backgrounds() + "/in.png";
    put(path, test_support::randomBytes(100000));
    EXPECT_EQ(vb::calculateCustomBackgroundID(path), md5OfFile(path));
    // The overload for bytes must agree with the one for a path, so that the same content gets the
    // same id however it is supplied.
    EXPECT_EQ(vb::calculateCustomBackgroundID(test_support::readFile(path)), md5OfFile(path));
    EXPECT_EQ(vb::calculateCustomBackgroundID(backgrounds() + "/missing.png"), QString());
    // Empty content still has an id, while the missing file above has none, so a caller can tell a
    // failed read from an empty file.
    EXPECT_EQ(vb::calculateCustomBackgroundID(QByteArray()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(BackgroundCatalogue, ExplorerKeepsOneRecordPerIdInIdOrder)
{
    // When two records share an id the later one replaces the earlier, so b ends up as the
    // built-in one. As the scan lists Preinstalled last, a built-in background wins over a user's
    // with the same id. The record without an id is dropped.
    BackgroundExplorer const explorer({{BackgroundType::User, "b", "user b", "/p/ub.png"},
                                       {BackgroundType::User, "", "invalid", "/p/none.png"},
                                       {BackgroundType::Downloaded, "a", "a", "/p/a.png"},
                                       {BackgroundType::Preinstalled, "b", "built-in b", "/p/pb.png"}});
    std::vector<std::string> const expected{"1 a a /p/a.png", "2 b built-in b /p/pb.png"};
    EXPECT_EQ(describeAll(explorer.infoList()), expected);
    EXPECT_EQ(explorer.info("b").name, "built-in b");
    EXPECT_FALSE(explorer.info("none").isValid());
    EXPECT_FALSE(explorer.info("").isValid());
}

TEST_F(BackgroundCatalogue, FindsIdByPathRegardlessOfCase)
{
    BackgroundExplorer const empty({});
    EXPECT_EQ(empty.findIDByPath("/users/a/backgrounds/X.PNG"), QString());
    EXPECT_FALSE(empty.info("x").isValid());
    EXPECT_TRUE(empty.infoList().empty());

    // The records z and m both match the path below once case is ignored. z is given first, so the
    // answer m shows that the order of the ids decides, not the order of insertion.
    BackgroundExplorer const explorer({{BackgroundType::User, "z", "later", "/users/a/backgrounds/X.PNG"},
                                       {BackgroundType::User, "m", "first", "/USERS/A/Backgrounds/x.png"},
                                       {BackgroundType::User, "n", "other", "/users/a/backgrounds/y.png"}});
    // The first in id order of the two that match.
    EXPECT_EQ(explorer.findIDByPath("/Users/A/Backgrounds/x.png"), "m");
    // One letter short of a stored path finds nothing: whole paths are compared, not beginnings.
    EXPECT_EQ(explorer.findIDByPath("/Users/A/Backgrounds/x.pn"), QString());
}

TEST_F(BackgroundCatalogue, AddAndRemoveSignalOnlyWhatChanged)
{
    BackgroundExplorer explorer({{BackgroundType::User, "a", "A", "/p/a.png"}});
    // The spies are attached after construction, so the counts cover only the later calls to add
    // and remove.
    QSignalSpy added(&explorer, &BackgroundExplorer::added);
    QSignalSpy removed(&explorer, &BackgroundExplorer::removed);

    // Unlike the constructor, add never replaces: a taken id is refused, the old record stays and
    // no signal is sent. An empty id is refused in the same way.
    EXPECT_FALSE(explorer.add({BackgroundType::Downloaded, "a", "other", "/p/other.png"}));
    EXPECT_EQ(explorer.info("a").name, "A");
    EXPECT_FALSE(explorer.add({BackgroundType::Downloaded, "", "no id", "/p/x.png"}));
    EXPECT_EQ(added.count(), 0);

    EXPECT_TRUE(explorer.add({BackgroundType::Downloaded, "b", "B", "/p/b.png"}));
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), "b");

    EXPECT_FALSE(explorer.remove("none"));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(explorer.remove("a"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), "a");
    EXPECT_FALSE(explorer.info("a").isValid());
}

// The content decides what counts as the same picture, since the id is the MD5 of the bytes. The
// second import finds that id in the explorer and returns the existing record without another copy
// or signal.
TEST_F(BackgroundCatalogue, ImportingTheSamePictureTwiceCopiesOnce)
{
    QString const source = backgrounds() + "/../elsewhere/Holiday.photo.jpg";
    put(source, test_support::randomBytes(5000));
    BackgroundExplorer explorer({});
    QSignalSpy added(&explorer, &BackgroundExplorer::added);

    BackgroundInfo const first = vb::importUserBackground(source, explorer);
    ASSERT_TRUE(first.isValid());
    QString const id = md5OfFile(source);
    EXPECT_EQ(first.id, id);
    EXPECT_EQ(first.name, "Holiday");
    EXPECT_EQ(first.type, BackgroundType::User);
    // The source name is cut at its first dot: Holiday becomes the name and photo.jpg goes behind
    // the id as the suffix. This way the stored file reads back to the same name and id.
    EXPECT_EQ(first.path, userFolder() + "/Holiday__" + id + ".photo.jpg");
    EXPECT_EQ(md5OfFile(first.path), id);

    BackgroundInfo const second = vb::importUserBackground(source, explorer);
    EXPECT_EQ(describe(second), describe(first));
    EXPECT_EQ(added.count(), 1);
    // The source path contains a parent-folder step, so both lists are brought to canonical form
    // before comparing. That can change their order, hence the sorting afterwards. A file that
    // does not exist has an empty canonical path, so a missing copy would show up as a difference.
    QStringList found = filesUnderDataHome();
    for (QString& path : found)
        path = QFileInfo(path).canonicalFilePath();
    QStringList expected{QFileInfo(source).canonicalFilePath(), QFileInfo(first.path).canonicalFilePath()};
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);

    // The next start lists the import as it was added.
    EXPECT_EQ(describeAll(vb::collectBackgroundInfos()), std::vector<std::string>{describe(first)});
}

TEST_F(BackgroundCatalogue, ImportOfAMissingFileStoresNothing)
{
    BackgroundExplorer explorer({});
    // Both the import and the copy beneath it report failure through an invalid record, and
    // neither may leave a file behind, not even a staged one.
    EXPECT_FALSE(vb::importUserBackground(backgrounds() + "/missing.png", explorer).isValid());
    EXPECT_FALSE(vb::copyFileToCustomBackgrounds(backgrounds() + "/missing.png", "id").isValid());
    EXPECT_TRUE(explorer.infoList().empty());
    EXPECT_TRUE(filesUnderDataHome().isEmpty());
}

TEST_F(BackgroundCatalogue, LeftoverTempFoldersGoAtStart)
{
    put(userFolder() + "/.temp/Half__a.jpg");
    put(downloadedFolder() + "/.temp/Half__b.jpg");
    // Nested folders have to go too, along with the staging folder of each type; the finished file
    // beside them must survive.
    put(downloadedFolder() + "/.temp/deeper/c.jpg");
    put(backgrounds() + "/.temp/Half__c.jpg");
    put(downloadedFolder() + "/Kept__k.jpg");

    vb::clearTempSubfolders();
    EXPECT_EQ(filesUnderDataHome(), QStringList{downloadedFolder() + "/Kept__k.jpg"});
    EXPECT_FALSE(QFileInfo::exists(downloadedFolder() + "/.temp"));
    EXPECT_FALSE(QFileInfo::exists(userFolder() + "/.temp"));
    EXPECT_FALSE(QFileInfo::exists(backgrounds() + "/.temp"));
    vb::clearTempSubfolders(); // nothing left to clear
}

TEST_F(BackgroundCatalogue, StagedFilesAppearOnlyWhenCommitted)
{
    {
        // The inner block ends the object's life without a commit, which is what deletes the
        // written file. Preparing comes before writing to the temporary path.
        vb::StagedFile staged(BackgroundType::Downloaded, "Gone__g.jpg");
        ASSERT_TRUE(staged.prepare());
        EXPECT_EQ(QFileInfo(staged.tempPath()).absolutePath(), downloadedFolder() + "/.temp");
        // Something unique stands before the hyphen, which keeps two downloads of the same
        // background from writing into one file.
        EXPECT_TRUE(QFileInfo(staged.tempPath()).fileName().endsWith("-Gone__g.jpg"))
            << staged.tempPath().toStdString();
        EXPECT_EQ(staged.finalPath(), downloadedFolder() + "/Gone__g.jpg");
        vb::StagedFile twin(BackgroundType::Downloaded, "Gone__g.jpg");
        EXPECT_NE(twin.tempPath(), staged.tempPath()) << "two stagings of one file write apart";
        put(staged.tempPath());
    }
    EXPECT_TRUE(filesUnderDataHome().isEmpty()) << "an uncommitted file is deleted with its object";

    put(userFolder() + "/Taken__t.jpg", "old");
    {
        vb::StagedFile staged(BackgroundType::User, "Taken__t.jpg");
        // Commit reports false until prepare has succeeded, even with nothing else in the way.
        EXPECT_FALSE(staged.commit()) << "not prepared";
        ASSERT_TRUE(staged.prepare());
        put(staged.tempPath(), "new");
        // A commit never overwrites: the old content stays, and the refused new file disappears
        // when the object is destroyed, as the file list below confirms.
        EXPECT_FALSE(staged.commit()) << "the final file exists";
    }
    EXPECT_EQ(test_support::readFile(userFolder() + "/Taken__t.jpg"), "old");
    EXPECT_EQ(filesUnderDataHome(), QStringList{userFolder() + "/Taken__t.jpg"});
}

TEST_F(BackgroundCatalogue, StoresDownloadsUnderTheirNames)
{
    QString const path = vb::saveDownloadedBackground("sea bytes", "Sea", "h1", "jpg");
    EXPECT_EQ(path, downloadedFolder() + "/Sea__h1.jpg");
    EXPECT_EQ(test_support::readFile(path), "sea bytes");
    // An empty path is how a refusal is reported; the stored bytes stay as they were.
    EXPECT_EQ(vb::saveDownloadedBackground("other", "Sea", "h1", "jpg"), QString()) << "the file exists";
    EXPECT_EQ(test_support::readFile(path), "sea bytes");

    // Without a suffix the file has no dot and is not a background the next start lists.
    QString const bare = vb::saveDownloadedBackground("x", "Bare", "h2", "");
    EXPECT_EQ(bare, downloadedFolder() + "/Bare__h2");
    QStringList const expected{downloadedFolder() + "/Bare__h2", path};
    EXPECT_EQ(filesUnderDataHome(), expected);
    EXPECT_EQ(vb::collectBackgroundInfos().size(), 1u);

    EXPECT_EQ(vb::saveDownloadedBackground("x", "Empty", "h3", "png"), downloadedFolder() + "/Empty__h3.png");
    // Empty content is no failure: a file of 0 bytes is stored and its path returned.
    EXPECT_EQ(vb::saveDownloadedBackground(QByteArray(), "Zero", "h4", "png"), downloadedFolder() + "/Zero__h4.png");
    EXPECT_EQ(QFileInfo(downloadedFolder() + "/Zero__h4.png").size(), 0);
}

TEST_F(BackgroundCatalogue, HostileDownloadNamesStayOneFileInsideDownloaded)
{
    QString const longText(300, QLatin1Char('n'));
    struct Case
    {
        QString name;
        QString id;
        QString suffix;
        QString expectedFileName; // empty: only checked to be one safe name
    };
    // An unusable id is hashed whole, not cleaned, because cleaning could make two ids equal: a/b
    // without its slash would be ab. The hash also keeps the id readable from the file name, as
    // a__b would read back as b.
    QString const md5Dots = md5OfText("../../x");
    // Names are cleaned: ../../x loses its slashes, then its leading dots, and becomes x; if
    // nothing is left, as with two dots, Background takes its place. Long names are cut, here from
    // 300 letters to 120. In suffixes the slashes go and runs of dots shrink to one, so
    // x/../../evil.jpg becomes x.evil.jpg, while ../.. leaves no suffix at all.
    std::vector<Case> const cases{
        {"../../x", "h1", "jpg", "x__h1.jpg"},
        {"a/b", "h1", "jpg", "ab__h1.jpg"},
        {"..", "h1", "jpg", "Background__h1.jpg"},
        {".h", "h1", "jpg", "h__h1.jpg"},
        {"Sea", "../../x", "jpg", "Sea__" + md5Dots + ".jpg"},
        {"Sea", "a/b", "jpg", "Sea__" + md5OfText("a/b") + ".jpg"},
        {"Sea", "..", "jpg", "Sea__" + md5OfText("..") + ".jpg"},
        {"Sea", ".h", "jpg", "Sea__" + md5OfText(".h") + ".jpg"},
        {"Sea", "a__b", "jpg", "Sea__" + md5OfText("a__b") + ".jpg"},
        {"Sea", longText, "jpg", "Sea__" + md5OfText(longText) + ".jpg"},
        {"Sea", "h1", "x/../../evil.jpg", "Sea__h1.x.evil.jpg"},
        {"Sea", "h1", "../..", "Sea__h1"},
        {"Sea__", "h1", "jpg", "Sea__h1.jpg"},
        {"a\\b\n:c", "h1", "jpg", "abc__h1.jpg"},
        {longText, "h1", "jpg", QString(120, QLatin1Char('n')) + "__h1.jpg"},
        {longText, longText, longText, ""},
        {QString(300, QChar(0x00e9)), "h1", QString(300, QChar(0x00e9)), ""},
        {"/", "/", "/", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(("name " + c.name + " id " + c.id + " suffix " + c.suffix).toStdString());
        // Starting each case from an empty data home lets the count below prove that this one call
        // made exactly one file, wherever it landed.
        resetDataHome();
        QString const path = vb::saveDownloadedBackground("bytes", c.name, c.id, c.suffix);
        QStringList const files = filesUnderDataHome();
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        EXPECT_EQ(files.first(), path);
        QFileInfo const stored(path);
        // Comparing canonical folders shows where the file really is, which a comparison of path
        // texts could miss.
        EXPECT_EQ(QFileInfo(stored.absolutePath()).canonicalFilePath(),
                  QFileInfo(downloadedFolder()).canonicalFilePath());
        // Measured in UTF-8 bytes, not characters: the 300 accented letters in the table take 2
        // bytes each, 600 in all, so a limit on characters alone could let too much through.
        EXPECT_LE(stored.fileName().toUtf8().size(), 255);
        // A leading dot would hide the file from the scan at the next start.
        EXPECT_FALSE(stored.fileName().startsWith('.'));
        if (!c.expectedFileName.isEmpty()) {
            EXPECT_EQ(stored.fileName(), c.expectedFileName);
        }
        // The file reads back to a name and an id, as the next start's scan will read it.
        vb::ParsedFileName const parsed = vb::parseFilePath(path);
        EXPECT_FALSE(parsed.id.isEmpty());
        EXPECT_FALSE(parsed.name.isEmpty());
    }
    resetDataHome();
    // A missing name can be replaced, but a missing id cannot: nothing is stored.
    EXPECT_EQ(vb::saveDownloadedBackground("bytes", "Sea", "", "jpg"), QString()) << "no id";
    EXPECT_TRUE(filesUnderDataHome().isEmpty());
}

TEST_F(BackgroundCatalogue, RemovesOnlyRemovableBackgroundsAndOnlyTheirOwnFiles)
{
    put(backgrounds() + "/Built__p.jpg");
    put(userFolder() + "/Mine__u.jpg");
    put(downloadedFolder() + "/Fetched__d.jpg");
    QString const outside = backgrounds() + "/../outside/Keep__o.jpg";
    put(outside);
    std::list<BackgroundInfo> infos = vb::collectBackgroundInfos();
    // Two records the scan would not produce: one claims to be the user's although its file lies
    // elsewhere, the other has no file at all.
    infos.push_back({BackgroundType::User, "o", "Keep", outside});
    infos.push_back({BackgroundType::Downloaded, "gone", "Gone", downloadedFolder() + "/Gone__gone.jpg"});
    BackgroundExplorer explorer(infos);
    QSignalSpy removed(&explorer, &BackgroundExplorer::removed);

    EXPECT_FALSE(vb::removeBackgroundAsUser("", explorer));
    EXPECT_FALSE(vb::removeBackgroundAsUser("absent", explorer));
    // The id p belongs to a Preinstalled background, so the call is refused and file, record and
    // signal count stay untouched, just as for an empty or unknown id.
    EXPECT_FALSE(vb::removeBackgroundAsUser("p", explorer));
    EXPECT_TRUE(QFileInfo::exists(backgrounds() + "/Built__p.jpg"));
    EXPECT_TRUE(explorer.info("p").isValid());
    EXPECT_EQ(removed.count(), 0);

    EXPECT_TRUE(vb::removeBackgroundAsUser("u", explorer));
    EXPECT_TRUE(vb::removeBackgroundAsUser("d", explorer));
    EXPECT_FALSE(QFileInfo::exists(userFolder() + "/Mine__u.jpg"));
    EXPECT_FALSE(QFileInfo::exists(downloadedFolder() + "/Fetched__d.jpg"));

    // A record whose file lies outside its folder loses its entry, never the user's file; a missing file too.
    EXPECT_TRUE(vb::removeBackgroundAsUser("o", explorer));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(vb::removeBackgroundAsUser("gone", explorer));
    // One signal for each of u, d, o and gone; the three refused calls added none.
    EXPECT_EQ(removed.count(), 4);
    std::vector<std::string> const left{describe(explorer.info("p"))};
    EXPECT_EQ(describeAll(explorer.infoList()), left);
}

} // namespace background_catalogue_test
