// A box's title model with the real files manager on packages in the test's data folder: a title's change of
// theme, the packages the user saves, imports (a file or bytes), renames, deletes and exports, the names those
// packages get from outside text, and the repair of titles whose package was deleted.

#include "libcore/misc/files.h"
#include "libcore/video/titles/lower_third_model.h"
#include "libcore/video/titles/title_files_manager.h"

#include "tests/libcore/video/titles/files_manager/title_package_files.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

using core::video::lower_third::LowerThirdModel;
using core::video::lower_third::MetaInfo;
using core::video::lower_third::Title;
using core::video::lower_third::TitleFilesManager;
using namespace title_package_files;

namespace title_themes_test {

// The file name a package gets: stem, "_", the seconds of the save, maybe "_n" for a second one in that second.
struct PackageName
{
    QString stem;
    qint64 seconds = -1;
    int repeat = 0;
};

PackageName packageNameOf(QString const& path)
{
    static QRegularExpression const pattern(QStringLiteral("^(.*?)_([0-9]{10,})(?:_([0-9]+))?\\.vzlt2$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    auto const match = pattern.match(QFileInfo(path).fileName());
    if (!match.hasMatch())
        return PackageName{QStringLiteral("(not a package name: %1)").arg(path)};
    return PackageName{match.captured(1), match.captured(2).toLongLong(), match.captured(3).toInt()};
}

qint64 nowSeconds()
{
    return QDateTime::currentDateTime().toSecsSinceEpoch();
}

void runEvents()
{
    // Two rounds: the deletion's queued signal, then whatever the repair posts.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QString readableName(QString const& name)
{
    return name.left(40).toHtmlEscaped().replace('\r', "\\r").replace('\n', "\\n");
}

class TitleThemesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetTitleFolders();
        // Capital names sort before "UserData", so the default theme stays a built-in one.
        basic = writeDesignPackage(builtInFolder() + "/Basic.vzlt2", "classic");
        ribbon = writeDesignPackage(builtInFolder() + "/Ribbon.vzlt2", "ribbon");
        start();
    }
    void TearDown() override
    {
        model.reset();
        manager.reset();
        QCoreApplication::processEvents();
        core::misc::removeFileOrDirectory(builtInFolder());
    }

    void start()
    {
        model.reset();
        manager = std::make_shared<TitleFilesManager>();
        model = std::make_shared<LowerThirdModel>(manager);
        model->init();
    }

    // A title on the default theme with texts of its own.
    MetaInfo newTitle(QString const& text = "Anchor")
    {
        MetaInfo const created = model->createNewLowerThird();
        Title title = created.title;
        title.text = text;
        model->changeTitleUserLowerThird(created.id, title);
        return model->getUserLowerThird(created.id);
    }

    QStringList userFiles() const { return QDir(userFolder()).entryList(QDir::Files, QDir::Name); }

    QString basic;
    QString ribbon;
    std::shared_ptr<TitleFilesManager> manager;
    std::shared_ptr<LowerThirdModel> model;
};

TEST_F(TitleThemesTest, ChangingTheViewTakesThePackagesDesignAndKeepsWhatTheUserMadeUnlessReset)
{
    MetaInfo const title = newTitle("Kept text");
    ASSERT_EQ(title.vzlt2Path, basic);
    QSignalSpy changed(model.get(), &LowerThirdModel::userLowerThirdChanged);

    MetaInfo const kept = model->changeUserLowerThirdView(title.id, ribbon, false);
    EXPECT_EQ(kept.vzlt2Path, ribbon);
    EXPECT_EQ(kept.title.text, "Kept text");
    EXPECT_EQ(kept.name, title.name);
    EXPECT_EQ(kept.rectPosition, title.rectPosition);
    EXPECT_EQ(kept.generalSvgFile.data, manager->getTitleFileInfo(ribbon).generalSvgFile.data);
    EXPECT_EQ(model->getUserLowerThird(title.id).vzlt2Path, ribbon);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), title.id);

    MetaInfo const reset = model->changeUserLowerThirdView(title.id, basic, true);
    MetaInfo const package = manager->getTitleFileInfo(basic);
    EXPECT_EQ(reset.id, title.id);
    EXPECT_EQ(reset.name, package.name);
    EXPECT_EQ(reset.title.text, package.title.text);
    EXPECT_EQ(reset.rectPosition, package.rectPosition);
    EXPECT_EQ(changed.count(), 2);

    // A path that is no loaded package, or an id that is no title: nothing changes, nothing is said.
    EXPECT_FALSE(model->changeUserLowerThirdView(title.id, builtInFolder() + "/none.vzlt2", true).isValid());
    EXPECT_FALSE(model->changeUserLowerThirdView(title.id + 100, ribbon, true).isValid());
    EXPECT_EQ(model->getUserLowerThird(title.id).vzlt2Path, basic);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TitleThemesTest, SavingATitleMakesAUserPackageOfItAndPointsTheTitleAtIt)
{
    MetaInfo const title = newTitle("Evening edition");
    qint64 const before = nowSeconds();
    model->saveUserLowerThird(title.id, "Morning news: today");
    qint64 const after = nowSeconds();

    MetaInfo const saved = model->getUserLowerThird(title.id);
    PackageName const name = packageNameOf(saved.vzlt2Path);
    // Cut to 15 characters ("Morning news: t"), then the spaces and the colon go.
    EXPECT_EQ(name.stem, "Morningnewst");
    EXPECT_GE(name.seconds, before);
    EXPECT_LE(name.seconds, after);
    EXPECT_EQ(QFileInfo(saved.vzlt2Path).absolutePath(), userFolder());
    EXPECT_EQ(saved.name, title.name) << "the title keeps its own name";
    EXPECT_EQ(saved.title.text, "Evening edition");

    MetaInfo const package = manager->getTitleFileInfo(saved.vzlt2Path);
    EXPECT_EQ(package.name, "Morning news: today");
    EXPECT_EQ(package.title.text, "Evening edition");
    EXPECT_EQ(package.generalSvgFile.data, manager->getTitleFileInfo(basic).generalSvgFile.data);

    // The package is there at the next start too.
    start();
    EXPECT_EQ(manager->getTitleFileInfo(saved.vzlt2Path).name, "Morning news: today");
}

TEST_F(TitleThemesTest, ASecondSaveWithinTheSameSecondGetsANameOfItsOwn)
{
    MetaInfo const first = newTitle("First");
    MetaInfo const second = newTitle("Second");
    // Whatever second the saves fall in, its plain name is taken already, by a file of someone else's.
    qint64 const now = nowSeconds();
    for (qint64 s = now; s < now + 5; ++s)
        test_support::writeFile(userFolder() + QString("/Clash_%1.vzlt2").arg(s), "not ours");

    model->saveUserLowerThird(first.id, "Clash");
    model->saveUserLowerThird(second.id, "Clash");
    QString const firstPath = model->getUserLowerThird(first.id).vzlt2Path;
    QString const secondPath = model->getUserLowerThird(second.id).vzlt2Path;

    EXPECT_NE(firstPath, secondPath);
    EXPECT_EQ(packageNameOf(firstPath).repeat, 1);
    EXPECT_EQ(manager->getTitleFileInfo(firstPath).title.text, "First");
    EXPECT_EQ(manager->getTitleFileInfo(secondPath).title.text, "Second");
    for (qint64 s = now; s < now + 5; ++s)
        EXPECT_EQ(test_support::readFile(userFolder() + QString("/Clash_%1.vzlt2").arg(s)), "not ours");

    // Both survive a restart, each with its own description.
    start();
    EXPECT_EQ(manager->getTitleFileInfo(firstPath).title.text, "First");
    EXPECT_EQ(manager->getTitleFileInfo(secondPath).title.text, "Second");
}

// Names from outside: a title's name saved as a package, and the name that comes with downloaded package bytes
// (which is not cut to 15 characters and keeps what follows a dot).
struct OutsideName
{
    QString name;
    QString savedStem;
    QString bytesStem;
};

TEST_F(TitleThemesTest, NamesFromOutsideBecomeFileNamesDirectlyInTheUserFolder)
{
    QString const longName(300, 'x');
    QString const wide = QString(100, QChar(0x00e9)) + QString(20, QChar(0x4e2d)); // 2- and 3-byte characters
    QString const emoji = QString::fromUcs4(U"\U0001F600");                        // two UTF-16 units
    std::vector<OutsideName> const names = {
        {"Morning news: today", "Morningnewst", "Morningnewstoday"},
        {"....", "", ""},
        {"..", "", ""},
        {".hidden", "", "hidden"},
        {"../../escape", "escape", "escape"},
        {"/etc/passwd", "passwd", "etcpasswd"},
        {"a/b\\c", "bc", "abc"},
        {"C:\\Windows\\evil", "CWindowsevil", "CWindowsevil"},
        {"new\r\nline\ttab", "newlinetab", "newlinetab"},
        {"a?b*c|d\"e<f>g%h,i;j=k", "abcdefgh", "abcdefghijk"},
        {"", "", ""},
        {longName, QString(15, 'x'), QString(200, 'x')},
        {wide, wide.left(15), wide.left(100)},
        // The cut to 15 falls between the halves of the last character, which then goes whole.
        {QString(14, 'a') + emoji, QString(14, 'a'), QString(14, 'a') + emoji},
        {QString("lone") + QChar(0xd800) + "half", "lonehalf", "lonehalf"},
    };
    MetaInfo const title = newTitle();
    QByteArray const package = test_support::readFile(basic);

    for (auto const& entry : names) {
        SCOPED_TRACE(readableName(entry.name).toStdString());
        model->saveUserLowerThird(title.id, entry.name);
        QString const saved = model->getUserLowerThird(title.id).vzlt2Path;
        EXPECT_TRUE(core::misc::liesDirectlyIn(saved, userFolder())) << saved.toStdString();
        EXPECT_EQ(packageNameOf(saved).stem, entry.savedStem);
        // The folder lists the file under the very name the package is known by, as the next start reads it.
        EXPECT_TRUE(userFiles().contains(QFileInfo(saved).fileName())) << saved.toStdString();
        EXPECT_EQ(manager->getTitleFileInfo(saved).name, entry.name);

        QString const imported = model->addNewLowerThirdTheme(package, entry.name);
        EXPECT_TRUE(core::misc::liesDirectlyIn(imported, userFolder())) << imported.toStdString();
        EXPECT_EQ(packageNameOf(imported).stem, entry.bytesStem);
        EXPECT_TRUE(userFiles().contains(QFileInfo(imported).fileName())) << imported.toStdString();
        EXPECT_TRUE(manager->getTitleFileInfo(imported).isValid());
    }
    // Nothing was written anywhere else: only the two built-in packages and the user folder are in the folder.
    EXPECT_EQ(QDir(builtInFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"Basic.vzlt2", "Ribbon.vzlt2", "UserData"}));
    EXPECT_EQ(userFiles().size(), 2 * static_cast<int>(names.size()));
}

TEST_F(TitleThemesTest, ImportingAFileCopiesItIntoTheUserFolderAndGivesTheTitleItsWholeTheme)
{
    MetaInfo const title = newTitle("Replaced");
    test_support::TempFolder elsewhere;
    QString const source =
        writeDesignPackage(QString::fromStdString(elsewhere.str()) + "/My Theme.v2.vzlt2", "slide", "Downloaded");
    QSignalSpy changed(model.get(), &LowerThirdModel::userLowerThirdChanged);

    model->importLowerThird(title.id, source);
    MetaInfo const now = model->getUserLowerThird(title.id);
    EXPECT_EQ(QFileInfo(now.vzlt2Path).absolutePath(), userFolder());
    EXPECT_EQ(packageNameOf(now.vzlt2Path).stem, "MyTheme");
    EXPECT_EQ(now.id, title.id);
    EXPECT_EQ(now.name, "Downloaded") << "the title takes the new package whole";
    EXPECT_EQ(now.title.text, manager->getTitleFileInfo(now.vzlt2Path).title.text);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(source)) << "the source stays where it was";
    EXPECT_EQ(test_support::readFile(now.vzlt2Path), test_support::readFile(source));
}

TEST_F(TitleThemesTest, ImportingBytesWritesThemIntoTheUserFolderAndGivesTheTitleTheirTheme)
{
    MetaInfo const title = newTitle();
    QByteArray const bytes = test_support::readFile(ribbon);

    model->importLowerThird(title.id, bytes, "Shared/by a friend");
    MetaInfo const now = model->getUserLowerThird(title.id);
    EXPECT_EQ(QFileInfo(now.vzlt2Path).absolutePath(), userFolder());
    EXPECT_EQ(packageNameOf(now.vzlt2Path).stem, "Sharedbyafriend");
    EXPECT_EQ(test_support::readFile(now.vzlt2Path), bytes);
    EXPECT_EQ(now.generalSvgFile.data, manager->getTitleFileInfo(ribbon).generalSvgFile.data);
    EXPECT_EQ(model->getVzlt2AnimationSvgFiles(now.vzlt2Path).size(), 4u);
}

TEST_F(TitleThemesTest, FailedImportsChangeNoTitleLeaveNoFileAndSayWhy)
{
    MetaInfo const title = newTitle("Unchanged");
    test_support::TempFolder elsewhere;
    QString const folder = QString::fromStdString(elsewhere.str());
    QString const broken = folder + "/broken.vzlt2";
    test_support::writeFile(broken, "this is no package");
    // Larger than any package the reader takes (sparse: it costs no disk).
    QString const huge = folder + "/huge.vzlt2";
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(80) << 20));
    }
    QSignalSpy changed(model.get(), &LowerThirdModel::userLowerThirdChanged);

    auto const records = test_support::recordsLoggedBy([&] {
        model->importLowerThird(title.id, folder + "/absent.vzlt2");
        model->importLowerThird(title.id, broken);
        model->importLowerThird(title.id, QByteArray("no package either"), "junk");
        EXPECT_TRUE(model->addNewLowerThirdTheme(folder + "/absent.vzlt2").isEmpty());
        // Neither a folder nor a device that never ends is copied, nor a file or bytes too large to be a package.
        model->importLowerThird(title.id, folder);
        model->importLowerThird(title.id, "/dev/zero");
        model->importLowerThird(title.id, huge);
        model->importLowerThird(title.id, QByteArray(80 << 20, 'x'), "huge");
    });
    EXPECT_EQ(test_support::countText(records, "Input file is no title package. " + folder.toStdString()), 1u);
    EXPECT_EQ(test_support::countText(records, "Input file is no title package. /dev/zero"), 1u);
    EXPECT_EQ(test_support::countText(records, "Input file is no title package. " + huge.toStdString()), 1u);
    EXPECT_EQ(test_support::countText(records, "The data of huge is no title package: 83886080 bytes"), 1u);

    EXPECT_EQ(model->getUserLowerThird(title.id).vzlt2Path, basic);
    EXPECT_EQ(model->getUserLowerThird(title.id).title.text, "Unchanged");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(userFiles().isEmpty()) << userFiles().join(", ").toStdString();
    EXPECT_EQ(test_support::countText(records, "Input file does not exist. " + folder.toStdString() + "/absent.vzlt2"),
              2u);
    int importErrors = 0;
    for (auto const& record : records) {
        if (record.text.rfind("An error occurred when importing title file ", 0) == 0) {
            ++importErrors;
            EXPECT_EQ(record.module, "titles");
        }
    }
    EXPECT_EQ(importErrors, 2);
}

TEST_F(TitleThemesTest, RenamingSavesThePackageUnderTheNewNameAndItsTitlesTakeTheDefaultTheme)
{
    MetaInfo const title = newTitle("On the old package");
    model->saveUserLowerThird(title.id, "Old");
    QString const old = model->getUserLowerThird(title.id).vzlt2Path;
    ASSERT_FALSE(old.isEmpty());
    QSignalSpy changed(model.get(), &LowerThirdModel::userLowerThirdChanged);

    model->changeSavedTitleName(old, "New name");
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(manager->getTitleFileInfo(old).isValid());
    QStringList const files = userFiles();
    ASSERT_EQ(files.size(), 1);
    QString const renamed = userFolder() + "/" + files.front();
    EXPECT_EQ(packageNameOf(renamed).stem, "Newname");
    EXPECT_EQ(manager->getTitleFileInfo(renamed).name, "New name");
    EXPECT_EQ(manager->getTitleFileInfo(renamed).title.text, "On the old package");

    runEvents();
    MetaInfo const repaired = model->getUserLowerThird(title.id);
    EXPECT_EQ(repaired.vzlt2Path, basic);
    EXPECT_EQ(repaired.title.text, "On the old package");
    EXPECT_EQ(changed.count(), 1);

    // Renaming a built-in package copies it into the user folder and leaves the original alone.
    model->changeSavedTitleName(ribbon, "Mine now");
    EXPECT_TRUE(QFileInfo::exists(ribbon));
    EXPECT_EQ(userFiles().size(), 2);
    // A path that is no loaded package gives nothing to rename.
    model->changeSavedTitleName(userFolder() + "/none.vzlt2", "Nothing");
    EXPECT_EQ(userFiles().size(), 2);
}

TEST_F(TitleThemesTest, DeletingAUserPackageRepairsEveryTitleThatUsedIt)
{
    MetaInfo const first = newTitle("One");
    MetaInfo const second = newTitle("Two");
    MetaInfo const other = newTitle("Three");
    QString const mine = model->addNewLowerThirdTheme(test_support::readFile(ribbon), "Mine");
    model->changeUserLowerThirdView(first.id, mine, false);
    model->changeUserLowerThirdView(second.id, mine, false);
    QSignalSpy changed(model.get(), &LowerThirdModel::userLowerThirdChanged);

    model->deleteSavedLowerThird(basic); // a built-in package stays
    EXPECT_TRUE(QFileInfo::exists(basic));
    model->deleteSavedLowerThird(mine);
    EXPECT_FALSE(QFileInfo::exists(mine));
    runEvents();

    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), first.id);
    EXPECT_EQ(changed.at(1).at(0).toInt(), second.id);
    for (auto const& [id, text] : {std::pair{first.id, "One"}, std::pair{second.id, "Two"}}) {
        MetaInfo const repaired = model->getUserLowerThird(id);
        EXPECT_EQ(repaired.vzlt2Path, basic);
        EXPECT_EQ(repaired.title.text, text);
        EXPECT_EQ(repaired.generalSvgFile.data, manager->getTitleFileInfo(basic).generalSvgFile.data);
    }
    EXPECT_EQ(model->getUserLowerThird(other.id).vzlt2Path, basic);

    // The repair is stored: a model loaded from the settings store finds the titles on the default package.
    int const modelId = model->ID();
    auto const reloaded = std::make_shared<LowerThirdModel>(manager);
    reloaded->init();
    reloaded->load(modelId);
    EXPECT_EQ(reloaded->getUserLowerThird(first.id).vzlt2Path, basic);
    EXPECT_EQ(reloaded->getUserLowerThird(second.id).title.text, "Two");
}

TEST_F(TitleThemesTest, DeletingThePackageOfTheDefaultThemeRepairsWithTheNextOneAndWithNoneLeftChangesNothing)
{
    // Lower-case built-ins sort after "UserData": the user's package becomes the default theme.
    resetTitleFolders();
    QString const classic = writeDesignPackage(builtInFolder() + "/classic.vzlt2", "classic");
    QString const first = writeDesignPackage(userFolder() + "/a.vzlt2", "slide");
    QString const second = writeDesignPackage(userFolder() + "/b.vzlt2", "ribbon");
    start();
    MetaInfo const title = newTitle("Moves along");
    ASSERT_EQ(title.vzlt2Path, first);

    model->deleteSavedLowerThird(first);
    runEvents();
    EXPECT_EQ(model->getUserLowerThird(title.id).vzlt2Path, second);
    model->deleteSavedLowerThird(second);
    runEvents();
    EXPECT_EQ(model->getUserLowerThird(title.id).vzlt2Path, classic);
    EXPECT_EQ(model->getUserLowerThird(title.id).title.text, "Moves along");

    // With no package at all the title keeps the path it has.
    resetTitleFolders();
    QString const only = writeDesignPackage(userFolder() + "/only.vzlt2", "classic");
    start();
    MetaInfo const last = newTitle();
    QSignalSpy changed(model.get(), &LowerThirdModel::userLowerThirdChanged);
    model->deleteSavedLowerThird(only);
    runEvents();
    EXPECT_EQ(model->getUserLowerThird(last.id).vzlt2Path, only);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(TitleThemesTest, ExportWritesThePackageNamedAfterTheTargetFile)
{
    MetaInfo const title = newTitle("Exported text");
    test_support::TempFolder out;
    QString const target = QString::fromStdString(out.str()) + "/Final Cut.v3.vzlt2";

    ASSERT_TRUE(model->exportLowerThird(title.id, target));
    ASSERT_TRUE(manager->importTitleFile(target));
    EXPECT_EQ(manager->getTitleFileInfo(target).name, "Final Cut");
    EXPECT_EQ(manager->getTitleFileInfo(target).title.text, "Exported text");
    EXPECT_TRUE(userFiles().isEmpty()) << "an export is not a user package";

    QString const none = QString::fromStdString(out.str()) + "/none.vzlt2";
    EXPECT_FALSE(model->exportLowerThird(title.id + 100, none));
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST_F(TitleThemesTest, WithoutAUserFolderNothingIsWrittenAnywhere)
{
    MetaInfo const title = newTitle();
    test_support::TempFolder working;
    QString const previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(working.str()));
    QByteArray const bytes = test_support::readFile(basic);
    QString const source = QString::fromStdString(working.str()) + "/source.vzlt2";
    test_support::writeFile(source, bytes);

    // The folders go while the program runs.
    core::misc::removeFileOrDirectory(builtInFolder());
    auto const records = test_support::recordsLoggedBy([&] {
        model->saveUserLowerThird(title.id, "Saved");
        EXPECT_TRUE(model->addNewLowerThirdTheme(source).isEmpty());
        EXPECT_TRUE(model->addNewLowerThirdTheme(bytes, "Bytes").isEmpty());
    });
    EXPECT_EQ(model->getUserLowerThird(title.id).vzlt2Path, basic);
    EXPECT_EQ(test_support::countText(records, "The required directory does not exist. " + userFolder().toStdString()),
              3u);

    // A start without the built-in folder has no user folder at all: its default would be the working directory.
    start();
    auto const refused = test_support::recordsLoggedBy([&] {
        EXPECT_TRUE(model->addNewLowerThirdTheme(source).isEmpty());
        EXPECT_TRUE(model->addNewLowerThirdTheme(bytes, "Bytes").isEmpty());
    });
    EXPECT_EQ(test_support::countText(refused, "The required directory does not exist. ."), 2u);
    EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"source.vzlt2"});
    EXPECT_FALSE(QFileInfo::exists(builtInFolder()));
    QDir::setCurrent(previous);
}

} // namespace title_themes_test
