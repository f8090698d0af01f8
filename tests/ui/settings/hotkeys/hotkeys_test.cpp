/*
 * Checks that the strip's box, the shortcut manager's flags and the flags stored in the settings
 * file agree after clicks on the strip and after changes made directly on the manager. The fixture
 * puts the manager at its defaults before each test, and the tests then set the flags they depend
 * on themselves. The warning icon is tested alone, without the manager, by giving it error codes
 * and hover events.
 */
#include "tests/support/test_main.h"
#include "tests/ui/settings/hotkeys/hotkeys_fixture.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace hotkeys_test {

namespace {

// A mixed state returns false for both values of global, so a true result means that no shortcut
// differs.
bool allGlobal(AppShortcutManager const& manager, bool global)
{
    for (AppShortcut shortcut : allAppShortcuts())
        if (manager.isGlobal(shortcut) != global)
            return false;
    return true;
}

} // namespace

TEST_F(HotkeysTest, SetAllToGlobalMarksEveryShortcutAndTheNextClickClearsThem)
{
    // Every flag stored once (a flag is written when it changes), then some global and some not.
    for (AppShortcut shortcut : allAppShortcuts())
        manager->setGlobal(shortcut, false);
    // A single global flag among cleared ones leaves the box off, so the click below has to set
    // the rest, not clear this one.
    manager->setGlobal(allAppShortcuts().front(), true);
    EXPECT_FALSE(box->isChecked()) << "some global, some not";

    click(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(allGlobal(*manager, true));
    // The query gives one line per distinct byte as byte|count: "01|34" means 34 stored flags, all
    // 01. A leftover cleared flag would add a line starting with 00.
    EXPECT_EQ(storedGlobalFlags(), QStringLiteral("01|34"));

    click(box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(allGlobal(*manager, false));
    EXPECT_EQ(storedGlobalFlags(), QStringLiteral("00|34"));
}

TEST_F(HotkeysTest, TheBoxFollowsAShortcutMadeGlobalElsewhere)
{
    // With one flag missing the box must stay off, so changing just that flag has to switch it
    // both ways.
    for (AppShortcut shortcut : allAppShortcuts())
        manager->setGlobal(shortcut, shortcut != take_snapshot);
    EXPECT_FALSE(box->isChecked());
    manager->setGlobal(take_snapshot, true);
    EXPECT_TRUE(box->isChecked());
    manager->setGlobal(take_snapshot, false);
    EXPECT_FALSE(box->isChecked());
}

TEST_F(HotkeysTest, ResetToDefaultChangesTheSequencesOnly)
{
    // Going through false first makes each flag change at least once and so be stored; otherwise
    // the count of 34 at the end could fall short.
    for (AppShortcut shortcut : allAppShortcuts())
        manager->setGlobal(shortcut, false);
    for (AppShortcut shortcut : allAppShortcuts())
        manager->setGlobal(shortcut, true);
    ASSERT_TRUE(box->isChecked());
    ASSERT_EQ(manager->setSequenceForShortcut(start_stop_recording, QKeySequence(Qt::CTRL | Qt::Key_F5)), NoError);
    manager->clearShortcut(take_snapshot);
    // Created after the setup, so it counts only what the reset emits.
    QSignalSpy globals(manager.get(), &AppShortcutManager::globalChanged);

    click(reset);
    EXPECT_EQ(manager->sequenceOfShortcut(start_stop_recording), defaultSequenceFor(start_stop_recording));
    EXPECT_EQ(manager->sequenceOfShortcut(take_snapshot), defaultSequenceFor(take_snapshot));
    EXPECT_EQ(globals.count(), 0);
    EXPECT_TRUE(allGlobal(*manager, true));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(storedGlobalFlags(), QStringLiteral("01|34"));
}

TEST_F(HotkeysTest, TheWarningTellsEachError)
{
    HotkeyWarning warning;
    EXPECT_TRUE(warning.tooltipText().isEmpty()) << "no text before the first error";
    struct Case
    {
        int error;
        char const* text;
    } const cases[] = {
        {1, "This combination is already used."},
        {2, "Default key combination is used in another shortcut."},
        {3, "Global shortcuts cannot be empty."},
        {4, "This key combination cannot be global."},
        {5, "Not allowed by the system."},
        {7, "This shortcut requires keyboard modifiers."},
        {8, "Use allowed keys for this shortcut."},
        {9, "This combination is already used by the system."},
        {6, ""},
        {0, ""},
        {10, ""},
        {-1, ""},
    };
    // One widget takes all the cases in turn, so code 6 right after 9 also shows that the earlier
    // text is cleared.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.error);
        warning.setError(AppShortcutError(c.error));
        EXPECT_EQ(warning.tooltipText(), QString::fromLatin1(c.text));
    }
    EXPECT_FALSE(warning.sizeHint().isEmpty());
    EXPECT_EQ(warning.minimumSizeHint(), warning.sizeHint());

    QSignalSpy hovers(&warning, &HotkeyWarning::hoverChanged);
    // The last case left the widget without a text, so an error is set again before the pointer
    // enters.
    warning.setError(SequenceOccupied);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&warning, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&warning, &leave);
    EXPECT_EQ(hovers.count(), 2);
}

} // namespace hotkeys_test
