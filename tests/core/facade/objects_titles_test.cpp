// The objects facade's title calls on a real engine root: the titles of a lower third object by their IDs, each
// change reaching the titles model and reported queued, and an object gone from its scene answering nothing.
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "tests/core/facade/live_scene_objects.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"
#include "tests/support/title_packages.h"

#include "libcore/misc/storage_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Runs the title calls of Objects on a lower third object, where a title is named by object ID and
// title ID together. Changes are made through the facade and read back from titleState(), in
// places also from the engine's model, while the reports arrive only after settle(). Refused calls
// answer false, -1, an empty list or an empty optional. The title packages must be on disk before
// the engine root starts, which the fixture arranges through its base classes, and the last test
// searches the disk to see where saved packages land.
VZ_USE_TEST_MAIN(gui_application);

namespace objects_titles_facade_test {

using core::facade::Objects;
using core::facade::SelectedKind;
using core::video::IObjectItem;

// The built-in packages, in place before the engine's title files look for them: a base made before the root.
struct TitlePackagesInstalled
{
    TitlePackagesInstalled() { test_support::installTitlePackages(); }
};

// C++ constructs bases in the order listed, so the packages are installed before LiveSceneObjects
// is built. Swapping the two would bring that base up first.
class ObjectsTitlesFacade : private TitlePackagesInstalled, public test_support::LiveSceneObjects
{
protected:
    void SetUp() override
    {
        LiveSceneObjects::SetUp();
        object = addObject(IObjectItem::Type::Title);
        ASSERT_TRUE(object);
        // The model gives the tests a view of a title that does not pass through the facade,
        // including fields the facade leaves out.
        model = dynamic_cast<core::video::LowerThirdObjectItem*>(object.data())->lowerThirdModel();
        ASSERT_TRUE(model);
        id = objects.lastObject(box->id(), SelectedKind::LowerThird);
        ASSERT_GT(id, 0);
    }

    QSharedPointer<IObjectItem> object;
    std::shared_ptr<core::video::lower_third::ILowerThirdModel> model;
    int id = 0;
};

TEST_F(ObjectsTitlesFacade, ATitleIsReadAndChangedThroughItsIds)
{
    QSignalSpy added(&objects, &Objects::titleAdded);
    QSignalSpy changed(&objects, &Objects::titleChanged);
    // Title IDs start at 0 and -1 means failure, so 0 is a good title here although it is never a
    // good object ID.
    int const first = objects.addTitle(id);
    ASSERT_GE(first, 0) << "the built-in packages give a new title its look";
    EXPECT_TRUE(objects.titleIds(id).contains(first));
    EXPECT_TRUE(added.isEmpty()) << "queued";
    settle();
    // Only the last report is examined, so the test does not depend on how many come with one new
    // title.
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(added.last().at(0).toInt(), id);
    EXPECT_EQ(added.last().at(1).toInt(), first);

    std::optional<Objects::TitleState> const before = objects.titleState(id, first);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->id, first);
    EXPECT_FALSE(before->packagePath.isEmpty());
    EXPECT_FALSE(objects.titlePackages(id).isEmpty());
    // A package is looked up by its path, so the path found in a title's state must lead back to
    // the same package.
    ASSERT_TRUE(objects.titlePackage(id, before->packagePath));
    EXPECT_EQ(objects.titlePackage(id, before->packagePath)->path, before->packagePath);
    EXPECT_FALSE(objects.titlePackageName(id, before->packagePath).isEmpty());

    // One field of the line changes; what the facade does not carry (place, alignment) stays with the title.
    core::video::lower_third::Title const engineBefore = model->getUserLowerThird(first).title;
    // The line starts from the values just read, because setTitleLine() takes a whole line: fields
    // not touched here go back as they were.
    Objects::TitleLine line = before->title;
    line.text = QStringLiteral("Evening news");
    line.textColor = QColor(10, 200, 30);
    // Change reports left from adding the title are dropped, so one found later belongs to the new
    // line.
    changed.clear();
    // False selects the title line; the checks below find the new words in title, not in subtitle.
    ASSERT_TRUE(objects.setTitleLine(id, first, false, line));
    core::video::lower_third::MetaInfo const after = model->getUserLowerThird(first);
    EXPECT_EQ(after.title.text, QStringLiteral("Evening news"));
    EXPECT_EQ(after.title.textColor, QColor(10, 200, 30));
    // Position and alignment are compared with the copy taken from the engine before the write, as
    // TitleLine has no fields for them.
    EXPECT_EQ(after.title.rectPosition, engineBefore.rectPosition);
    EXPECT_EQ(after.title.align, engineBefore.align);
    EXPECT_EQ(after.subtitle.text, model->getUserLowerThird(first).subtitle.text) << "the subtitle is untouched";
    EXPECT_EQ(objects.titleState(id, first)->title.text, QStringLiteral("Evening news"));
    settle();
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(1).toInt(), first);

    // A background the artwork has no room for reads transparent and is not written.
    Objects::TitleLine background = objects.titleState(id, first)->title;
    background.backgroundColor = QColor(1, 2, 3);
    ASSERT_TRUE(objects.setTitleLine(id, first, false, background));
    // Which branch runs depends on the artwork of the package the new title was given, so both
    // outcomes are spelled out. In the second one the call still returns true, yet the state reads
    // transparent and the model keeps the background it had.
    if (after.generalSvgFile.hasTitleBackgroundColor) {
        EXPECT_EQ(objects.titleState(id, first)->title.backgroundColor, QColor(1, 2, 3));
        EXPECT_TRUE(objects.titleState(id, first)->title.backgroundEditable);
    } else {
        EXPECT_EQ(objects.titleState(id, first)->title.backgroundColor, QColor(Qt::transparent));
        EXPECT_EQ(model->getUserLowerThird(first).title.backgroundColor, after.title.backgroundColor);
    }

    ASSERT_TRUE(objects.setTitleHideAfter(id, first, 60));
    EXPECT_EQ(objects.titleState(id, first)->hideAfterSeconds, 60);
    ASSERT_TRUE(objects.setTitleAnimation(id, first, 3));
    EXPECT_EQ(objects.titleState(id, first)->animation, 3);
    // Both 16 and -1 lie outside the accepted numbers. The refusals must leave the animation at 3,
    // set just above.
    EXPECT_FALSE(objects.setTitleAnimation(id, first, 16)) << "no such animation";
    EXPECT_FALSE(objects.setTitleAnimation(id, first, -1));
    EXPECT_EQ(objects.titleState(id, first)->animation, 3);
    ASSERT_TRUE(objects.renameTitle(id, first, QStringLiteral("Anchor")));
    EXPECT_EQ(objects.titleState(id, first)->name, QStringLiteral("Anchor"));

    // The copy gets an ID of its own, or -1 on failure, and starts with the words of its original.
    int const copy = objects.duplicateTitle(id, first);
    ASSERT_GE(copy, 0);
    EXPECT_NE(copy, first);
    EXPECT_EQ(objects.titleState(id, copy)->title.text, QStringLiteral("Evening news"));
    QSignalSpy removed(&objects, &Objects::titleRemoved);
    ASSERT_TRUE(objects.removeTitle(id, copy));
    // The copy is gone from the facade at once; only the report of its removal waits for settle().
    EXPECT_FALSE(objects.titleState(id, copy));
    EXPECT_FALSE(objects.titleIds(id).contains(copy));
    settle();
    ASSERT_FALSE(removed.isEmpty());
    EXPECT_EQ(removed.last().at(1).toInt(), copy);
}

// Showing a title hides the one shown before, and each way is reported for its own title.
TEST_F(ObjectsTitlesFacade, ShowingATitleHidesTheOneShownBefore)
{
    int const first = objects.addTitle(id);
    int const second = objects.addTitle(id);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Reports from adding the two titles are delivered before the spies below exist, so the lists
    // hold only what showing causes.
    settle();
    QSignalSpy shown(&objects, &Objects::titleShown);
    QSignalSpy hidden(&objects, &Objects::titleHidden);

    ASSERT_TRUE(objects.showTitle(id, first));
    EXPECT_TRUE(objects.titleState(id, first)->enabled);
    ASSERT_TRUE(objects.showTitle(id, second));
    // Nothing hides the first title explicitly; showing the second has switched it off, even
    // before the reports arrive.
    EXPECT_FALSE(objects.titleState(id, first)->enabled);
    EXPECT_TRUE(objects.titleState(id, second)->enabled);
    settle();
    QList<int> shownIds, hiddenIds;
    for (auto const& report : shown)
        shownIds << report.at(1).toInt();
    for (auto const& report : hidden)
        hiddenIds << report.at(1).toInt();
    // The shown list must match exactly, in order and without repeats. The hidden list is only
    // checked for what it must and must not contain, so a repeated report would pass there.
    EXPECT_EQ(shownIds, (QList<int>{first, second}));
    EXPECT_TRUE(hiddenIds.contains(first));
    EXPECT_FALSE(hiddenIds.contains(second));

    // The earlier report for the first title is removed, so the last entry can only come from
    // hideTitles().
    hidden.clear();
    ASSERT_TRUE(objects.hideTitles(id));
    EXPECT_FALSE(objects.titleState(id, second)->enabled);
    settle();
    ASSERT_FALSE(hidden.isEmpty());
    EXPECT_EQ(hidden.last().at(1).toInt(), second);
}

// IDs that name no lower third, or a title the object does not hold: nothing answers and nothing changes.
TEST_F(ObjectsTitlesFacade, UnknownObjectsAndTitlesAreRefused)
{
    int const title = objects.addTitle(id);
    ASSERT_GE(title, 0);
    auto const text = addObject(IObjectItem::Type::Text);
    int const textId = objects.lastObject(box->id(), SelectedKind::Text);
    ASSERT_GT(textId, 0);
    // A real package path, so that setTitleLook() is refused for its IDs and not for the look.
    QString const path = objects.titleState(id, title)->packagePath;
    QList<int> const held = objects.titleIds(id);

    struct Row
    {
        char const* name;
        int object;
        int title;
    };
    // Each row pairs one wrong ID with one that is right, so the refusal can be pinned on a single
    // cause. 1 << 20 is 1048576, far above the few IDs a test run hands out.
    Row const rows[] = {{"no object", 0, title},
                        {"never handed out", 1 << 20, title},
                        {"a text, no lower third", textId, title},
                        {"a title it does not hold", id, title + 1000},
                        {"a negative title", id, -1}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(objects.titleState(row.object, row.title));
        EXPECT_FALSE(objects.showTitle(row.object, row.title));
        EXPECT_FALSE(objects.setTitleLine(row.object, row.title, false, {}));
        EXPECT_FALSE(objects.setTitleHideAfter(row.object, row.title, 5));
        EXPECT_FALSE(objects.setTitleAnimation(row.object, row.title, 1));
        EXPECT_FALSE(objects.renameTitle(row.object, row.title, QStringLiteral("x")));
        EXPECT_EQ(objects.duplicateTitle(row.object, row.title), -1);
        EXPECT_FALSE(objects.saveTitle(row.object, row.title, QStringLiteral("x")));
        EXPECT_FALSE(objects.setTitleLook(row.object, row.title, path));
        EXPECT_FALSE(objects.removeTitle(row.object, row.title));
    }
    // These calls take an object ID alone, so only the three wrong objects of the table apply.
    for (int const other : {0, 1 << 20, textId}) {
        EXPECT_TRUE(objects.titleIds(other).isEmpty());
        EXPECT_TRUE(objects.titlePackages(other).isEmpty());
        EXPECT_FALSE(objects.hideTitles(other));
        EXPECT_EQ(objects.addTitle(other), -1);
    }
    // The rows above also tried to remove and duplicate titles, so an unchanged list shows that
    // none of them took effect.
    EXPECT_EQ(objects.titleIds(id), held) << "the object's own titles stay";
    EXPECT_FALSE(objects.titlePackage(id, QStringLiteral("/nowhere/none.vzlt2")));
    EXPECT_TRUE(objects.titlePackageName(id, QStringLiteral("/nowhere/none.vzlt2")).isEmpty());
}

// The object taken out of its scene: told once, and its ID answers nothing from then on.
TEST_F(ObjectsTitlesFacade, TheObjectLeavingItsSceneIsToldAndItsIdAnswersNothing)
{
    int const title = objects.addTitle(id);
    ASSERT_GE(title, 0);
    QSignalSpy gone(&objects, &Objects::titleObjectRemoved);
    ASSERT_TRUE(objects.removeObject(id));
    made.clear();
    // The test lets go of its own reference as well, so it does not keep the object alive while
    // waiting for the report.
    object.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gone.isEmpty(); }, 5000));
    EXPECT_EQ(gone.first().at(0).toInt(), id);
    // One more turn of the event loop, so that a second report would be counted below.
    settle();
    EXPECT_EQ(gone.size(), 1);
    EXPECT_FALSE(objects.titleState(id, title));
    EXPECT_FALSE(objects.showTitle(id, title));
}

// Names as a save dialog may hand them on, hostile ones included: each save writes one package, inside the user's
// title folder, and the title takes it; nothing is written anywhere else under the test's home.
TEST_F(ObjectsTitlesFacade, SavedNamesStayInsideTheUsersTitleFolder)
{
    int const title = objects.addTitle(id);
    ASSERT_GE(title, 0);
    // The user's own packages lie in a folder of their own inside the titles' storage.
    QString const storage = QDir(core::misc::lowerThirdStorage() + QStringLiteral("UserData")).canonicalPath();
    // canonicalPath() is empty for a folder that does not exist, so this also proves that the
    // user's folder is there before paths are compared with it.
    ASSERT_FALSE(storage.isEmpty());
    // Lists the package files below the home folder by running find. The check inside is an EXPECT
    // because ASSERT macros need a function returning void, and this lambda returns the list.
    auto const packagesUnderHome = [] {
        QProcess find;
        find.start(QStringLiteral("find"), {QDir::homePath(), QStringLiteral("-name"), QStringLiteral("*.vzlt2")});
        EXPECT_TRUE(find.waitForFinished(20000));
        QStringList found = QString::fromLocal8Bit(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Links are resolved so that one file has one spelling, and the paths can be compared with
        // the one the title reports.
        for (QString& path : found)
            path = QFileInfo(path).canonicalFilePath();
        return found;
    };
    struct Row
    {
        char const* name;
        QString typed;
    };
    // The typed names try to climb out of the folder, to name an absolute place, or to leave
    // nothing usable as a file name. The 5000 characters exceed the 255 that common file systems
    // allow for a name.
    Row const rows[] = {
        {"plain", QStringLiteral("Evening")},
        {"a slash", QStringLiteral("news/../../../escaped")},
        {"dots only", QStringLiteral("..")},
        {"upward path", QStringLiteral("../../../../tmp/escaped")},
        {"absolute path", QStringLiteral("/tmp/escaped")},
        {"blanks only", QStringLiteral("    ")},
        {"thousands of characters", QString(5000, QLatin1Char('n'))},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // Packages saved by earlier rows stay on disk, so each row compares the listing before and
        // after its own save.
        QStringList const before = packagesUnderHome();
        EXPECT_TRUE(objects.saveTitle(id, title, row.typed)) << "the title takes a new package";
        QString const taken = QFileInfo(objects.titleState(id, title)->packagePath).canonicalFilePath();
        // The folder must be the storage itself, so a package in a subfolder such as news would
        // fail as well.
        EXPECT_EQ(QFileInfo(taken).path(), storage);
        QStringList const after = packagesUnderHome();
        QStringList added;
        for (QString const& path : after)
            if (!before.contains(path))
                added << path;
        // This fails in both directions: a second file makes the list longer, and overwriting an
        // existing package leaves it empty.
        ASSERT_EQ(added, QStringList{taken}) << "one package, the one the title took";
    }
    // The search covers only the home folder, so the place the absolute name points to is checked
    // separately.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped.vzlt2")));
}

} // namespace objects_titles_facade_test
