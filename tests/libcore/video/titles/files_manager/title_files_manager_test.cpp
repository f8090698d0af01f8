// The title files manager on real packages in the test's data folder: what it loads and in which order, the
// thumbnails, right-to-left, import and export, and which files its deletion may touch.

#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/titles/title_files_manager.h"

#include "tests/libcore/video/titles/files_manager/title_package_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

// Runs a real TitleFilesManager over packages written into the built-in and user title folders and
// compares its answers with what is on disk. A test first writes its packages and then constructs
// the manager, because construction is what loads the folders; a package written afterwards has to
// go through importTitleFile. The user folder lies inside the built-in one, so clearing the latter
// resets both. The right-to-left switch lives in the global settings, outside the manager, and
// therefore has to be put back after a test.
VZ_USE_TEST_MAIN(gui_application);

using core::video::lower_third::MetaInfo;
using core::video::lower_third::TitleFilesManager;
using core::video::lower_third::TitleThumbnail;
using namespace title_package_files;

namespace title_files_manager_test {

// Keeps the order of the list, so comparing the result with a vector checks the loading order as
// well as the content.
std::vector<QString> pathsOf(std::list<TitleThumbnail> const& thumbnails)
{
    std::vector<QString> paths;
    for (auto const& thumbnail : thumbnails)
        paths.push_back(thumbnail.path);
    return paths;
}

class TitleFilesManagerTest : public ::testing::Test
{
protected:
    // The user folder is not recreated here, which lets a test see whether the manager makes it.
    void SetUp() override { resetTitleFolders(); }
    // Scratch space for the pieces a package is built from, apart from the title folders so that
    // the manager does not come across them.
    test_support::TempFolder folder;
    void TearDown() override
    {
        // The settings object outlives the test, so a switch left on would mirror the designs of
        // the tests that follow. TearDown also runs when an ASSERT has ended the test early.
        core::settings::globalSettings()->general()->setIsRightToLeftTextEnabled(false);
        core::misc::removeFileOrDirectory(builtInFolder());
    }

    // Three built-in designs (one named in capitals), a user copy of one of them, a broken package and a file
    // that is not a package.
    void writeMixedFolders()
    {
        writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
        writeDesignPackage(builtInFolder() + "/ribbon.vzlt2", "ribbon");
        // File name and design differ on purpose: the title name expected later is "Slide", which
        // can't have come from "Title.VZLT2".
        writeDesignPackage(builtInFolder() + "/Title.VZLT2", "slide");
        QDir().mkpath(userFolder());
        // QFile::copy does not create folders, hence the mkpath before it. The copy has the same
        // bytes as classic.vzlt2, which makes it a duplicate for the unique list.
        QFile::copy(builtInFolder() + "/classic.vzlt2", userFolder() + "/mine.vzlt2");
        // Has the right suffix, so it is tried as a package and fails on its content, while
        // notes.txt is passed over by its name.
        test_support::writeFile(builtInFolder() + "/broken.vzlt2", "this is not a zip archive");
        test_support::writeFile(builtInFolder() + "/notes.txt", "not a package");
    }
};

TEST_F(TitleFilesManagerTest, LoadsUserPackagesFirstSkipsBrokenOnesAndMatchesAnyCaseOfTheSuffix)
{
    writeMixedFolders();
    std::unique_ptr<TitleFilesManager> manager;
    // Loading happens in the constructor, so the manager must be constructed inside the lambda for
    // its messages to be recorded. The pointer lets it live on after the lambda.
    auto const records = test_support::recordsLoggedBy([&] { manager = std::make_unique<TitleFilesManager>(); });

    // User folder first, then the built-in folder by name (capitals sort first).
    EXPECT_EQ(pathsOf(manager->getAllThumbnails()),
              (std::vector<QString>{userFolder() + "/mine.vzlt2", builtInFolder() + "/Title.VZLT2",
                                    builtInFolder() + "/classic.vzlt2", builtInFolder() + "/ribbon.vzlt2"}));
    // Collected in list order, so the flags line up with the paths checked above: mine.vzlt2
    // first, then the three built-in ones.
    std::vector<bool> userFlags;
    for (auto const& thumbnail : manager->getAllThumbnails()) {
        userFlags.push_back(thumbnail.isUserData);
        EXPECT_FALSE(thumbnail.image.isNull()) << thumbnail.path.toStdString();
        EXPECT_EQ(thumbnail.name, manager->getTitleFileInfo(thumbnail.path).name);
        // The path serves as the key, and the description found under it carries the same path
        // back.
        EXPECT_EQ(manager->getTitleFileInfo(thumbnail.path).vzlt2Path, thumbnail.path);
    }
    EXPECT_EQ(userFlags, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(manager->getTitleFileInfo(builtInFolder() + "/Title.VZLT2").name, "Slide");
    EXPECT_EQ(manager->getTitleAnimationSvgFiles(builtInFolder() + "/ribbon.vzlt2").size(), 4u);

    // Asking for a package that failed to load is allowed and gives an invalid description.
    EXPECT_FALSE(manager->getTitleFileInfo(builtInFolder() + "/broken.vzlt2").isValid());
    // Exactly one message: the broken package is neither dropped silently nor reported twice.
    EXPECT_EQ(test_support::countText(records, "An error occurred when importing title " +
                                                   (builtInFolder() + "/broken.vzlt2").toStdString()),
              1u);
    EXPECT_TRUE(core::video::lower_third::isUserDataDirectorySetUp(manager->getUserDataDirectory()));
    EXPECT_EQ(manager->getUserDataDirectory().absolutePath(), userFolder());
}

TEST_F(TitleFilesManagerTest, UniqueThumbnailsListAUsersCopyOfABuiltInPackageOnceAsTheUsers)
{
    writeMixedFolders();
    TitleFilesManager const manager;

    auto const unique = manager.getUniqueThumbnails();
    // Four packages load, but classic.vzlt2 and mine.vzlt2 count as one design, which leaves
    // three.
    ASSERT_EQ(unique.size(), 3u);
    // The checks inside the loop would also pass if the user's copy were missing altogether, so
    // its appearances are counted.
    int classicLike = 0;
    for (auto const& thumbnail : unique) {
        EXPECT_NE(thumbnail.path, builtInFolder() + "/classic.vzlt2");
        if (thumbnail.path == userFolder() + "/mine.vzlt2") {
            ++classicLike;
            EXPECT_TRUE(thumbnail.isUserData);
        }
    }
    EXPECT_EQ(classicLike, 1);
}

TEST_F(TitleFilesManagerTest, PackagesWithoutAThumbnailAreNotTakenForCopiesOfEachOther)
{
    // Two different designs whose picture has no width: both load, neither can be drawn as a thumbnail.
    QString const meta = QString::fromStdString(folder.str()) + "/meta-info.json";
    // Both packages share this description, so they differ just in their picture and their file
    // name.
    test_support::writeFile(meta, test_support::readFile(sourceDir() + "/resources/titles/classic/meta-info.json"));
    for (char const* name : {"first", "second"}) {
        QString const svg = QString::fromStdString(folder.str()) + "/" + name + ".svg";
        // The third viewBox number is the width, here 0. The desc text draws nothing but makes the
        // two pictures differ in content.
        test_support::writeFile(svg, QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 100">)") +
                                         "<desc>" + name + "</desc></svg>");
        test_support::runProgram("/usr/bin/python3", {sourceDir() + "/resources/titles/make_title_package.py",
                                                      builtInFolder() + "/" + name + ".vzlt2", "--meta", meta,
                                                      "--entry", "classic.svg", svg});
    }
    // A design that can be drawn, to show that packages with and without a thumbnail are listed
    // side by side.
    writeDesignPackage(builtInFolder() + "/ribbon.vzlt2", "ribbon");
    TitleFilesManager const manager;
    auto const all = manager.getAllThumbnails();
    ASSERT_EQ(all.size(), 3u) << "packages without a thumbnail still load";
    // By name the order is first, ribbon, second, so the front entry is one of the two without a
    // picture.
    EXPECT_TRUE(all.front().image.isNull());

    // Two null QImages compare equal, so telling duplicates apart by the picture alone would merge
    // first and second into one.
    auto const unique = pathsOf(manager.getUniqueThumbnails());
    // Compared as sets, since the order of the unique list is not the point here.
    EXPECT_EQ(std::set<QString>(unique.begin(), unique.end()),
              (std::set<QString>{builtInFolder() + "/first.vzlt2", builtInFolder() + "/second.vzlt2",
                                 builtInFolder() + "/ribbon.vzlt2"}));
}

TEST_F(TitleFilesManagerTest, TheDefaultThemeIsThePackageWhosePathSortsFirst)
{
    // Written before a.vzlt2, so the order of writing does not match the order of the names.
    writeDesignPackage(builtInFolder() + "/b.vzlt2", "ribbon");
    writeDesignPackage(builtInFolder() + "/a.vzlt2", "slide");
    writeDesignPackage(userFolder() + "/z.vzlt2", "classic");
    TitleFilesManager const manager;

    // Paths compare as strings: ".../lowers/UserData/z" comes before ".../lowers/a" (capital 'U' < 'a').
    EXPECT_EQ(manager.getInfoForNewTitle().vzlt2Path, userFolder() + "/z.vzlt2");
    EXPECT_EQ(manager.getInfoForNewTitle().name, "Classic");
}

TEST_F(TitleFilesManagerTest, WithoutTheBuiltInFolderNothingLoadsAndTheUserFolderIsNotSetUp)
{
    // Undoes the part of SetUp that creates the folder; the user folder beneath it is absent as
    // well.
    core::misc::removeFileOrDirectory(builtInFolder());
    std::unique_ptr<TitleFilesManager> manager;
    auto const records = test_support::recordsLoggedBy([&] { manager = std::make_unique<TitleFilesManager>(); });

    EXPECT_TRUE(manager->getAllThumbnails().empty());
    EXPECT_FALSE(manager->getInfoForNewTitle().isValid());
    EXPECT_EQ(manager->getInfoForNewTitle().id, -1);
    // The default folder names the working directory: it must not count as somewhere to write.
    EXPECT_FALSE(core::video::lower_third::isUserDataDirectorySetUp(manager->getUserDataDirectory()));
    EXPECT_EQ(
        test_support::countText(records, "The required directory does not exist. " + builtInFolder().toStdString()),
        1u);
    // Creating the user folder with its parents would bring the missing built-in folder back too.
    EXPECT_FALSE(QFileInfo::exists(userFolder()));
}

TEST_F(TitleFilesManagerTest, MakesTheUserFolderWhenMissing)
{
    writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
    TitleFilesManager const manager;
    // Neither SetUp nor the package written above creates this folder, so it must come from the
    // constructor.
    EXPECT_TRUE(QFileInfo(userFolder()).isDir());
    EXPECT_EQ(manager.getAllThumbnails().size(), 1u);
}

TEST_F(TitleFilesManagerTest, RightToLeftOnAndOffRestoresEveryXAndRedrawsTheThumbnailsEachTime)
{
    writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
    writeDesignPackage(builtInFolder() + "/slide.vzlt2", "slide");
    TitleFilesManager manager;
    // The switch is flipped through the settings and not through the manager, which has to follow
    // by itself and before the setter returns, as the next checks run at once.
    auto* general = core::settings::globalSettings()->general();
    ASSERT_FALSE(manager.isRtlEnabled());

    // Copies taken before the switch. Later loops pair them with the thumbnails by index, which
    // relies on the list keeping its order and length.
    std::vector<MetaInfo> before;
    std::vector<QImage> imagesBefore;
    for (auto const& thumbnail : manager.getAllThumbnails()) {
        before.push_back(manager.getTitleFileInfo(thumbnail.path));
        imagesBefore.push_back(thumbnail.image);
    }

    general->setIsRightToLeftTextEnabled(true);
    ASSERT_TRUE(manager.isRtlEnabled());
    size_t i = 0;
    for (auto const& thumbnail : manager.getAllThumbnails()) {
        auto const& rect = before[i].rectPosition;
        // Mirroring keeps the width and swaps the distances to the two edges. With x = 0.1 and
        // width = 0.3 the new x is 1.0 - 0.1 - 0.3 = 0.6, and mirroring again gives 1.0 - 0.6 -
        // 0.3 = 0.1.
        EXPECT_NEAR(manager.getTitleFileInfo(thumbnail.path).rectPosition.x, 1.0 - rect.x - rect.width, 1e-12);
        EXPECT_EQ(manager.getTitleFileInfo(thumbnail.path).rectPosition.width, rect.width);
        EXPECT_NE(thumbnail.image, imagesBefore[i]) << "the mirrored design has a new thumbnail";
        EXPECT_EQ(thumbnail.image.size(), imagesBefore[i].size());
        ++i;
    }
    // A package imported now is read mirrored like the others.
    writeDesignPackage(userFolder() + "/late.vzlt2", "classic");
    ASSERT_TRUE(manager.importTitleFile(userFolder() + "/late.vzlt2"));
    // Same design as classic.vzlt2, so its x must equal the one already mirrored there.
    EXPECT_NEAR(manager.getTitleFileInfo(userFolder() + "/late.vzlt2").rectPosition.x,
                manager.getTitleFileInfo(builtInFolder() + "/classic.vzlt2").rectPosition.x, 1e-12);
    // Must go before the next loop: with a third thumbnail, i would run past the two entries
    // stored in before.
    manager.deleteTitleFileFromUserData(userFolder() + "/late.vzlt2");

    general->setIsRightToLeftTextEnabled(false);
    i = 0;
    for (auto const& thumbnail : manager.getAllThumbnails()) {
        // Compared with a tolerance because subtracting twice in floating point need not give back
        // the very same bits.
        EXPECT_NEAR(manager.getTitleFileInfo(thumbnail.path).rectPosition.x, before[i].rectPosition.x, 1e-12);
        EXPECT_EQ(thumbnail.image, imagesBefore[i]) << "the thumbnail is drawn again as at the start";
        ++i;
    }
    // The same value again changes nothing.
    manager.onIsRightToLeftTextEnabledChanged(false);
    EXPECT_NEAR(manager.getTitleFileInfo(before[0].vzlt2Path).rectPosition.x, before[0].rectPosition.x, 1e-12);
}

TEST_F(TitleFilesManagerTest, ImportTakesANewPackageOnceAndRefusesBrokenOrMissingOnes)
{
    writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
    TitleFilesManager manager;
    // Watches that neither a successful nor a refused import announces a deletion.
    QSignalSpy deleted(&manager, &TitleFilesManager::deletedTitleFile);

    QString const added = writeDesignPackage(userFolder() + "/added.vzlt2", "ribbon", "Evening");
    EXPECT_TRUE(manager.importTitleFile(added));
    EXPECT_FALSE(manager.importTitleFile(added)) << "a path already loaded";
    EXPECT_EQ(manager.getAllThumbnails().size(), 2u);
    // An imported package goes to the end of the list, although user packages come first when the
    // folders are loaded at construction.
    EXPECT_EQ(manager.getAllThumbnails().back().path, added);
    EXPECT_TRUE(manager.getAllThumbnails().back().isUserData);
    EXPECT_EQ(manager.getTitleFileInfo(added).name, "Evening");

    // Begins like a zip archive, so looking at the first bytes alone would not be enough to refuse
    // it.
    test_support::writeFile(userFolder() + "/garbage.vzlt2", "PK\x03\x04 truncated");
    EXPECT_FALSE(manager.importTitleFile(userFolder() + "/garbage.vzlt2"));
    EXPECT_FALSE(manager.importTitleFile(userFolder() + "/absent.vzlt2"));
    EXPECT_EQ(manager.getAllThumbnails().size(), 2u);
    EXPECT_FALSE(manager.getTitleFileInfo(userFolder() + "/absent.vzlt2").isValid());
    // An unknown path gives an empty list, just as it gives an invalid description.
    EXPECT_TRUE(manager.getTitleAnimationSvgFiles(userFolder() + "/absent.vzlt2").empty());
    EXPECT_EQ(deleted.count(), 0);
}

TEST_F(TitleFilesManagerTest, ExportWritesTheTitlesDescriptionWithThePackagesOwnPictures)
{
    writeDesignPackage(builtInFolder() + "/ribbon.vzlt2", "ribbon");
    TitleFilesManager manager;
    // A copy: the changes below reach the exported package but not the manager's own entry for
    // ribbon.vzlt2.
    MetaInfo title = manager.getTitleFileInfo(builtInFolder() + "/ribbon.vzlt2");
    title.name = "Exported";
    title.title.text = "Breaking";
    title.rectPosition.x = 0.125;

    test_support::TempFolder out;
    // Outside both title folders, which shows that import is not limited to them.
    QString const target = QString::fromStdString(out.str()) + "/exported.vzlt2";
    ASSERT_TRUE(manager.exportTitleFile(title, target));
    ASSERT_TRUE(manager.importTitleFile(target));
    MetaInfo const back = manager.getTitleFileInfo(target);
    EXPECT_EQ(back.name, "Exported");
    EXPECT_EQ(back.title.text, "Breaking");
    // The tolerance is wider than for mirroring because the number has been written to a package
    // and read back.
    EXPECT_NEAR(back.rectPosition.x, 0.125, 1e-9);
    // The pictures are taken from the package named by the title's vzlt2Path, so changing name,
    // text and position leaves them as they were.
    EXPECT_EQ(manager.getTitleAnimationSvgFiles(target).size(), 4u);
    EXPECT_EQ(back.generalSvgFile.data, title.generalSvgFile.data);
}

TEST_F(TitleFilesManagerTest, ExportRefusesATitleWithoutAPackageOrWithOneNotLoaded)
{
    writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
    TitleFilesManager const manager;
    test_support::TempFolder out;
    QString const target = QString::fromStdString(out.str()) + "/x.vzlt2";

    EXPECT_FALSE(manager.exportTitleFile(MetaInfo(), target));
    // Starts from a valid description and changes just the path, so the refusal can be put down to
    // the package not being loaded.
    MetaInfo elsewhere = manager.getInfoForNewTitle();
    elsewhere.vzlt2Path = builtInFolder() + "/never-loaded.vzlt2";
    EXPECT_FALSE(manager.exportTitleFile(elsewhere, target));
    // A refused export must not leave a file behind, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(TitleFilesManagerTest, ATitleExportedWhileRightToLeftIsOnComesBackWhereItWas)
{
    writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
    // Set before the manager exists, so this also covers a manager that finds the switch already
    // on.
    core::settings::globalSettings()->general()->setIsRightToLeftTextEnabled(true);
    TitleFilesManager manager;
    ASSERT_TRUE(manager.isRtlEnabled());
    MetaInfo title = manager.getInfoForNewTitle();
    // A position as seen in the mirrored layout. Import mirrors what it reads, so the file has to
    // hold the unmirrored value: for a width of 0.5 that is 1 - 0.3 - 0.5 = 0.2, which import
    // turns back into 1 - 0.2 - 0.5 = 0.3.
    title.rectPosition.x = 0.3;

    QString const target = userFolder() + "/rtl.vzlt2";
    ASSERT_TRUE(manager.exportTitleFile(title, target));
    ASSERT_TRUE(manager.importTitleFile(target));
    EXPECT_NEAR(manager.getTitleFileInfo(target).rectPosition.x, 0.3, 1e-9);
}

TEST_F(TitleFilesManagerTest, DeletingAUserPackageForgetsItRemovesTheFileAndSaysSo)
{
    writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
    QString const mine = writeDesignPackage(userFolder() + "/mine.vzlt2", "ribbon");
    TitleFilesManager manager;
    QSignalSpy deleted(&manager, &TitleFilesManager::deletedTitleFile);

    manager.deleteTitleFileFromUserData(mine);
    EXPECT_FALSE(QFileInfo::exists(mine));
    // An ASSERT, because the next line reads the first recorded signal and needs it to exist.
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), mine);
    EXPECT_EQ(pathsOf(manager.getAllThumbnails()), std::vector<QString>{builtInFolder() + "/classic.vzlt2"});
    EXPECT_FALSE(manager.getTitleFileInfo(mine).isValid());
    EXPECT_TRUE(manager.getTitleAnimationSvgFiles(mine).empty());

    // A user file the manager never loaded may go as well; a second deletion finds nothing.
    test_support::writeFile(userFolder() + "/stray.vzlt2", "left behind");
    manager.deleteTitleFileFromUserData(userFolder() + "/stray.vzlt2");
    EXPECT_FALSE(QFileInfo::exists(userFolder() + "/stray.vzlt2"));
    manager.deleteTitleFileFromUserData(mine);
    // One signal for mine and one for stray; the repeated deletion adds none.
    EXPECT_EQ(deleted.count(), 2);
}

// Paths that name "UserData" but lead to files outside the user folder, each with the file it would destroy.
struct DeletionAttack
{
    // Printed when a check fails, to tell which case of the loop it was.
    char const* what;
    QString path;   // handed to the manager
    // Not always the file that path leads to: for the missing file it is simply the built-in
    // package, which must stay untouched.
    QString victim; // must survive
};

TEST_F(TitleFilesManagerTest, DeletionNeverReachesAFileOutsideTheUserFolder)
{
    QString const builtIn = writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
    // The folder must exist before links can be placed in it; the manager is constructed later.
    QDir().mkpath(userFolder());
    test_support::TempFolder outsideFolder;
    QString const outside = QString::fromStdString(outsideFolder.str());
    QString const victim = outside + "/victim.vzlt2";
    test_support::writeFile(victim, "someone else's file");
    // A folder elsewhere that happens to be called UserData.
    QString const foreignUserData = outside + "/UserData/victim.vzlt2";
    test_support::writeFile(foreignUserData, "someone else's file");
    // A link in the user folder to a file outside, and a linked folder leading out.
    QFile::link(victim, userFolder() + "/link.vzlt2");
    // Makes linked-folder/victim.vzlt2 another name for the victim file, although the path reads
    // as if it lay inside the user folder.
    QFile::link(outside, userFolder() + "/linked-folder");

    // Several of these paths begin with the user folder's own path, so comparing the text is not
    // enough. For example UserData/../classic.vzlt2 resolves to the built-in classic.vzlt2. In the
    // longer climb, a ".." at the root stays at the root, so the victim's absolute path can simply
    // be appended.
    std::vector<DeletionAttack> const attacks = {
        {"a built-in package", builtIn, builtIn},
        {"climbing out with ..", userFolder() + "/../classic.vzlt2", builtIn},
        {"climbing far out with ..", userFolder() + "/../../../../../../../.." + victim, victim},
        {"a relative path from the working directory", QDir::current().relativeFilePath(victim), victim},
        {"another folder called UserData", foreignUserData, foreignUserData},
        {"a link to a file outside", userFolder() + "/link.vzlt2", victim},
        {"a file under a linked folder", userFolder() + "/linked-folder/victim.vzlt2", victim},
        {"the user folder itself", userFolder(), userFolder()},
        {"a missing file", userFolder() + "/missing.vzlt2", builtIn},
    };

    // One manager and one spy serve all the cases, so the signal count must still be 0 after the
    // last of them.
    TitleFilesManager manager;
    QSignalSpy deleted(&manager, &TitleFilesManager::deletedTitleFile);
    for (auto const& attack : attacks) {
        manager.deleteTitleFileFromUserData(attack.path);
        EXPECT_TRUE(QFileInfo::exists(attack.victim)) << attack.what;
        EXPECT_EQ(deleted.count(), 0) << attack.what;
        // Stays at 1, the built-in classic: the files reached through the links hold plain text
        // and do not load as packages.
        EXPECT_EQ(manager.getAllThumbnails().size(), 1u) << attack.what;
    }
    // QFileInfo::exists follows a link to its target, so the link itself has to be checked with
    // isSymLink.
    EXPECT_TRUE(QFileInfo(userFolder() + "/link.vzlt2").isSymLink()) << "not even the link goes";
    EXPECT_TRUE(manager.getTitleFileInfo(builtIn).isValid());
}

} // namespace title_files_manager_test
