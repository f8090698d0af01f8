/*
 * Drives AppShortcutManager from outside: sequences and global flags go in through its setters,
 * key presses through its native sequence controller, and the results are read back as return
 * codes, emitted signals, client trigger counts and rows in the settings store. ManagerTest tests
 * share a fixture that puts the store back to the defaults, then use one manager, in places
 * destroying it and building another to see what was kept. ShortcutObjects tests build their own
 * managers and check the lifetime of Shortcut objects against them. Clients are registered by raw
 * pointer, so a test unregisters them before they go.
 */
#include "libcore/misc/storage_location.h"
#include "tests/support/log_capture.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"
#include "tests/ui/shortcuts/counting_client.h"
#include "ui/platform/keyboard/native_keyboard_sequence_controller.h"
#include "ui/shortcuts/shortcut.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace shortcut_manager_test {

using namespace ui::shortcuts;

// Packs one chord, modifiers and key ORed into a single int. keys(Qt::CTRL) holds modifiers
// without a key, which is the form in which tied-key shortcuts keep their sequence.
QKeySequence keys(int key)
{
    return QKeySequence(key);
}

using Client = test_shortcuts::CountingClient;

// A manager on the test's settings store, put back to the defaults first: the store outlives each test.
class ManagerTest : public ::testing::Test
{
protected:
    // resetAllShortcuts() restores sequences but leaves the global flags alone, so the flags need
    // the loop of their own. Its return values are ignored because a global default cannot be
    // grabbed offscreen and may report an error.
    void SetUp() override
    {
        manager = std::make_unique<AppShortcutManager>();
        manager->resetAllShortcuts();
        for (AppShortcut shortcut : allAppShortcuts())
            manager->setGlobal(shortcut, defaultGlobalStateFor(shortcut));
    }

    // Takes the path of a caught key. True means at least one client was triggered; false means
    // the key is left to the focused widget.
    bool press(int key) { return manager->nativeSequenceController()->offerKeySequence(keys(key)); }

    // Held by pointer so that a test can end the manager early, either to edit the store without
    // it or to build a second one that reads what the first left.
    std::unique_ptr<AppShortcutManager> manager;
};

// Each row is judged against the default sequences. Rows that pass are asked about but not set, so
// no row changes what a later one collides with.
TEST_F(ManagerTest, ValidationOfNewSequences)
{
    struct Case
    {
        AppShortcut shortcut;
        int key;
        AppShortcutError expected;
    };
    // The occupied rows rest on defaults: Ctrl+Shift+O belongs to show_hide_video_overlay,
    // Shift+Backspace to clear_layer, and Ctrl to cut_to_video_box. Ctrl+5 for trans_to_video_box
    // is reduced to Ctrl first, and that collides with cut_to_video_box on all the digits, not
    // just on 5.
    Case const cases[] = {
        {start_stop_recording, Qt::Key_F5, RequiresModifiers},
        {start_stop_recording, Qt::CTRL | Qt::KeypadModifier | Qt::Key_5, KeysNotAllowed},
        {start_stop_recording, Qt::CTRL | Qt::Key_Launch0, KeysNotAllowed},
        {start_stop_recording, Qt::META | Qt::Key_Up, UsedBySystem},
        {start_stop_recording, Qt::CTRL | Qt::SHIFT | Qt::Key_O, SequenceOccupied},
        // An effective sequence of shortcut 2 (Ctrl with the digit keys).
        {start_stop_recording, Qt::CTRL | Qt::Key_1, SequenceOccupied},
        {trans_to_video_box, Qt::CTRL | Qt::Key_5, SequenceOccupied},
        {trans_to_video_box, Qt::ALT | Qt::KeypadModifier | Qt::Key_5, KeysNotAllowed},
        // Meta with the up arrow is the system's; the arrow shortcuts use left and right only.
        {cut_to_prev_next_video_box, Qt::META | Qt::Key_Up, NoError},
        {start_stop_recording, Qt::CTRL | Qt::Key_F5, NoError},
        {start_stop_recording, Qt::SHIFT | Qt::Key_Backspace, SequenceOccupied},
    };
    // Counts over the whole table: neither asking nor a refused attempt to set may emit a change.
    QSignalSpy changes(manager.get(), &AppShortcutManager::shortcutSequenceChanged);
    for (Case const& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        EXPECT_EQ(manager->allowedToSetSequence(c.shortcut, keys(c.key)), c.expected);
        // A refusal must be the same from the setter as from the query, and must leave the old
        // sequence in place.
        if (c.expected != NoError) {
            QKeySequence const before = manager->sequenceOfShortcut(c.shortcut);
            EXPECT_EQ(manager->setSequenceForShortcut(c.shortcut, keys(c.key)), c.expected);
            EXPECT_EQ(manager->sequenceOfShortcut(c.shortcut), before);
        }
    }
    EXPECT_EQ(changes.count(), 0);
}

// NoError also covers the case where nothing had to change, so callers cannot read it as "a change
// was made".
TEST_F(ManagerTest, SettingTheCurrentSequenceWritesAndEmitsNothing)
{
    QSignalSpy changes(manager.get(), &AppShortcutManager::shortcutSequenceChanged);
    EXPECT_EQ(manager->setSequenceForShortcut(show_hide_video_overlay, defaultSequenceFor(show_hide_video_overlay)),
              NoError);
    // A tied-key shortcut given its modifiers with any key keeps its modifiers alone.
    EXPECT_EQ(manager->setSequenceForShortcut(cut_to_video_box, keys(Qt::CTRL | Qt::Key_7)), NoError);
    // Ctrl+7 is reduced to Ctrl, which cut_to_video_box already holds by default, so the
    // comparison with the current value has to come after the reduction.
    EXPECT_EQ(changes.count(), 0);
    // The count spans the whole store, so it also needs the reset in SetUp to leave no stored
    // sequence behind from earlier tests.
    EXPECT_EQ(test_support::sqliteQuery(core::misc::settingsPath(),
                                        QStringLiteral("SELECT count(*) FROM value WHERE name = 'key_sequence';")),
              QStringLiteral("0"));
}

TEST_F(ManagerTest, TiedKeyShortcutsKeepTheirModifiersAlone)
{
    // cut_to_video_box holds Ctrl by default; without this the next call would answer
    // SequenceOccupied.
    manager->clearShortcut(cut_to_video_box);
    // Created after the clearing, so that change is not counted.
    QSignalSpy changes(manager.get(), &AppShortcutManager::shortcutSequenceChanged);
    EXPECT_EQ(manager->setSequenceForShortcut(trans_to_video_box, keys(Qt::CTRL | Qt::Key_5)), NoError);
    EXPECT_EQ(manager->sequenceOfShortcut(trans_to_video_box), keys(Qt::CTRL));
    // An assertion that stops the test, since the lines below index into the recorded signals. The
    // arguments are the shortcut, the old sequence and the new one.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<AppShortcut>(), trans_to_video_box);
    EXPECT_EQ(changes[0][1].value<QKeySequence>(), keys(Qt::ALT));
    EXPECT_EQ(changes[0][2].value<QKeySequence>(), keys(Qt::CTRL));
    // F2 is the last tied key, so holding Ctrl alone occupies Ctrl+F2 as well as the digits. The
    // bare modifiers are no chord that can be pressed and do not count as occupied, nor does an
    // empty sequence.
    EXPECT_TRUE(manager->sequenceIsOccupied(keys(Qt::CTRL | Qt::Key_F2)));
    EXPECT_FALSE(manager->sequenceIsOccupied(keys(Qt::CTRL)));
    EXPECT_FALSE(manager->sequenceIsOccupied(QKeySequence()));
}

TEST_F(ManagerTest, RestoringADefaultThatAnotherShortcutTook)
{
    // Clearing frees Alt, the default of trans_to_video_box, so that cut_to_video_box can take it
    // in the next line.
    manager->clearShortcut(trans_to_video_box);
    ASSERT_EQ(manager->setSequenceForShortcut(cut_to_video_box, keys(Qt::ALT)), NoError);
    // The restore does not take the sequence back from its new holder: it reports a code of its
    // own and the shortcut stays without a sequence.
    EXPECT_EQ(manager->setDefaultSequenceFor(trans_to_video_box), DefaultSequenceOccupied);
    EXPECT_TRUE(manager->sequenceOfShortcut(trans_to_video_box).isEmpty());
}

// The default of "clear_layer" is Shift+Backspace; the X keyboard has a Backspace key, so it can be restored and
// it fires.
TEST_F(ManagerTest, ClearLayerDefaultCanBeRestoredAndFires)
{
    // Moves the shortcut off its default first, so that the restore has something to change.
    ASSERT_EQ(manager->setSequenceForShortcut(clear_layer, keys(Qt::CTRL | Qt::SHIFT | Qt::Key_B)), NoError);
    EXPECT_EQ(manager->setDefaultSequenceFor(clear_layer), NoError);
    EXPECT_EQ(manager->sequenceOfShortcut(clear_layer), keys(Qt::SHIFT | Qt::Key_Backspace));
    Client client(clear_layer, 0);
    manager->registerShortcutClient(&client);
    EXPECT_TRUE(press(Qt::SHIFT | Qt::Key_Backspace));
    EXPECT_EQ(client.triggers, 1);
    manager->unregisterShortcutClient(&client);
}

TEST_F(ManagerTest, ResetEmitsOnlyTheChangedShortcutsInOrderAndKeepsTheGlobalFlags)
{
    // The three changes are made in the reverse of the order in which the reset reports them,
    // which shows that the signals do not simply follow the order of the edits.
    ASSERT_EQ(manager->setSequenceForShortcut(start_stop_recording, keys(Qt::CTRL | Qt::Key_F5)), NoError);
    manager->clearShortcut(show_hide_video_overlay);
    manager->clearShortcut(trans_to_video_box);
    ASSERT_EQ(manager->setGlobal(take_snapshot, true), NoError); // no sequence: nothing to register
    manager->setGlobal(show_hide_video_overlay, false);
    // Both spies start after the preparation, so they record the reset alone.
    QSignalSpy changes(manager.get(), &AppShortcutManager::shortcutSequenceChanged);
    QSignalSpy globals(manager.get(), &AppShortcutManager::globalChanged);

    manager->resetAllShortcuts();

    ASSERT_EQ(changes.count(), 3);
    EXPECT_EQ(changes[0][0].value<AppShortcut>(), trans_to_video_box);
    EXPECT_EQ(changes[0][2].value<QKeySequence>(), keys(Qt::ALT));
    EXPECT_EQ(changes[1][0].value<AppShortcut>(), show_hide_video_overlay);
    EXPECT_EQ(changes[2][0].value<AppShortcut>(), start_stop_recording);
    EXPECT_EQ(changes[2][1].value<QKeySequence>(), keys(Qt::CTRL | Qt::Key_F5));
    // start_stop_recording has no default sequence, so a reset leaves it empty and the new value
    // in the signal is empty too.
    EXPECT_TRUE(changes[2][2].value<QKeySequence>().isEmpty());
    EXPECT_EQ(globals.count(), 0);
    // Both flags differ from their defaults here and must survive the reset.
    EXPECT_TRUE(manager->isGlobal(take_snapshot));
    EXPECT_FALSE(manager->isGlobal(show_hide_video_overlay));
}

// Offscreen there is no X connection, so no key can be grabbed: a global shortcut reports it cannot be one.
TEST_F(ManagerTest, GlobalFlagWithoutAnXServer)
{
    // The flag is on by default and SetUp asked for it again, so the failed grab already shows as
    // the error state before the test does anything.
    EXPECT_EQ(manager->errorStateOf(show_hide_video_overlay), CannotBeGlobal);
    QSignalSpy globals(manager.get(), &AppShortcutManager::globalChanged);
    QSignalSpy errors(manager.get(), &AppShortcutManager::errorStatusChanged);
    // Asking for the value already held returns NoError and emits nothing, although the shortcut
    // is still in the CannotBeGlobal state. The return value tells about this call, errorStateOf()
    // about the shortcut.
    EXPECT_EQ(manager->setGlobal(show_hide_video_overlay, true), NoError);
    EXPECT_EQ(globals.count(), 0);

    // Giving up the global flag also clears the error, which is announced by a signal of its own.
    EXPECT_EQ(manager->setGlobal(show_hide_video_overlay, false), NoError);
    EXPECT_EQ(globals.count(), 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][1].value<AppShortcutError>(), NoError);

    // This time the flag really changes, so the grab is tried and its failure comes back both as
    // the return value and as a second error signal.
    EXPECT_EQ(manager->setGlobal(show_hide_video_overlay, true), CannotBeGlobal);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors[1][0].value<AppShortcut>(), show_hide_video_overlay);
    EXPECT_EQ(errors[1][1].value<AppShortcutError>(), CannotBeGlobal);
    // The local path does not depend on the flag.
    Client client(show_hide_video_overlay, 0);
    manager->registerShortcutClient(&client);
    EXPECT_TRUE(press(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_EQ(client.triggers, 1);
    manager->unregisterShortcutClient(&client);
}

// A tied-key shortcut stands for twelve chords, one per position, and the pressed key picks the
// client by its index: 3 is index 2, 0 is index 9 and F2 is index 11.
TEST_F(ManagerTest, TiedKeysTriggerOnlyTheClientOfTheirPosition)
{
    std::vector<std::unique_ptr<Client>> cut, trans;
    for (int index = 0; index < 12; ++index) {
        cut.push_back(std::make_unique<Client>(cut_to_video_box, index));
        trans.push_back(std::make_unique<Client>(trans_to_video_box, index));
        manager->registerShortcutClient(cut.back().get());
        manager->registerShortcutClient(trans.back().get());
    }
    EXPECT_TRUE(press(Qt::CTRL | Qt::Key_3));
    EXPECT_TRUE(press(Qt::ALT | Qt::Key_F2));
    EXPECT_TRUE(press(Qt::ALT | Qt::Key_0));
    // With one press for cut_to_video_box and two for trans_to_video_box, checking all twelve
    // indexes also shows that neither a neighbour nor the other shortcut was triggered.
    for (int index = 0; index < 12; ++index) {
        EXPECT_EQ(cut[index]->triggers, index == 2 ? 1 : 0) << index;
        EXPECT_EQ(trans[index]->triggers, index == 11 || index == 9 ? 1 : 0) << index;
    }
    // Other modifiers, a key that is not tied, no modifier at all.
    EXPECT_FALSE(press(Qt::CTRL | Qt::SHIFT | Qt::Key_3));
    EXPECT_FALSE(press(Qt::CTRL | Qt::Key_F3));
    EXPECT_FALSE(press(Qt::Key_3));
    // The vectors are destroyed before the fixture's manager, which would otherwise be left with
    // pointers to deleted clients.
    for (auto const& client : cut)
        manager->unregisterShortcutClient(client.get());
    for (auto const& client : trans)
        manager->unregisterShortcutClient(client.get());
    EXPECT_FALSE(press(Qt::CTRL | Qt::Key_3));
}

// Matching a sequence is not enough to consume a key; some client has to be registered for it.
TEST_F(ManagerTest, AMatchWithoutClientsIsLeftToTheFocusedWidget)
{
    // Ctrl+Q is the default of quit_from_vezmora, so the chord matches, yet no client is there to
    // take it.
    EXPECT_FALSE(press(Qt::CTRL | Qt::Key_Q));
    Client client(quit_from_vezmora, 0);
    manager->registerShortcutClient(&client);
    // Registered twice, triggered twice; unregistering takes one registration away.
    manager->registerShortcutClient(&client);
    EXPECT_TRUE(press(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(client.triggers, 2);
    manager->unregisterShortcutClient(&client);
    EXPECT_TRUE(press(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(client.triggers, 3);
    manager->unregisterShortcutClient(&client);
    EXPECT_FALSE(press(Qt::CTRL | Qt::Key_Q));
    // One removal more than there were registrations, and null in both directions, must pass
    // without effect.
    manager->unregisterShortcutClient(&client);
    manager->registerShortcutClient(nullptr);
    manager->unregisterShortcutClient(nullptr);
}

// Disabling lasts as long as any handle to the disabler is held. It also stops the local path, not
// just grabbed keys.
TEST_F(ManagerTest, NoKeyFiresWhileADisablerIsAlive)
{
    Client client(quit_from_vezmora, 0);
    manager->registerShortcutClient(&client);
    auto first = manager->disableGlobalShortcuts();
    auto second = manager->disableGlobalShortcuts();
    // Both calls hand out the same disabler while one is alive, so releasing the first handle does
    // not switch the keys back on; releasing the last one does.
    EXPECT_EQ(first, second);
    EXPECT_FALSE(press(Qt::CTRL | Qt::Key_Q));
    first.reset();
    EXPECT_FALSE(press(Qt::CTRL | Qt::Key_Q));
    second.reset();
    EXPECT_TRUE(press(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(client.triggers, 1);
    // With the earlier handles gone, a new call must be able to disable the keys again.
    auto third = manager->disableGlobalShortcuts();
    EXPECT_FALSE(press(Qt::CTRL | Qt::Key_Q));
    manager->unregisterShortcutClient(&client);
    // Outliving its manager does no harm.
    manager.reset();
    third.reset();
}

TEST_F(ManagerTest, ValuesThatAreNoShortcutGiveEmptyAnswersAndAreLogged)
{
    // The manager stores 34 shortcuts, so 0 and 35 lie just outside a range of 1 to 34, and -3
    // covers negative values.
    for (int value : {0, 35, -3}) {
        SCOPED_TRACE(value);
        auto const shortcut = static_cast<AppShortcut>(value);
        QSignalSpy changes(manager.get(), &AppShortcutManager::shortcutSequenceChanged);
        QSignalSpy globals(manager.get(), &AppShortcutManager::globalChanged);
        // The log is checked once for the whole block, so it proves that at least one of these
        // calls logged the value, not that each did.
        std::string const logged = test_support::textLoggedBy([&] {
            EXPECT_TRUE(manager->sequenceOfShortcut(shortcut).isEmpty());
            EXPECT_FALSE(manager->isGlobal(shortcut));
            EXPECT_EQ(manager->errorStateOf(shortcut), NoError);
            // The setters answer NoError for a value that is no shortcut; the signal counts below
            // are what show that nothing was changed.
            EXPECT_EQ(manager->setGlobal(shortcut, true), NoError);
            EXPECT_EQ(manager->allowedToSetSequence(shortcut, keys(Qt::CTRL | Qt::Key_F7)), NoError);
            EXPECT_EQ(manager->setSequenceForShortcut(shortcut, keys(Qt::CTRL | Qt::Key_F7)), NoError);
            EXPECT_EQ(manager->setDefaultSequenceFor(shortcut), NoError);
            EXPECT_FALSE(manager->hasTiedKeys(shortcut));
            EXPECT_FALSE(manager->trigger(shortcut, 0));
        });
        EXPECT_NE(logged.find("is no shortcut"), std::string::npos);
        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(globals.count(), 0);
        // The refused value must not leave Ctrl+F7 reserved.
        EXPECT_FALSE(manager->sequenceIsOccupied(keys(Qt::CTRL | Qt::Key_F7)));
        // Shortcut objects of such values come and go without ending the program.
        {
            // Runs the constructor and destructor, and so registering and unregistering, with the
            // bad value.
            Shortcut object(manager.get(), shortcut, 0);
        }
    }
}

// Makes one choice of each kind, ends the manager, then reads the store twice: through a new
// manager and through the sqlite3 program.
TEST_F(ManagerTest, StoredChoicesComeBackOnTheNextStart)
{
    ASSERT_EQ(manager->setSequenceForShortcut(start_stop_recording, keys(Qt::CTRL | Qt::Key_F5)), NoError);
    manager->clearShortcut(cut_to_video_box);
    ASSERT_EQ(manager->setSequenceForShortcut(trans_to_video_box, keys(Qt::CTRL | Qt::SHIFT | Qt::Key_1)), NoError);
    // Each flag is switched away from its default and back, so a stored row is expected even
    // though the final value equals the default.
    manager->setGlobal(take_snapshot, true);
    manager->setGlobal(take_snapshot, false);
    manager->setGlobal(show_hide_video_overlay, false);
    manager->setGlobal(show_hide_video_overlay, true);
    manager.reset();

    AppShortcutManager next;
    EXPECT_EQ(next.sequenceOfShortcut(start_stop_recording), keys(Qt::CTRL | Qt::Key_F5));
    // Its default is Ctrl, so an empty answer shows that a cleared shortcut is stored as a choice
    // and is not mistaken for one without a stored value.
    EXPECT_TRUE(next.sequenceOfShortcut(cut_to_video_box).isEmpty());
    EXPECT_EQ(next.sequenceOfShortcut(trans_to_video_box), keys(Qt::CTRL | Qt::SHIFT));
    // Left untouched by this test, so it falls back to its default.
    EXPECT_EQ(next.sequenceOfShortcut(quit_from_vezmora), keys(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(next.isGlobal(show_hide_video_overlay));
    EXPECT_FALSE(next.isGlobal(take_snapshot));

    // What the sqlite3 program sees: one object per shortcut under "app_hotkeys", named by program name.
    QString const file = core::misc::settingsPath();
    // Walks down from the root: the object "ui_root" with parent 0, then "app_hotkeys" below it.
    // The id comes back as text and goes into the queries that follow.
    QString const hotkeys = test_support::sqliteQuery(
        file, QStringLiteral("SELECT o.id FROM object o JOIN object u ON o.parent_id = u.id WHERE "
                             "o.field_name = 'app_hotkeys' AND u.field_name = 'ui_root' AND u.parent_id = 0;"));
    ASSERT_FALSE(hotkeys.isEmpty());
    EXPECT_EQ(test_support::sqliteQuery(
                  file, QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1;").arg(hotkeys)),
              QStringLiteral("34"));
    // Together with the total of 34, one object per name rules out both duplicates and objects
    // under unexpected names.
    for (AppShortcut shortcut : allAppShortcuts())
        EXPECT_EQ(test_support::sqliteQuery(file, QStringLiteral("SELECT count(*) FROM object WHERE parent_id = %1 "
                                                                 "AND field_name = '%2';")
                                                      .arg(hotkeys, programNameOfShortcut(shortcut))),
                  QStringLiteral("1"));
    // "is_global" holds a streamed bool: its last byte is the flag.
    EXPECT_EQ(test_support::sqliteQuery(
                  file, QStringLiteral("SELECT o.field_name, hex(substr(v.data, -1)) FROM value v JOIN object o ON "
                                       "v.object_id = o.id WHERE o.parent_id = %1 AND v.name = 'is_global' "
                                       "ORDER BY o.field_name;")
                            .arg(hotkeys)),
              QStringLiteral("show_hide_video_overlay|01\ntake_snapshot|00"));
    // No value names besides these two may appear under the shortcuts' objects.
    EXPECT_EQ(test_support::sqliteQuery(file, QStringLiteral("SELECT count(*) FROM value v JOIN object o ON "
                                                             "v.object_id = o.id WHERE o.parent_id = %1 AND v.name "
                                                             "NOT IN ('key_sequence', 'is_global');")
                                                  .arg(hotkeys)),
              QStringLiteral("0"));
}

// Values another version or a hand edit left: each shortcut gets a usable sequence or none.
TEST_F(ManagerTest, StoredSequencesOfOtherTypesOrWithoutModifiers)
{
    // The manager goes first, so the rows are edited with none alive and are read by the one built
    // afterwards.
    manager.reset();
    test_support::StoredValues const uiRoot(QStringLiteral("ui_root"));
    int const hotkeys = uiRoot.getObjectID(QStringLiteral("app_hotkeys"));
    ASSERT_GE(hotkeys, 0);
    test_support::StoredValues const node(hotkeys);
    // The assertion inside leaves the lambda alone, not the test; a failed write still marks the
    // test as failed.
    auto store = [&node](AppShortcut shortcut, QVariant const& value) {
        test_support::StoredValues child(node.getObjectID(programNameOfShortcut(shortcut)));
        ASSERT_TRUE(child.setValue(QStringLiteral("key_sequence"), value));
    };
    // Text is a usable form and is parsed into a sequence. The values after it are a bool, a key
    // without modifiers, a list of numbers, a tied-key shortcut with a key, and a null value;
    // those all end as no sequence.
    store(start_stop_recording, QStringLiteral("Ctrl+K"));
    store(play_pause_recording, true);
    store(take_snapshot, QVariant::fromValue(keys(Qt::Key_K)));
    store(stop_all_rtmp_streams, QVariantList{1, 2});
    // A tied-key shortcut with a key: it would collide with its own digits.
    store(cut_to_video_box, QVariant::fromValue(keys(Qt::CTRL | Qt::Key_5)));
    store(add_new_layer, QVariant());

    AppShortcutManager next;
    EXPECT_EQ(next.sequenceOfShortcut(start_stop_recording), keys(Qt::CTRL | Qt::Key_K));
    EXPECT_TRUE(next.sequenceOfShortcut(play_pause_recording).isEmpty());
    EXPECT_TRUE(next.sequenceOfShortcut(take_snapshot).isEmpty());
    EXPECT_TRUE(next.sequenceOfShortcut(stop_all_rtmp_streams).isEmpty());
    // Comes back empty rather than as its default Ctrl: a stored value that cannot be used does
    // not bring the default back.
    EXPECT_TRUE(next.sequenceOfShortcut(cut_to_video_box).isEmpty());
    EXPECT_TRUE(next.sequenceOfShortcut(add_new_layer).isEmpty());
    // Nothing was stored here, so the bad values beside it must not disturb its default.
    EXPECT_EQ(next.sequenceOfShortcut(trans_to_video_box), keys(Qt::ALT));
}

// Sequences stored while the bracket keys were named as braces ("Ctrl+{" was Ctrl and the [ key) come back as the
// bracket keys they were pressed with, the modifiers kept; a brace that Qt's key recorder gives for Shift and the
// bracket key is taken as that key.
TEST_F(ManagerTest, StoredBracesAreReadAsTheBracketKeys)
{
    manager.reset();
    test_support::StoredValues const uiRoot(QStringLiteral("ui_root"));
    int const hotkeys = uiRoot.getObjectID(QStringLiteral("app_hotkeys"));
    ASSERT_GE(hotkeys, 0);
    test_support::StoredValues const node(hotkeys);
    auto store = [&node](AppShortcut shortcut, QVariant const& value) {
        test_support::StoredValues child(node.getObjectID(programNameOfShortcut(shortcut)));
        ASSERT_TRUE(child.setValue(QStringLiteral("key_sequence"), value));
    };
    // The four rows cover both braces, text as well as stored key sequences, and modifiers with
    // and without Shift.
    store(bring_layer_forward, QStringLiteral("Ctrl+{"));
    store(bring_layer_to_front, QVariant::fromValue(keys(Qt::CTRL | Qt::SHIFT | Qt::Key_BraceLeft)));
    store(send_layer_backward, QVariant::fromValue(keys(Qt::ALT | Qt::Key_BraceRight)));
    store(send_layer_to_back, QVariant::fromValue(keys(Qt::CTRL | Qt::SHIFT | Qt::Key_BraceRight)));

    AppShortcutManager next;
    // Only the key is replaced: "Ctrl+{" becomes Ctrl+[ and gains no Shift, although typing a
    // brace may need it.
    EXPECT_EQ(next.sequenceOfShortcut(bring_layer_forward), keys(Qt::CTRL | Qt::Key_BracketLeft));
    EXPECT_EQ(next.sequenceOfShortcut(bring_layer_to_front), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft));
    EXPECT_EQ(next.sequenceOfShortcut(send_layer_backward), keys(Qt::ALT | Qt::Key_BracketRight));
    EXPECT_EQ(next.sequenceOfShortcut(send_layer_to_back), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight));

    // The shortcut already holds Ctrl+Shift+[, so without clearing it the next call could pass by
    // changing nothing.
    next.clearShortcut(bring_layer_to_front);
    ASSERT_EQ(next.setSequenceForShortcut(bring_layer_to_front, keys(Qt::CTRL | Qt::SHIFT | Qt::Key_BraceLeft)),
              NoError);
    EXPECT_EQ(next.sequenceOfShortcut(bring_layer_to_front), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft));
}

TEST(ShortcutObjects, TriggeredByTheirManager)
{
    // No fixture resets the store here, so the test sets the one sequence it depends on itself.
    AppShortcutManager shortcuts;
    AppShortcutManager* manager = &shortcuts;
    // Reduced to Ctrl, which then serves Ctrl+Left for index 0 and Ctrl+Right for index 1.
    // cut_to_video_box has Ctrl by default too, but its tied keys are digits and function keys, so
    // the two do not collide.
    ASSERT_EQ(manager->setSequenceForShortcut(prev_next_presentation_slide, keys(Qt::CTRL | Qt::Key_Left)), NoError);
    auto previous = std::make_unique<Shortcut>(manager, prev_next_presentation_slide, 0);
    // Must be created before alsoNext: the test relies on objects of the same index being
    // triggered in the order they registered.
    auto next = std::make_unique<Shortcut>(manager, prev_next_presentation_slide, 1);
    auto alsoNext = std::make_unique<Shortcut>(manager, prev_next_presentation_slide, 1);
    int previousCount = 0, nextCount = 0, alsoNextCount = 0;
    QObject::connect(previous.get(), &Shortcut::triggered, [&] { ++previousCount; });
    // The first action of the key deletes the second object: it must not be triggered after its end.
    QObject::connect(next.get(), &Shortcut::triggered, [&] {
        // Destroying alsoNext here unregisters it in the middle of the dispatch, so the manager
        // has to cope with its list of clients changing while it triggers them.
        ++nextCount;
        alsoNext.reset();
    });
    QObject::connect(alsoNext.get(), &Shortcut::triggered, [&] { ++alsoNextCount; });

    auto* controller = manager->nativeSequenceController();
    EXPECT_TRUE(controller->offerKeySequence(keys(Qt::CTRL | Qt::Key_Right)));
    EXPECT_EQ(nextCount, 1);
    EXPECT_EQ(alsoNextCount, 0);
    EXPECT_EQ(previousCount, 0);
    EXPECT_TRUE(controller->offerKeySequence(keys(Qt::CTRL | Qt::Key_Left)));
    EXPECT_EQ(previousCount, 1);
    EXPECT_EQ(previous->shortcut(), prev_next_presentation_slide);
    EXPECT_EQ(next->index(), 1);
    // Destroying the object unregisters it, after which Ctrl+Left matches but has nobody to
    // trigger.
    previous.reset();
    EXPECT_FALSE(controller->offerKeySequence(keys(Qt::CTRL | Qt::Key_Left)));
}

// Each manager dispatches to the objects registered with it alone, by a trigger and by a caught key; an object
// unregisters from its own manager, not from another one that happens to exist.
TEST(ShortcutObjects, TwoManagersDoNotSeeEachOthersShortcuts)
{
    AppShortcutManager first;
    AppShortcutManager second;
    // The same chord is accepted by both, since each manager judges occupation by its own
    // shortcuts. Both were built before either sequence was set.
    ASSERT_EQ(first.setSequenceForShortcut(take_snapshot, keys(Qt::CTRL | Qt::Key_F6)), NoError);
    ASSERT_EQ(second.setSequenceForShortcut(take_snapshot, keys(Qt::CTRL | Qt::Key_F6)), NoError);
    int firstCount = 0, secondCount = 0;
    auto ofFirst = std::make_unique<Shortcut>(&first, take_snapshot, 0);
    QObject::connect(ofFirst.get(), &Shortcut::triggered, [&] { ++firstCount; });

    // A direct trigger reports false when no client is registered, just as a caught key does.
    EXPECT_FALSE(second.trigger(take_snapshot, 0));
    EXPECT_FALSE(second.nativeSequenceController()->offerKeySequence(keys(Qt::CTRL | Qt::Key_F6)));
    EXPECT_EQ(firstCount, 0);
    EXPECT_TRUE(first.nativeSequenceController()->offerKeySequence(keys(Qt::CTRL | Qt::Key_F6)));
    EXPECT_EQ(firstCount, 1);

    {
        // The inner scope ends this object while the first manager's object lives on, so the
        // checks after it can tell the two registrations apart.
        Shortcut ofSecond(&second, take_snapshot, 0);
        QObject::connect(&ofSecond, &Shortcut::triggered, [&] { ++secondCount; });
        EXPECT_TRUE(second.trigger(take_snapshot, 0));
        EXPECT_EQ(secondCount, 1);
        EXPECT_EQ(firstCount, 1);
    }
    EXPECT_FALSE(second.trigger(take_snapshot, 0)) << "gone from the manager it registered with";
    EXPECT_TRUE(first.trigger(take_snapshot, 0)) << "still registered with its own";
    EXPECT_EQ(firstCount, 2);
    ofFirst.reset();
    EXPECT_FALSE(first.trigger(take_snapshot, 0));
}

// A part built without a manager gets objects that no key reaches; one that outlives its manager lets go of it.
TEST(ShortcutObjects, WithoutAManagerOrAfterItNothingIsReached)
{
    // A null manager is accepted; the object still reports its shortcut and index.
    Shortcut alone(nullptr, take_snapshot, 0);
    EXPECT_EQ(alone.shortcut(), take_snapshot);
    EXPECT_EQ(alone.index(), 0);

    auto manager = std::make_unique<AppShortcutManager>();
    auto survivor = std::make_unique<Shortcut>(manager.get(), take_snapshot, 0);
    EXPECT_TRUE(manager->trigger(take_snapshot, 0));
    // Reverses the usual order of destruction: left to scope exit, survivor would go first. Its
    // destructor must not reach for the manager that has gone.
    manager.reset();
    survivor.reset();
}

} // namespace shortcut_manager_test
