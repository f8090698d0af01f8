// The save-title dialog on an X display, typed into and clicked through the X server: "Save" following the user's
// own edits, the answers of its buttons, and hostile names typed by the user reaching the Objects facade's title
// save on a real engine root, each ending as one package inside the user's title folder.
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"
#include "tests/support/title_packages.h"
#include "tests/ui/tools/titles/save_dialog_fixture.h"
#include "tests/ui/x_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

VZ_USE_TEST_MAIN(interface_application);

namespace save_dialog_test {

// A click where a person clicks: the pointer moved onto the widget, then over its middle, then the left button. The
// first move makes sure the widget sees the pointer come in, also when the pointer was already at its middle (a
// dialog shown anew where the last one's button was).
bool clickThroughX(QWidget* widget)
{
    if (!widget)
        return false;
    QPoint const corner = widget->mapToGlobal(QPoint(2, 2));
    QPoint const at = widget->mapToGlobal(widget->rect().center());
    return test_support::runXdotool(
               {QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y())}) &&
           test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                     QStringLiteral("click"), QStringLiteral("1")});
}

// Typed as the keyboard gives it, the events read while xdotool runs: a long name is thousands of key presses.
bool typeThroughX(QString const& text)
{
    return test_support::runXdotoolRunningEvents(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), text});
}

// The dialog on screen with its field taking the keys of the X server.
bool fieldTakesKeys(SaveLowerThirdDialog& dialog)
{
    return waitFor([&] {
               return dialog.window()->windowHandle() &&
                      QGuiApplication::focusWindow() == dialog.window()->windowHandle() &&
                      QApplication::focusWidget() == fieldOf(dialog);
           }) ||
           (clickThroughX(fieldOf(dialog)) && waitFor([&] { return QApplication::focusWidget() == fieldOf(dialog); }));
}

class SaveDialogX11 : public DialogKitTest
{
};

TEST_F(SaveDialogX11, SaveFollowsTheUsersOwnEdits)
{
    SaveLowerThirdDialog fresh;
    EXPECT_EQ(fresh.savedName(), QString());
    EXPECT_FALSE(saveOf(fresh)->isEnabled()) << "a fresh dialog";

    SaveLowerThirdDialog dialog;
    dialog.setTitle(QStringLiteral("Rename Title"));
    dialog.setSavedName(QStringLiteral("Evening"));
    settle();
    EXPECT_FALSE(saveOf(dialog)->isEnabled()) << "a name put in by the program";
    int const result = runModal<SaveLowerThirdDialog>(dialog, [&](SaveLowerThirdDialog& d) {
        ASSERT_TRUE(fieldTakesKeys(d));
        EXPECT_EQ(fieldOf(d)->selectedText(), QStringLiteral("Evening")) << "typing replaces the whole name";
        EXPECT_FALSE(saveOf(d)->isEnabled());
        ASSERT_TRUE(typeThroughX(QStringLiteral("N")));
        settle();
        EXPECT_EQ(d.savedName(), QStringLiteral("N"));
        EXPECT_TRUE(saveOf(d)->isEnabled()) << "an edit that leaves text";
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("BackSpace")}));
        settle();
        EXPECT_EQ(d.savedName(), QString());
        EXPECT_FALSE(saveOf(d)->isEnabled()) << "all the text deleted";
        // Neither Return (the first leaves the field, the second reaches the dialog) nor a direct call accepts an
        // empty name.
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Return"), QStringLiteral("Return")}));
        d.accept();
        settle();
        EXPECT_TRUE(d.isVisible());
        ASSERT_TRUE(fieldTakesKeys(d));
        ASSERT_TRUE(typeThroughX(QStringLiteral("Late news")));
        settle();
        ASSERT_TRUE(saveOf(d)->isEnabled());
        ASSERT_TRUE(clickThroughX(saveOf(d)));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.savedName(), QStringLiteral("Late news"));
}

TEST_F(SaveDialogX11, CancelAndTheCrossLeaveTheResultAtZero)
{
    struct Case
    {
        char const* name;
        std::function<ui::controls::FlatButton*(SaveLowerThirdDialog&)> button;
    } const cases[] = {
        {"Cancel", [](SaveLowerThirdDialog& d) { return buttonWithText(d, QStringLiteral("Cancel")); }},
        {"cross", [](SaveLowerThirdDialog& d) { return textlessButton(d); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SaveLowerThirdDialog dialog;
        bool closed = false;
        int const result = runModal<SaveLowerThirdDialog>(
            dialog,
            [&](SaveLowerThirdDialog& d) {
                ASSERT_TRUE(fieldTakesKeys(d));
                ASSERT_TRUE(typeThroughX(QStringLiteral("Kept")));
                settle();
                ASSERT_TRUE(clickThroughX(c.button(d)));
            },
            &closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(result, 0);
    }
}

// The dialog on a real engine root with a lower third object holding one title, as the title editor uses it.
class SaveDialogOnEngine : public DialogKitTest
{
protected:
    void SetUp() override
    {
        DialogKitTest::SetUp();
        boxes = root.video()->boxCollection();
        ASSERT_NE(boxes, nullptr);
        box = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(box, nullptr);
        IObjectItem* const item = box->createObjectItem(IObjectItem::Type::Title, true);
        ASSERT_NE(item, nullptr);
        object = QSharedPointer<IObjectItem>(item);
        box->objectList()->appendObject(object);
        objectId = objects.lastObject(box->id(), core::facade::SelectedKind::LowerThird);
        ASSERT_GT(objectId, 0);
        titleId = objects.addTitle(objectId);
        ASSERT_GE(titleId, 0);
        settle();
    }

    void TearDown() override
    {
        if (object)
            box->objectList()->deleteObject(object);
        object.reset();
        settle();
        DialogKitTest::TearDown();
    }

    using IObjectItem = core::video::IObjectItem;

    struct Packages
    {
        Packages() { test_support::installTitlePackages(); }
    } packages;
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Objects& objects = facades.objects();
    core::video::box::ICollection* boxes = nullptr;
    core::video::box::IBox* box = nullptr;
    QSharedPointer<IObjectItem> object;
    int objectId = 0;
    int titleId = -1;
};

QStringList packagesUnderHome()
{
    QProcess find;
    find.start(QStringLiteral("find"), {QDir::homePath(), QStringLiteral("-name"), QStringLiteral("*.vzlt2")});
    EXPECT_TRUE(find.waitForFinished(20000));
    QStringList found = QString::fromLocal8Bit(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (QString& path : found)
        path = QFileInfo(path).canonicalFilePath();
    return found;
}

// Whatever the user types is handed on unchanged and the save keeps it to one package in the user's title folder.
TEST_F(SaveDialogOnEngine, HostileTypedNamesSaveOnePackageInsideTheUsersTitleFolder)
{
    QString const storage = QDir(core::misc::lowerThirdStorage() + QStringLiteral("UserData")).canonicalPath();
    ASSERT_FALSE(storage.isEmpty());
    struct Row
    {
        char const* name;
        QString typed;
    } const rows[] = {
        {"a slash", QStringLiteral("/")},       {"two dots", QStringLiteral("..")},
        {"upward", QStringLiteral("../x")},     {"absolute", QStringLiteral("/etc/x")},
        {"blanks only", QStringLiteral("   ")}, {"5,000 characters", QString(5000, QLatin1Char('n'))},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList const before = packagesUnderHome();
        SaveLowerThirdDialog dialog;
        int const result = runModal<SaveLowerThirdDialog>(dialog, [&](SaveLowerThirdDialog& d) {
            ASSERT_TRUE(fieldTakesKeys(d));
            ASSERT_TRUE(typeThroughX(row.typed));
            settle();
            ASSERT_TRUE(saveOf(d)->isEnabled());
            ASSERT_TRUE(clickThroughX(saveOf(d)));
        });
        ASSERT_EQ(result, QDialog::Accepted);
        ASSERT_EQ(dialog.savedName(), row.typed) << "handed on as typed";
        ASSERT_TRUE(objects.saveTitle(objectId, titleId, dialog.savedName()));
        QString const taken = QFileInfo(objects.titleState(objectId, titleId)->packagePath).canonicalFilePath();
        EXPECT_EQ(QFileInfo(taken).path(), storage);
        QStringList added;
        for (QString const& path : packagesUnderHome())
            if (!before.contains(path))
                added << path;
        EXPECT_EQ(added, QStringList{taken}) << "one package, the one the title took";
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/x.vzlt2")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/x.vzlt2")));
}

} // namespace save_dialog_test
