#include "platform/hotkeys/x_keyboard.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"
#include "tests/ui/shortcuts/counting_client.h"
#include "ui/platform/keyboard/native_keyboard_sequence_controller.h"
#include "ui/shortcuts/shortcut.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace hotkeys_test {

using namespace ui::shortcuts;
using ui::platform::shortcuts::IShortcutCallback;
using ui::platform::shortcuts::NativeKeyboardSequenceController;

constexpr std::uint16_t controlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
constexpr unsigned keysymO = 0x6f;

void xdotool(QStringList const& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000)) << arguments.join(' ').toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void key(char const* keys)
{
    xdotool({QStringLiteral("key"), QString::fromLatin1(keys)});
}

// A window of the program that records the keys Qt delivers to it.
class KeyWindow : public QWindow
{
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// Hears every key the layer offers and handles none.
class Probe : public IShortcutCallback
{
public:
    bool onKeySequence(QKeySequence const& sequence) override
    {
        local.push_back(sequence);
        return false;
    }
    bool onGlobalHotkey(QKeySequence const& sequence) override
    {
        global.push_back(sequence);
        return true;
    }

    std::vector<QKeySequence> local;
    std::vector<QKeySequence> global;
};

using Client = test_shortcuts::CountingClient;

// The modifier and lock state of the server's keyboard.
std::uint16_t keyboardState(test_x11::Display const& display)
{
    auto* reply =
        xcb_query_pointer_reply(display.connection(), xcb_query_pointer(display.connection(), display.root()), nullptr);
    std::uint16_t const mask = reply ? reply->mask : 0;
    std::free(reply);
    return mask;
}

// Another X client holding a key grab for as long as it runs.
class GrabHolder
{
public:
    // "grabbed" or "refused", or empty when it said nothing.
    QString start(std::uint16_t modifiers, unsigned keysym)
    {
        std::string const log = folder.str() + "/holder.log";
        process.start({std::getenv("VZ_KEY_GRAB_HOLDER"), std::to_string(modifiers), std::to_string(keysym)}, log);
        test_support::eventually([&] { return !test_support::readTextFile(log).empty(); }, 10000);
        return QString::fromStdString(test_support::readTextFile(log)).trimmed();
    }
    void stop() { process.stop(); }

private:
    test_support::TempFolder folder;
    test_support::BackgroundProcess process;
};

// Puts CapsLock and NumLock on for its lifetime (they belong to the server, so a failed test must not leave them).
class LocksOn
{
public:
    explicit LocksOn(test_x11::Display const& display) : m_display(display) { toggleTo(true); }
    ~LocksOn() { toggleTo(false); }
    bool on() const { return (keyboardState(m_display) & locks) == locks; }

private:
    static constexpr std::uint16_t locks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
    void toggleTo(bool wanted)
    {
        std::uint16_t const state = keyboardState(m_display);
        if (((state & XCB_MOD_MASK_2) != 0) != wanted)
            key("Num_Lock");
        if (((state & XCB_MOD_MASK_LOCK) != 0) != wanted)
            key("Caps_Lock");
    }
    test_x11::Display const& m_display;
};

class HotkeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        window.resize(200, 200);
        window.show();
        window.requestActivate();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([this] { return window.isActive(); }));
        manager = std::make_unique<AppShortcutManager>();
        manager->resetAllShortcuts();
        for (AppShortcut shortcut : allAppShortcuts())
            manager->setGlobal(shortcut, defaultGlobalStateFor(shortcut));
        manager->nativeSequenceController()->registerCallback(&probe);
    }

    void TearDown() override
    {
        manager->nativeSequenceController()->unregisterCallback(&probe);
        manager.reset();
    }

    // Gives the focus to a window of another client, away from the program.
    void focusAnotherClient()
    {
        xcb_window_t const other = display.createWindow(300, 300, 100, 100, 0x336699);
        xcb_set_input_focus(display.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
        display.sync();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([this] { return !window.isActive(); }));
    }

    bool waitFor(std::function<bool()> const& condition, int timeoutMs = 5000)
    {
        return test_support::eventuallyRunningEvents(condition, timeoutMs);
    }

    // Runs events a little, for checks that something did not happen.
    void settle()
    {
        test_support::eventuallyRunningEvents([] { return false; }, 300);
    }

    test_x11::Display display;
    KeyWindow window;
    Probe probe;
    std::unique_ptr<AppShortcutManager> manager;
};

TEST_F(HotkeysTest, DigitAndFunctionKeysTriggerOnlyTheirSceneSlot)
{
    std::vector<std::unique_ptr<Client>> cut, trans;
    for (int index = 0; index < 12; ++index) {
        cut.push_back(std::make_unique<Client>(cut_to_video_box, index));
        trans.push_back(std::make_unique<Client>(trans_to_video_box, index));
        manager->registerShortcutClient(cut.back().get());
        manager->registerShortcutClient(trans.back().get());
    }
    key("ctrl+3");
    key("alt+F2");
    ASSERT_TRUE(waitFor([&] { return cut[2]->triggers == 1 && trans[11]->triggers == 1; }));
    settle();
    for (int index = 0; index < 12; ++index) {
        EXPECT_EQ(cut[index]->triggers, index == 2 ? 1 : 0) << index;
        EXPECT_EQ(trans[index]->triggers, index == 11 ? 1 : 0) << index;
    }
    // Handled keys are swallowed.
    EXPECT_EQ(std::count(window.keys.begin(), window.keys.end(), Qt::Key_3), 0);
    for (auto const& client : cut)
        manager->unregisterShortcutClient(client.get());
    for (auto const& client : trans)
        manager->unregisterShortcutClient(client.get());
}

TEST_F(HotkeysTest, KeysOfTheProgramsWindowsBecomeSequences)
{
    Client clearLayer(clear_layer, 0);
    Client forward(bring_layer_forward, 0);
    manager->registerShortcutClient(&clearLayer);
    manager->registerShortcutClient(&forward);

    key("shift+BackSpace");
    key("ctrl+bracketleft");
    key("Delete");
    key("ctrl+KP_Add");
    ASSERT_TRUE(waitFor([&] { return probe.local.size() >= 4; }));
    EXPECT_EQ(clearLayer.triggers, 1);
    EXPECT_EQ(forward.triggers, 1);
    EXPECT_EQ(probe.local[0], QKeySequence(Qt::SHIFT | Qt::Key_Backspace));
    EXPECT_EQ(probe.local[1], QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    EXPECT_EQ(probe.local[2], QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(probe.local[3], QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // What no shortcut handles reaches the window; what one handled does not.
    ASSERT_TRUE(waitFor([&] { return std::count(window.keys.begin(), window.keys.end(), Qt::Key_Delete) == 1; }));
    EXPECT_EQ(std::count(window.keys.begin(), window.keys.end(), Qt::Key_Backspace), 0);
    EXPECT_EQ(std::count(window.keys.begin(), window.keys.end(), Qt::Key_BracketLeft), 0);
    manager->unregisterShortcutClient(&clearLayer);
    manager->unregisterShortcutClient(&forward);
}

// The layer order's four keys as a US keyboard types them, pressed for real: each press runs its one command. The
// brace, typed as Shift and the bracket key, is the same press as the Shift row.
TEST_F(HotkeysTest, EachBracketKeyPressRunsOneLayerOrderCommand)
{
    AppShortcut const commands[] = {bring_layer_forward, bring_layer_to_front, send_layer_backward, send_layer_to_back};
    std::vector<std::unique_ptr<Client>> clients;
    for (AppShortcut const command : commands) {
        clients.push_back(std::make_unique<Client>(command, 0));
        manager->registerShortcutClient(clients.back().get());
    }
    struct Case
    {
        char const* keys;
        AppShortcut runs;
        char const* named;
    };
    Case const cases[] = {
        {"ctrl+bracketleft", bring_layer_forward, "Ctrl+["},
        {"ctrl+shift+bracketleft", bring_layer_to_front, "Ctrl+Shift+["},
        {"ctrl+braceleft", bring_layer_to_front, "Ctrl+Shift+["},
        {"ctrl+bracketright", send_layer_backward, "Ctrl+]"},
        {"ctrl+shift+bracketright", send_layer_to_back, "Ctrl+Shift+]"},
        {"ctrl+braceright", send_layer_to_back, "Ctrl+Shift+]"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.keys);
        for (auto const& client : clients)
            client->triggers = 0;
        EXPECT_EQ(manager->sequenceOfShortcut(c.runs).toString(), QString::fromLatin1(c.named))
            << "the menus show the key that runs it";
        key(c.keys);
        auto const runner = std::find_if(clients.begin(), clients.end(),
                                         [&](auto const& client) { return client->shortcut() == c.runs; });
        ASSERT_TRUE(waitFor([&] { return (*runner)->triggers == 1; }));
        settle();
        for (auto const& client : clients)
            EXPECT_EQ(client->triggers, client->shortcut() == c.runs ? 1 : 0)
                << programNameOfShortcut(client->shortcut()).toStdString();
    }
    for (auto const& client : clients)
        manager->unregisterShortcutClient(client.get());
}

TEST_F(HotkeysTest, KeypadKeysGiveTheMainKeysAndLocksAddNothing)
{
    key("KP_End");
    ASSERT_TRUE(waitFor([&] { return probe.local.size() == 1; }));
    EXPECT_EQ(probe.local[0], QKeySequence(Qt::Key_End));

    LocksOn locks(display);
    ASSERT_TRUE(locks.on());
    probe.local.clear();
    key("KP_End");
    key("ctrl+a");
    ASSERT_TRUE(waitFor([&] { return probe.local.size() >= 2; }));
    settle();
    // The lock keys themselves are no key presses of a sequence either.
    EXPECT_EQ(probe.local, (std::vector<QKeySequence>{QKeySequence(Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_A)}));
}

TEST_F(HotkeysTest, GlobalHotKeyFiresWithAnotherClientFocusedAndLocksOn)
{
    EXPECT_EQ(manager->errorStateOf(show_hide_video_overlay), NoError);
    EXPECT_EQ(manager->nativeSequenceController()->globalHotkeyNames(), QVector<QString>{QStringLiteral("hk01")});
    Client overlay(show_hide_video_overlay, 0);
    manager->registerShortcutClient(&overlay);
    ASSERT_NO_FATAL_FAILURE(focusAnotherClient());

    key("ctrl+shift+o");
    ASSERT_TRUE(waitFor([&] { return overlay.triggers == 1; }));
    EXPECT_EQ(probe.global, std::vector<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)});

    {
        LocksOn locks(display);
        ASSERT_TRUE(locks.on());
        key("ctrl+shift+o");
        EXPECT_TRUE(waitFor([&] { return overlay.triggers == 2; }));
    }

    // Switched off, the key is no longer grabbed.
    EXPECT_EQ(manager->setGlobal(show_hide_video_overlay, false), NoError);
    key("ctrl+shift+o");
    settle();
    EXPECT_EQ(overlay.triggers, 2);
    manager->unregisterShortcutClient(&overlay);
}

TEST_F(HotkeysTest, KeyHeldByAnotherClientCannotBeGlobal)
{
    ASSERT_EQ(manager->setGlobal(show_hide_video_overlay, false), NoError);
    GrabHolder holder;
    ASSERT_EQ(holder.start(controlShift, keysymO), QStringLiteral("grabbed"));
    QSignalSpy errors(manager.get(), &AppShortcutManager::errorStatusChanged);

    EXPECT_EQ(manager->setGlobal(show_hide_video_overlay, true), CannotBeGlobal);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].value<AppShortcut>(), show_hide_video_overlay);
    EXPECT_EQ(errors[0][1].value<AppShortcutError>(), CannotBeGlobal);
    EXPECT_EQ(manager->errorStateOf(show_hide_video_overlay), CannotBeGlobal);
    EXPECT_TRUE(manager->nativeSequenceController()->globalHotkeys().isEmpty());

    // Once the other client lets go, a new sequence for the shortcut registers it again.
    holder.stop();
    ASSERT_EQ(manager->setSequenceForShortcut(show_hide_video_overlay, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)),
              NoError);
    EXPECT_EQ(manager->errorStateOf(show_hide_video_overlay), NoError);
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors[1][1].value<AppShortcutError>(), NoError);
}

TEST_F(HotkeysTest, UnregisteredKeyIsFreeForAnotherClient)
{
    {
        GrabHolder holder;
        EXPECT_EQ(holder.start(controlShift, keysymO), QStringLiteral("refused"));
    }
    ASSERT_EQ(manager->setGlobal(show_hide_video_overlay, false), NoError);
    {
        GrabHolder holder;
        EXPECT_EQ(holder.start(controlShift, keysymO), QStringLiteral("grabbed"));
    }
    // The manager's end releases its grabs too.
    ASSERT_EQ(manager->setGlobal(show_hide_video_overlay, true), NoError);
    manager->nativeSequenceController()->unregisterCallback(&probe);
    manager.reset();
    GrabHolder holder;
    EXPECT_EQ(holder.start(controlShift, keysymO), QStringLiteral("grabbed"));
    manager = std::make_unique<AppShortcutManager>();
}

TEST_F(HotkeysTest, HotKeyIdsTakeTheSmallestFreeNumber)
{
    ASSERT_EQ(manager->setGlobal(show_hide_video_overlay, false), NoError);
    NativeKeyboardSequenceController& controller = *manager->nativeSequenceController();
    QKeySequence const a(Qt::CTRL | Qt::SHIFT | Qt::Key_F9), b(Qt::CTRL | Qt::SHIFT | Qt::Key_F10),
        c(Qt::CTRL | Qt::SHIFT | Qt::Key_F11), d(Qt::META | Qt::Key_Delete);
    ASSERT_TRUE(controller.registerGlobalHotkey(a));
    ASSERT_TRUE(controller.registerGlobalHotkey(b));
    ASSERT_TRUE(controller.registerGlobalHotkey(c));
    EXPECT_TRUE(controller.unregisterGlobalHotkey(b));
    EXPECT_FALSE(controller.unregisterGlobalHotkey(b));
    ASSERT_TRUE(controller.registerGlobalHotkey(d));
    EXPECT_EQ(controller.globalHotkeys(), (QVector<QKeySequence>{a, d, c}));
    EXPECT_EQ(controller.globalHotkeyNames(),
              (QVector<QString>{QStringLiteral("hk01"), QStringLiteral("hk02"), QStringLiteral("hk03")}));
    // A modifier-only sequence and keys without a key code cannot be grabbed.
    EXPECT_FALSE(controller.registerGlobalHotkey(QKeySequence(Qt::CTRL)));
    EXPECT_FALSE(controller.registerGlobalHotkey(QKeySequence(Qt::CTRL | Qt::Key_Launch0)));
    EXPECT_EQ(controller.globalHotkeys().size(), 3);

    // The same key twice: releasing one registration keeps the other's grab.
    ASSERT_TRUE(controller.registerGlobalHotkey(a));
    EXPECT_TRUE(controller.unregisterGlobalHotkey(a));
    Probe& heard = probe;
    ASSERT_NO_FATAL_FAILURE(focusAnotherClient());
    key("ctrl+shift+F9");
    EXPECT_TRUE(waitFor([&] { return heard.global.size() == 1; }));
    for (QKeySequence const& sequence : {a, c, d})
        EXPECT_TRUE(controller.unregisterGlobalHotkey(sequence));
}

TEST(XKeyboardQuestions, WhichKeysCanBeCaught)
{
    NativeKeyboardSequenceController controller;
    EXPECT_TRUE(controller.allowedKeySequenceToCatch(QKeySequence(Qt::CTRL | Qt::Key_Backspace)));
    EXPECT_TRUE(controller.allowedKeySequenceToCatch(QKeySequence(Qt::CTRL | Qt::Key_F5)));
    EXPECT_FALSE(controller.allowedKeySequenceToCatch(QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_5)));
    EXPECT_FALSE(controller.allowedKeySequenceToCatch(QKeySequence(Qt::CTRL)));
    EXPECT_FALSE(controller.allowedKeySequenceToCatch(QKeySequence(Qt::CTRL | Qt::Key_unknown)));
    EXPECT_FALSE(controller.allowedModifiers(QKeySequence(Qt::KeypadModifier | Qt::Key_1)));
    EXPECT_TRUE(controller.allowedModifiers(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_1)));
    EXPECT_TRUE(controller.shortcutIsSystem(QKeySequence(Qt::META | Qt::Key_Up)));
    EXPECT_FALSE(controller.shortcutIsSystem(QKeySequence(Qt::CTRL | Qt::Key_Up)));
    EXPECT_TRUE(controller.setShortcutEditMode(true));
    EXPECT_FALSE(controller.shortcutEditMode());
}

TEST(XKeyboardQuestions, WithoutAConnectionNothingTranslatesOrGrabs)
{
    test_x11::Display display;
    ASSERT_TRUE(display.ok());
    platform::hotkeys::XKeyboard keyboard(display.connection());
    EXPECT_TRUE(keyboard.usable());
    platform::hotkeys::XKeyboard none(nullptr);
    EXPECT_FALSE(none.usable());
    EXPECT_EQ(none.translate(38, 0), 0);
    EXPECT_FALSE(none.grab(Qt::CTRL | Qt::Key_A));
}

} // namespace hotkeys_test
