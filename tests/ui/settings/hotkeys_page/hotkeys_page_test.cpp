#include "core/facade/outputs.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/language_change.h"
#include "tests/ui/settings/hotkeys_page/hotkeys_page_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/frame.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/settings/hotkeys/hotkey_warning.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <cstdlib>
#include <fstream>
#include <sstream>

VZ_USE_TEST_MAIN(interface_application);

namespace hotkeys_page_test {

namespace {

QList<AppShortcut> shownOrder()
{
    return {trans_to_video_box,
            cut_to_video_box,
            edit_video_box,
            trans_to_prev_next_video_box,
            cut_to_prev_next_video_box,
            prev_next_video_source,
            prev_next_presentation_slide,
            show_hide_all_effects,
            show_hide_next_lower_third,
            show_hide_vezmora,
            show_hide_video_overlay,
            mute_unmute_global_sound,
            mute_unmute_current_video_box,
            start_stop_recording,
            play_pause_recording,
            stop_all_rtmp_streams,
            play_pause_rtmp_streaming,
            play_pause_driver,
            take_snapshot,
            quit_from_vezmora,
            show_hide_draw_overlay,
            clear_draw_overlay,
            lock_draw_tools,
            select_pen_tool,
            select_stamp_tool,
            select_shape_tool,
            add_new_layer,
            clear_layer,
            bring_layer_forward,
            bring_layer_to_front,
            send_layer_backward,
            send_layer_to_back,
            fit_layer_to_screen,
            lock_unlock_layer};
}

QList<AppShortcut> rowsOf(Hotkeys const& view)
{
    QList<AppShortcut> shortcuts;
    for (ShortcutEditWidget* const row : view.rows())
        shortcuts.append(row->shortcut());
    return shortcuts;
}

// Counts the triggers of one shortcut's action.
struct Fired
{
    Fired(AppShortcutManager* manager, AppShortcut shortcut) : shortcut(manager, shortcut, 0)
    {
        QObject::connect(&this->shortcut, &Shortcut::triggered, [this] { ++count; });
    }
    Shortcut shortcut;
    int count = 0;
};

} // namespace

TEST_F(HotkeysPage, ListsEveryShortcutWithTheKeysItsModifiersWorkWith)
{
    EXPECT_EQ(rowsOf(page()), shownOrder());
    EXPECT_EQ(row(cut_to_video_box)->title(), QStringLiteral("Cut between presets (1 - 10):"));
    EXPECT_EQ(row(add_new_layer)->title(), QStringLiteral("Add new layer"));
    for (ShortcutEditWidget* const shown : page().rows()) {
        AppShortcut const shortcut = shown->shortcut();
        auto const frames = shown->findChildren<ui::controls::Frame*>(QStringLiteral("keys"));
        bool const digits =
            shortcut == trans_to_video_box || shortcut == cut_to_video_box || shortcut == edit_video_box;
        bool const arrows = shortcut == trans_to_prev_next_video_box || shortcut == cut_to_prev_next_video_box ||
                            shortcut == prev_next_video_source || shortcut == prev_next_presentation_slide;
        EXPECT_EQ(frames.size(), digits || arrows ? 1 : 0) << programNameOfShortcut(shortcut).toStdString();
        if (frames.isEmpty())
            continue;
        auto* const text = test_support::descendantOfType<ui::controls::PlainText>(frames.front());
        EXPECT_EQ(text ? text->text() : QString(), digits ? QStringLiteral("1 ... 0") : QString());
        int icons = 0;
        for (QObject* const child : frames.front()->findChildren<QObject*>())
            icons += dynamic_cast<ui::controls::SvgIconWidget*>(child) ? 1 : 0;
        EXPECT_EQ(icons, arrows ? 2 : 0);
        EXPECT_TRUE(shown->field()->hintText().startsWith(QStringLiteral("Only Ctrl, Alt, Meta, Shift")));
    }
    EXPECT_EQ(field(take_snapshot)->hintText(), QStringLiteral("Press a combination"));
    EXPECT_EQ(field(show_hide_video_overlay)->sequenceText(), QStringLiteral("Ctrl+Shift+O"));
    EXPECT_EQ(field(cut_to_video_box)->sequenceText(), QStringLiteral("Ctrl"));
}

// A hidden feature drops its rows; the rest keep their order.
TEST_F(HotkeysPage, HiddenFeaturesDropTheirRows)
{
    core::feature::Config config;
    config.uiHidden[core::feature::HideRecordButton] = true;
    config.uiHidden[core::feature::HideVideoOverlay] = true;
    core::feature::HiddenFeatures const hidden(config);
    QList<AppShortcut> expected = shownOrder();
    expected.removeAll(start_stop_recording);
    expected.removeAll(play_pause_recording);
    expected.removeAll(show_hide_video_overlay);
    EXPECT_EQ(rowsOf(page(&hidden)), expected);
}

// Typed through the X server into a focused field: a chord with modifiers is stored and shown, a letter alone is
// left to the rest of the program, a modifiers-only field keeps the modifiers of its chord.
TEST_F(HotkeysPage, AFocusedFieldStoresTheChordsTypedIntoIt)
{
    manager->clearShortcut(show_hide_video_overlay);
    manager->clearShortcut(trans_to_video_box);
    page();
    QString const before = storedSequence(take_snapshot);

    focus(field(take_snapshot));
    press({QStringLiteral("a")});
    EXPECT_TRUE(manager->sequenceOfShortcut(take_snapshot).isEmpty()) << "a letter alone does nothing";
    EXPECT_EQ(storedSequence(take_snapshot), before);
    press({QStringLiteral("ctrl+shift+o")});
    EXPECT_EQ(manager->sequenceOfShortcut(take_snapshot), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_EQ(field(take_snapshot)->sequenceText(), QStringLiteral("Ctrl+Shift+O"));
    EXPECT_NE(storedSequence(take_snapshot), before);
    EXPECT_EQ(field(take_snapshot)->shownError(), NoError);

    focus(field(cut_to_video_box));
    press({QStringLiteral("alt+5")});
    EXPECT_EQ(manager->sequenceOfShortcut(cut_to_video_box), QKeySequence(Qt::ALT));
    EXPECT_EQ(field(cut_to_video_box)->sequenceText(), QStringLiteral("Alt"));

    // Another start of the program reads what the fields stored.
    AppShortcutManager reread;
    EXPECT_EQ(reread.sequenceOfShortcut(take_snapshot), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    EXPECT_EQ(reread.sequenceOfShortcut(cut_to_video_box), QKeySequence(Qt::ALT));
}

// Another shortcut's chord: the field marks it with the warning and its text, nothing is stored; leaving the
// field takes the stored state's error, which clears the mark.
TEST_F(HotkeysPage, AChordAnotherShortcutHoldsIsMarkedAndNotStored)
{
    page();
    ASSERT_EQ(manager->setSequenceForShortcut(take_snapshot, QKeySequence(Qt::CTRL | Qt::Key_F7)), NoError);
    QString const before = storedSequence(take_snapshot);
    focus(field(take_snapshot));
    struct Row
    {
        char const* chord;
        char const* why;
    } const rows[] = {
        {"ctrl+shift+o", "the video overlay's"},
        // Ctrl with a digit is what "Cut between presets" holds with its modifiers.
        {"ctrl+3", "a preset's digit"},
        {"ctrl+q", "the quit shortcut's"},
    };
    for (Row const& row : rows) {
        press({QString::fromLatin1(row.chord)});
        EXPECT_EQ(manager->sequenceOfShortcut(take_snapshot), QKeySequence(Qt::CTRL | Qt::Key_F7)) << row.why;
        EXPECT_EQ(field(take_snapshot)->sequenceText(), QStringLiteral("Ctrl+F7")) << row.why;
        EXPECT_EQ(field(take_snapshot)->shownError(), SequenceOccupied) << row.why;
        auto* const warning = field(take_snapshot)->findChild<ui::settings::view::hotkeys::HotkeyWarning*>();
        ASSERT_NE(warning, nullptr);
        EXPECT_TRUE(warning->isVisible()) << row.why;
        EXPECT_EQ(warning->tooltipText(), QStringLiteral("This combination is already used.")) << row.why;
        EXPECT_EQ(storedSequence(take_snapshot), before) << row.why;
    }
    focusElsewhere();
    EXPECT_EQ(field(take_snapshot)->shownError(), NoError);

    // A modifiers-only field: Alt is what "Transition between presets" holds with the same digits, and Ctrl+Shift
    // with F2 is what the snapshot holds now.
    ASSERT_EQ(manager->setSequenceForShortcut(take_snapshot, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2)), NoError);
    focus(field(cut_to_video_box));
    for (char const* chord : {"alt+1", "ctrl+shift+5"}) {
        press({QString::fromLatin1(chord)});
        EXPECT_EQ(manager->sequenceOfShortcut(cut_to_video_box), QKeySequence(Qt::CTRL)) << chord;
        EXPECT_EQ(field(cut_to_video_box)->shownError(), SequenceOccupied) << chord;
    }
}

// While a field has the focus no shortcut fires, not even the one whose chord is pressed; once the focus is
// elsewhere the same chord fires it.
TEST_F(HotkeysPage, NoShortcutFiresWhileAFieldHasTheFocus)
{
    Fired overlay(manager.get(), show_hide_video_overlay);
    Fired quit(manager.get(), quit_from_vezmora);
    page();
    focus(field(take_snapshot));
    press({QStringLiteral("ctrl+shift+o"), QStringLiteral("ctrl+q")});
    EXPECT_EQ(overlay.count, 0);
    EXPECT_EQ(quit.count, 0);
    focusElsewhere();
    press({QStringLiteral("ctrl+shift+o")});
    EXPECT_EQ(overlay.count, 1);
}

TEST_F(HotkeysPage, TheResetButtonShowsWhileThePointerIsOverItsRowAndGivesTheDefault)
{
    page();
    ASSERT_EQ(manager->setSequenceForShortcut(add_new_layer, QKeySequence(Qt::CTRL | Qt::Key_F9)), NoError);
    auto* const reset = row(add_new_layer)->findChild<ui::controls::IconedButton*>(QStringLiteral("reset"));
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->isVisible());
    xClick(row(add_new_layer)->field());
    EXPECT_TRUE(reset->isVisible());
    xClick(reset);
    EXPECT_EQ(manager->sequenceOfShortcut(add_new_layer), defaultSequenceFor(add_new_layer));
    EXPECT_EQ(field(add_new_layer)->sequenceText(), QStringLiteral("Ctrl+N"));
    focusElsewhere();
    EXPECT_FALSE(reset->isVisible());
}

// Ticked global, the chord fires while another program's window has the focus: the snapshot it stands for is
// taken, a JPEG picture as ImageMagick's identify reads it.
TEST_F(HotkeysPage, AGlobalChordFiresWithAnotherProgramFocused)
{
    test_support::TempFolder pictures;
    test_support::FacadedRoot root;
    root.root->settings()->snapshots()->setFolder(QString::fromStdString(pictures.str()));
    root.root->settings()->snapshots()->setDelay(0);
    QSignalSpy taken(&root.facades.outputs(), &core::facade::Outputs::snapshotTaken);
    Fired snapshot(manager.get(), take_snapshot);
    // As the video panel does with the shortcut.
    QObject::connect(&snapshot.shortcut, &Shortcut::triggered, [&] { root.facades.outputs().takeSnapshot(); });
    page();
    focus(field(take_snapshot));
    press({QStringLiteral("ctrl+alt+j")});
    ASSERT_EQ(manager->sequenceOfShortcut(take_snapshot), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J));
    focusElsewhere();
    xClick(globalBox(take_snapshot));
    ASSERT_TRUE(manager->isGlobal(take_snapshot));
    EXPECT_TRUE(globalBox(take_snapshot)->isChecked());
    EXPECT_EQ(field(take_snapshot)->shownError(), NoError);

    test_support::TempFolder folder;
    test_support::BackgroundProcess clock;
    clock.start({"xclock", "-geometry", "200x200+600+100"}, folder.str() + "/xclock.log");
    // The clock's window takes the keyboard: xdotool finds it by its name and focuses it.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [] {
            return test_support::runXdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                             QStringLiteral("--name"), QStringLiteral("xclock"),
                                             QStringLiteral("windowfocus"), QStringLiteral("--sync")});
        },
        20000));
    settle();
    EXPECT_FALSE(QApplication::focusWindow() && QApplication::focusWindow()->isActive()) << "xclock has the focus";
    press({QStringLiteral("ctrl+alt+j")});
    EXPECT_TRUE(waitFor([&] { return snapshot.count == 1; }, 5000)) << snapshot.count;
    clock.stop();
    ASSERT_TRUE(waitFor([&] { return taken.count() == 1; }, 10000));
    QString const file = taken.at(0).at(0).toString();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(QString::fromStdString(pictures.str())).absolutePath());
    auto const identified = test_support::runCommand({"identify", "-format", "%m", file.toStdString()});
    EXPECT_EQ(identified.status, 0) << identified.output;
    EXPECT_EQ(identified.output, "JPEG");
}

// A chord another X client grabbed first cannot be global: the box is unticked again and the field shows why.
TEST_F(HotkeysPage, AChordAnotherClientGrabbedCannotBeGlobal)
{
    test_support::TempFolder folder;
    test_support::BackgroundProcess holder;
    std::string const log = folder.str() + "/holder.log";
    // Control (0x4) with Mod1 (0x8, Alt) and the k key.
    holder.start({std::getenv("VZ_KEY_GRAB_HOLDER"), "0xc", "0x6b"}, log);
    ASSERT_TRUE(test_support::eventually(
        [&] {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            return text.str().find("grabbed") != std::string::npos;
        },
        10000));
    // The server hands the grabbed chord to the holder, so no field of ours can catch it: it is given here.
    ASSERT_EQ(manager->setSequenceForShortcut(take_snapshot, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K)), NoError);
    page();
    xClick(globalBox(take_snapshot));
    EXPECT_FALSE(globalBox(take_snapshot)->isChecked());
    EXPECT_EQ(field(take_snapshot)->shownError(), CannotBeGlobal);
    auto* const warning = field(take_snapshot)->findChild<ui::settings::view::hotkeys::HotkeyWarning*>();
    EXPECT_EQ(warning->tooltipText(), QStringLiteral("This key combination cannot be global."));
    holder.stop();
}

TEST_F(HotkeysPage, ALanguageChangeRetitlesTheRowsAndTheHeader)
{
    page();
    test_support::TextsTranslator german({{"HotkeySettingsPage|Take snapshot:", "Schnappschuss:"},
                                          {"SourceMenu|Clear layer", "Ebene leeren"},
                                          {"SettingsDialog|Hotkeys", "Tastenkürzel"}});
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    EXPECT_EQ(row(take_snapshot)->title(), QStringLiteral("Schnappschuss:"));
    EXPECT_EQ(row(clear_layer)->title(), QStringLiteral("Ebene leeren"));
    EXPECT_EQ(frame->header()->text(), QStringLiteral("Tastenkürzel"));
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
}

// Keys off the main block: a keypad digit is taken as the digit, a dead key alone gives nothing to catch, and a
// letter of a Cyrillic layout is stored as its own key and shown by its name; nothing hangs or is lost.
TEST_F(HotkeysPage, KeypadDeadKeysAndACyrillicLayout)
{
    page();
    ASSERT_EQ(manager->setSequenceForShortcut(take_snapshot, QKeySequence(Qt::CTRL | Qt::Key_F7)), NoError);
    focus(field(take_snapshot));
    press({QStringLiteral("ctrl+alt+KP_7")});
    EXPECT_EQ(manager->sequenceOfShortcut(take_snapshot), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_7));
    EXPECT_EQ(field(take_snapshot)->sequenceText(), QStringLiteral("Ctrl+Alt+7"));

    press({QStringLiteral("ctrl+alt+dead_acute")});
    EXPECT_EQ(manager->sequenceOfShortcut(take_snapshot), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_7))
        << manager->sequenceOfShortcut(take_snapshot).toString().toStdString();

    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+Cyrillic_ka")}));
    settle();
    QKeySequence const cyrillic = manager->sequenceOfShortcut(take_snapshot);
    EXPECT_EQ(cyrillic.count(), 1);
    QString const shown = field(take_snapshot)->sequenceText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Ctrl+Alt+"))) << shown.toStdString();
    EXPECT_EQ(shown, keySequenceToString(cyrillic));
    // Another start reads the same key back.
    AppShortcutManager reread;
    EXPECT_EQ(reread.sequenceOfShortcut(take_snapshot), cyrillic);
}

// The bottom strip's buttons reach every row through the manager: all global, then every combination back to its
// default.
TEST_F(HotkeysPage, TheBottomStripReachesEveryRow)
{
    page();
    ASSERT_EQ(manager->setSequenceForShortcut(add_new_layer, QKeySequence(Qt::CTRL | Qt::Key_F9)), NoError);
    auto* const all = frame->findChild<ui::controls::CheckBox*>(QStringLiteral("setAllToGlobal"));
    auto* const reset = frame->findChild<ui::controls::FlatButton*>(QStringLiteral("resetToDefault"));
    ASSERT_NE(all, nullptr);
    ASSERT_NE(reset, nullptr);
    xClick(all);
    for (ShortcutEditWidget* const shown : page().rows())
        EXPECT_TRUE(globalBox(shown->shortcut())->isChecked())
            << programNameOfShortcut(shown->shortcut()).toStdString();
    xClick(reset);
    EXPECT_EQ(field(add_new_layer)->sequenceText(), QStringLiteral("Ctrl+N"));
    for (ShortcutEditWidget* const shown : page().rows())
        EXPECT_EQ(shown->field()->sequenceText(), keySequenceToString(defaultSequenceFor(shown->shortcut())))
            << programNameOfShortcut(shown->shortcut()).toStdString();
    xClick(all);
    EXPECT_FALSE(globalBox(take_snapshot)->isChecked());
}

} // namespace hotkeys_page_test
