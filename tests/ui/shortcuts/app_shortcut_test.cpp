/*
 * Pins the shortcut table to fixed data: for each integer value from 0 to 34 the stored name,
 * default sequence, text, number of tied keys and global flag are compared with a row written out
 * here. Values outside the table, the list of all shortcuts and the texts made from sequences,
 * keys and modifiers are checked separately. The tests call free functions and share just the
 * constant rows, so their order doesn't matter. A name, number or default changed in the table has
 * to be changed here as well.
 */
#include "ui/shortcuts/app_shortcut.h"

#include "tests/support/test_main.h"

#include <QKeySequence>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>

VZ_USE_TEST_MAIN(gui_application);

namespace app_shortcut_test {

using namespace ui::shortcuts;

// The value is a plain int that the test casts to the enum, so an enumerator that moves shows up
// as a mismatch instead of taking its row along.
struct Row
{
    int value;
    char const* name;
    // Modifiers and key are added up in one int: 0x0600004F is Ctrl 0x04000000, Shift 0x02000000
    // and 0x4F for O; 0x03000003 is Shift and Backspace 0x01000003.
    int sequence; // 0: the empty sequence
    char const* text;
    // 12 stands for the ten digits with F1 and F2, 2 for the left and right arrows;
    // TiedKeysInTheirOrder checks the keys themselves.
    size_t tiedKeys;
};

// The whole table: stored names, defaults with their integer values and texts, and the tied-key lists' sizes.
Row const rows[] = {
    {0, "no_shortcut", 0, "", 0},
    {1, "trans_to_video_box", 0x08000000, "Alt", 12},
    {2, "cut_to_video_box", 0x04000000, "Ctrl", 12},
    {3, "edit_video_box", 0, "", 12},
    {4, "cut_to_prev_next_video_box", 0, "", 2},
    {5, "trans_to_prev_next_video_box", 0, "", 2},
    {6, "show_hide_all_effects", 0, "", 0},
    {7, "show_hide_video_overlay", 0x0600004F, "Ctrl+Shift+O", 0},
    {8, "prev_next_presentation_slide", 0, "", 2},
    {9, "prev_next_video_source", 0, "", 2},
    {10, "show_hide_vezmora", 0, "", 0},
    {11, "mute_unmute_global_sound", 0, "", 0},
    {12, "mute_unmute_current_video_box", 0, "", 0},
    {13, "start_stop_recording", 0, "", 0},
    {14, "play_pause_recording", 0, "", 0},
    {15, "stop_all_rtmp_streams", 0, "", 0},
    {16, "play_pause_rtmp_streaming", 0, "", 0},
    {17, "play_pause_driver", 0, "", 0},
    {18, "take_snapshot", 0, "", 0},
    {19, "quit_from_vezmora", 0x04000051, "Ctrl+Q", 0},
    {20, "show_hide_draw_overlay", 0, "", 0},
    {21, "clear_draw_overlay", 0, "", 0},
    {22, "lock_draw_tools", 0, "", 0},
    {23, "select_pen_tool", 0, "", 0},
    {24, "select_stamp_tool", 0, "", 0},
    {25, "select_shape_tool", 0, "", 0},
    {26, "add_new_layer", 0x0400004E, "Ctrl+N", 0},
    {27, "clear_layer", 0x03000003, "Shift+Backspace", 0},
    {28, "bring_layer_forward", 0x0400005B, "Ctrl+[", 0},
    {29, "bring_layer_to_front", 0x0600005B, "Ctrl+Shift+[", 0},
    {30, "send_layer_backward", 0x0400005D, "Ctrl+]", 0},
    {31, "send_layer_to_back", 0x0600005D, "Ctrl+Shift+]", 0},
    {32, "fit_layer_to_screen", 0, "", 0},
    {33, "lock_unlock_layer", 0x0600004C, "Ctrl+Shift+L", 0},
    {34, "show_hide_next_lower_third", 0, "", 0},
};

TEST(AppShortcutTable, EveryValueHasItsNameDefaultTextAndTiedKeys)
{
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const shortcut = static_cast<AppShortcut>(row.value);
        EXPECT_EQ(programNameOfShortcut(shortcut), QString::fromLatin1(row.name));
        QKeySequence const expected = row.sequence ? QKeySequence(row.sequence) : QKeySequence();
        EXPECT_EQ(defaultSequenceFor(shortcut), expected);
        EXPECT_EQ(keySequenceToString(defaultSequenceFor(shortcut)), QString::fromLatin1(row.text));
        EXPECT_EQ(tiedKeysTo(shortcut).size(), row.tiedKeys);
        // Value 7, show_hide_video_overlay, is the one row that is global by default.
        EXPECT_EQ(defaultGlobalStateFor(shortcut), row.value == 7);
    }
}

TEST(AppShortcutTable, ValuesOutsideTheTable)
{
    // -1 and 35 lie directly beside the table's ends, 0 and 34; 1000 is far outside. The lookups
    // of sequence, tied keys and global state answer with empty or false, while the name lookup
    // throws.
    for (int value : {-1, 35, 1000}) {
        auto const shortcut = static_cast<AppShortcut>(value);
        EXPECT_TRUE(defaultSequenceFor(shortcut).isEmpty());
        EXPECT_TRUE(tiedKeysTo(shortcut).empty());
        EXPECT_FALSE(defaultGlobalStateFor(shortcut));
        try {
            programNameOfShortcut(shortcut);
            // Reached only when the call above did not throw. An exception of a type not derived
            // from std::logic_error passes the handler and fails the test in GoogleTest itself.
            ADD_FAILURE() << value << " has a name";
        } catch (std::logic_error const& error) {
            EXPECT_STREQ(error.what(), "Application shortcut not found");
        }
    }
}

TEST(AppShortcutTable, AllShortcutsAreOneToThirtyFourInOneVector)
{
    auto const& all = allAppShortcuts();
    // The table has 35 rows, but no_shortcut with value 0 is left out of the list, so index 0
    // holds value 1 and index 33 holds value 34.
    ASSERT_EQ(all.size(), 34u);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], static_cast<AppShortcut>(i + 1));
    // Compares addresses: a second call must hand back the same vector, so callers may keep the
    // reference.
    EXPECT_EQ(&allAppShortcuts(), &all);
}

TEST(AppShortcutTable, TiedKeysInTheirOrder)
{
    // The order counts as well as the content: 0 follows 9 as on a keyboard, so index 9 is Key_0
    // and index 10 is F1.
    std::vector<Qt::Key> const digits{Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,  Qt::Key_6,
                                      Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0, Qt::Key_F1, Qt::Key_F2};
    std::vector<Qt::Key> const arrows{Qt::Key_Left, Qt::Key_Right};
    for (AppShortcut shortcut : {trans_to_video_box, cut_to_video_box, edit_video_box})
        EXPECT_EQ(tiedKeysTo(shortcut), digits);
    for (AppShortcut shortcut : {cut_to_prev_next_video_box, trans_to_prev_next_video_box, prev_next_presentation_slide,
                                 prev_next_video_source})
        EXPECT_EQ(tiedKeysTo(shortcut), arrows);
    // Shortcuts with the same keys share one vector, not equal copies.
    EXPECT_EQ(&tiedKeysTo(trans_to_video_box), &tiedKeysTo(edit_video_box));
}

TEST(AppShortcutTexts, SequencesShowTheirFirstKeyWithModifiersInFixedOrder)
{
    struct Case
    {
        QKeySequence sequence;
        char const* text;
    };
    // The modifiers come out as Ctrl, Alt, Shift, Meta however they were combined. Of a sequence
    // with two chords only the first is shown, Return reads as Enter, the keypad flag leaves no
    // trace, and a modifier without a key has no trailing plus sign.
    Case const cases[] = {
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::META | Qt::Key_A), "Ctrl+Alt+Shift+Meta+A"},
        {QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_A), "Shift+Meta+A"},
        {QKeySequence(Qt::CTRL | Qt::Key_A, Qt::ALT | Qt::Key_B), "Ctrl+A"},
        {QKeySequence(Qt::META | Qt::Key_Up), "Meta+Up"},
        {QKeySequence(Qt::CTRL | Qt::Key_Return), "Ctrl+Enter"},
        {QKeySequence(Qt::ALT | Qt::KeypadModifier | Qt::Key_5), "Alt+5"},
        {QKeySequence(Qt::META), "Meta"},
        {QKeySequence(Qt::Key_F5), "F5"},
        {QKeySequence(), ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(keySequenceToString(c.sequence), QString::fromLatin1(c.text)) << c.text;
}

TEST(AppShortcutTexts, KeyAndModifierNames)
{
    EXPECT_EQ(getKeyName(Qt::Key_Enter), QStringLiteral("Enter"));
    EXPECT_EQ(getKeyName(Qt::Key_Return), QStringLiteral("Enter"));
    EXPECT_EQ(getKeyName(Qt::Key_Meta), QStringLiteral("Meta"));
    // The modifier flag and the key Key_Meta are different values that must give the same name.
    EXPECT_EQ(getKeyName(Qt::META), QStringLiteral("Meta"));
    EXPECT_EQ(getKeyName(Qt::Key_F2), QStringLiteral("F2"));
    EXPECT_EQ(getKeyboardModifierName(Qt::ShiftModifier), QStringLiteral("Shift"));
    EXPECT_EQ(getKeyboardModifierName(Qt::ControlModifier), QStringLiteral("Ctrl"));
    EXPECT_EQ(getKeyboardModifierName(Qt::AltModifier), QStringLiteral("Alt"));
    EXPECT_EQ(getKeyboardModifierName(Qt::MetaModifier), QStringLiteral("Meta"));
}

} // namespace app_shortcut_test
