/*
 * Checks that named interface objects bind to nodes below "ui_root" in the settings database and
 * find their saved values again. Two tests run child processes on a temporary data folder and then
 * query the database file with SQL; the Child tests at the end are those processes' work. Order
 * counts there: NextStart expects what FirstStart saved in the same folder. The sharing test
 * instead uses several Panel objects within one process.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "ui/common/app_settings/app_settings_object.h"

#include <QString>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

namespace {

using test_support::runChild;
using test_support::sqliteQuery;

// An interface object the way the windows write theirs: two values of its own, bound at the end of construction.
class Panel : public ui::common::AppSettingsObject
{
public:
    // The binding runs in this constructor's body, when the members below are initialised and
    // virtual calls already reach Panel's loadFromSettings; from a base constructor they would
    // not.
    explicit Panel(QString const& name) { initFromUIRoot(name); }

    void loadFromSettings() override
    {
        ++loads;
        // The defaults 100 and "untitled" differ from the members' initial 0 and empty text, so a
        // test can tell "loaded, but nothing stored" from "never loaded".
        width = getValue(QStringLiteral("width"), 100).toInt();
        title = getValue(QStringLiteral("title"), QStringLiteral("untitled")).toString();
    }
    bool saveToSettings(bool full) override
    {
        // A save that is not full writes nothing and still reports success. In a full one a failed
        // width ends the chain, so title is then not attempted.
        return !full || (setValue(QStringLiteral("width"), width) && setValue(QStringLiteral("title"), title));
    }

    int width = 0;
    QString title;
    int loads = 0;
};

QString dataHomeOf(test_support::TempFolder const& folder)
{
    return QString::fromStdString(folder.str());
}

QString settingsFileIn(test_support::TempFolder const& folder)
{
    // Moves this process's settings path into the test's folder by cutting off the data location
    // in front: with "/a" and "/a/b/c", "/b/c" is appended to the folder. It relies on the
    // settings path beginning with the data location.
    return dataHomeOf(folder) + core::misc::settingsPath().mid(core::misc::dataLocation().size());
}

// The id of the object linked under the field of the parent, or nothing.
QString childOf(QString const& file, QString const& parent, QString const& field)
{
    return sqliteQuery(
        file, QStringLiteral("SELECT id FROM object WHERE parent_id = %1 AND field_name = '%2';").arg(parent, field));
}

// Runs one start of the program on the data folder; the id of "ui_root" it left, or nothing.
QString uiRootAfter(char const* start, test_support::TempFolder const& home)
{
    runChild(start, dataHomeOf(home));
    // "ui_root" is looked up under parent id 0, the top of the object tree; the id comes back as
    // text, ready to be put into further queries.
    return childOf(settingsFileIn(home), QStringLiteral("0"), QStringLiteral("ui_root"));
}

TEST(UIRootBinding, FirstStartCreatesTheNodesAndTheNextStartLoadsThem)
{
    test_support::TempFolder home;
    QString const file = settingsFileIn(home);
    QString const uiRoot = uiRootAfter("FirstStart", home);
    ASSERT_FALSE(uiRoot.isEmpty());
    EXPECT_EQ(sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object WHERE field_name = 'ui_root';")),
              QStringLiteral("1"));
    QString const window = childOf(file, uiRoot, QStringLiteral("main_window"));
    ASSERT_FALSE(window.isEmpty());
    EXPECT_FALSE(childOf(file, uiRoot, QStringLiteral("theme_settings")).isEmpty());
    // The number of nodes after the first start is the yardstick for the second: an equal count
    // later shows that binding to existing names adds no rows.
    QString const count = sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object;"));

    runChild("NextStart", dataHomeOf(home));
    EXPECT_EQ(childOf(file, uiRoot, QStringLiteral("main_window")), window);
    EXPECT_EQ(sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object;")), count);
}

TEST(UIRootBinding, SlashInANameIsPartOfOneChildOfTheUIRoot)
{
    test_support::TempFolder home;
    QString const file = settingsFileIn(home);
    QString const uiRoot = uiRootAfter("SlashedName", home);
    ASSERT_FALSE(uiRoot.isEmpty());
    QString const dialog = childOf(file, uiRoot, QStringLiteral("settings/ui_settings"));
    ASSERT_FALSE(dialog.isEmpty());
    // Had the name been split at the slash, nodes called "settings" or "ui_settings" would exist,
    // or the dialog's node would have children. The two values are the width and title of Panel's
    // full save.
    EXPECT_EQ(sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object WHERE field_name IN "
                                               "('settings', 'ui_settings');")),
              QStringLiteral("0"));
    EXPECT_EQ(sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1;").arg(dialog)),
              QStringLiteral("0"));
    EXPECT_EQ(sqliteQuery(file, QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(dialog)),
              QStringLiteral("2"));
}

TEST(UIRootBinding, ObjectsBoundToOneNameShareTheNode)
{
    Panel first(QStringLiteral("video_overlay_tools"));
    first.width = 320;
    first.title = QStringLiteral("Tools");
    ASSERT_TRUE(first.save(true));

    // Must be constructed after first.save: the values are read during construction, so an earlier
    // object would hold the default width of 100 instead of 320.
    Panel second(QStringLiteral("video_overlay_tools"));
    EXPECT_EQ(second.ID(), first.ID());
    EXPECT_EQ(second.width, 320);
    EXPECT_EQ(second.title, QStringLiteral("Tools"));

    second.width = 480;
    ASSERT_TRUE(second.save(true));
    // Asks the node through getValue and not first.width, because that member is filled only when
    // loadFromSettings runs.
    EXPECT_EQ(first.getValue(QStringLiteral("width")), QVariant(480));

    // Another name is another node, though below the same "ui_root".
    Panel other(QStringLiteral("im_window_settings"));
    EXPECT_NE(other.ID(), first.ID());
    EXPECT_EQ(other.width, 100);
}

// ---- The starts of the program, each a process of its own on the data folder the test gives -------------------

TEST(Child, DISABLED_FirstStart)
{
    // Bound but never saved. The parent test still expects its node in the database, so binding
    // alone has to create it.
    Panel theme(QStringLiteral("theme_settings"));
    Panel window(QStringLiteral("main_window"));
    // Construction loads exactly once, even for a node that did not exist before; the defaults
    // below come from that load.
    EXPECT_EQ(window.loads, 1);
    EXPECT_EQ(window.width, 100);
    EXPECT_EQ(window.title, QStringLiteral("untitled"));
    window.width = 1280;
    window.title = QStringLiteral("Main");
    ASSERT_TRUE(window.save(true));
}

TEST(Child, DISABLED_NextStart)
{
    Panel window(QStringLiteral("main_window"));
    EXPECT_EQ(window.loads, 1);
    EXPECT_EQ(window.width, 1280);
    EXPECT_EQ(window.title, QStringLiteral("Main"));
    // Untouched by the first start's save of another node.
    Panel theme(QStringLiteral("theme_settings"));
    EXPECT_EQ(theme.width, 100);
}

TEST(Child, DISABLED_SlashedName)
{
    Panel dialog(QStringLiteral("settings/ui_settings"));
    dialog.width = 640;
    ASSERT_TRUE(dialog.save(true));
}

} // namespace
