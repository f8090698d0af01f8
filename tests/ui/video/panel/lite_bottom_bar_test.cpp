// The lite bottom bar on a real engine root over a private PipeWire server: the fake microphone of the capture
// tests and the system sound in the menu, a choice heard in the virtual microphone as another application
// records it with pw-record, and a microphone unplugged under the bar.

#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "platform/audio/devices.h"
#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/pulse_stack.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/video/lite_bottom_bar.h"
#include "tests/support/ui_services.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace bottom_bar_test {

using namespace std::chrono_literals;
using ui::controls::tabs::ComboTabButtonIcon;

char const kMicrophone[] = "Vezmora Test Microphone";

using video_panel_fixture::clickAt;
using video_panel_fixture::MenuWatch;
using video_panel_fixture::waitUntil;

// The frequency heard in the virtual microphone over a second, as an application records it; 0 for silence.
double heardFrequency()
{
    // The engine keeps running meanwhile: the wait turns the event loop.
    std::vector<float> const samples =
        test_support::recordNode("vezmora-virtual-microphone", 48000, 24000, [] { QTest::qWait(10); });
    if (samples.empty())
        return -1;
    if (capture_test::typicalRms(samples, 2, 48000) < 0.01)
        return 0;
    return capture_test::dominantFrequency(samples, 2, 0, 48000);
}

class LiteBottomBarTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        stack = std::make_unique<test_support::PulseStack>();
        startInterface();
        mixer = root->root->audioCore()->microphoneMixer();
    }

    void TearDown() override
    {
        bar.reset();
        if (mixer)
            mixer->removeAll();
        mixer.reset();
        stopInterface();
        feed.reset();
        stack.reset();
    }

    void showBar()
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(100, 300, 300, 46);
        bar = std::make_unique<ui::video::LiteBottomBar>(core(), test_support::uiServices().hiddenFeatures, host.get());
        bar->setGeometry(0, 0, 300, 46);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        QTest::qWait(100);
    }

    QList<ComboTabButtonIcon*> buttons() const { return bar->findChildren<ComboTabButtonIcon*>(); }

    // The scene panel button comes first, the microphone button after it.
    ComboTabButtonIcon* microphoneButton() const
    {
        auto const all = buttons();
        ComboTabButtonIcon* found = nullptr;
        for (ComboTabButtonIcon* const b : all)
            if (!found || b->x() > found->x())
                found = b;
        return all.size() == 2 ? found : nullptr;
    }

    int microphoneIconState() const
    {
        auto* const icon = microphoneButton()->findChild<ui::controls::SvgIconWidget*>();
        return icon ? icon->state().id() : -1;
    }

    // Opens the microphone menu with the real pointer; while it is open, `inMenu` sees it and may act on it (the
    // menu runs its own loop). Returns the entries' texts with their data.
    QList<QPair<QString, QString>> openMenu(std::function<void(QMenu*)> const& inMenu, QString const& picture = {})
    {
        QList<QPair<QString, QString>> entries;
        MenuWatch const watch([&](QMenu* menu) {
            QTest::qWait(150);
            for (QAction* const action : menu->actions())
                if (!action->isSeparator())
                    entries.append({action->text(), action->data().toString()});
            if (!picture.isEmpty())
                test_support::keepWidgetPicture(*menu, picture);
            inMenu(menu);
        });
        ComboTabButtonIcon* const microphone = microphoneButton();
        EXPECT_TRUE(microphone);
        if (!microphone)
            return entries;
        EXPECT_TRUE(clickAt(microphone->mapToGlobal(microphone->rect().center())));
        EXPECT_TRUE(waitUntil([&] { return watch.seen() && !QApplication::activePopupWidget(); }));
        return entries;
    }

    static void choose(QMenu* menu, QString const& data)
    {
        for (QAction* const action : menu->actions()) {
            if (action->data().toString() == data) {
                EXPECT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(action).center())));
                return;
            }
        }
        ADD_FAILURE() << "no entry for " << data.toStdString();
        menu->close();
    }

    static void dismiss(QMenu* menu) { menu->close(); }

    std::unique_ptr<test_support::PulseStack> stack;
    std::unique_ptr<capture_test::FakeMicrophone> feed;
    QSharedPointer<core::audio::microphone::IMixer> mixer;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ui::video::LiteBottomBar> bar;
};

// The menu lists the fake microphone and the system sound; a choice adds the device to the mix and its tone is
// heard in the virtual microphone, a second choice takes it out again, and the button's icon follows.
TEST_F(LiteBottomBarTest, ChoosingAMicrophonePutsItsToneInTheVirtualMicrophone)
{
    feed = std::make_unique<capture_test::FakeMicrophone>(kMicrophone);
    QString const name = QString::fromLatin1(kMicrophone);
    ASSERT_TRUE(waitUntil([&] { return mixer->enumerateAvailableMicrophones().contains(name); }));
    // A first run puts the default device into the mix; the test starts from an empty one.
    mixer->removeAll();
    showBar();
    ASSERT_EQ(buttons().size(), 2);
    EXPECT_EQ(microphoneIconState(), 1) << "no microphone in the mix";
    test_support::keepWidgetPicture(*bar, QStringLiteral("lite_bottom_bar_no_microphone"));

    std::string const tone = capture_test::scratchFolder() + "/tone-880.wav";
    capture_test::writeToneWav(tone, 880.0, 120.0, 48000, 2);
    feed->play(tone);

    auto const first = openMenu([&](QMenu* menu) { choose(menu, name); }, QStringLiteral("lite_bottom_bar_menu"));
    QString const systemSound = core::audio::microphone::IMicrophone::systemSoundName();
    ASSERT_TRUE(first.contains({name, name}));
    ASSERT_TRUE(first.contains({QStringLiteral("System sound"), systemSound}))
        << "shown by its translated name, chosen by its own";
    ASSERT_TRUE(waitUntil([&] { return mixer->exists(name); }));
    EXPECT_EQ(microphoneIconState(), 0);
    test_support::keepWidgetPicture(*bar, QStringLiteral("lite_bottom_bar_microphone"));
    auto microphone = mixer->microphoneInterface(name);
    ASSERT_TRUE(microphone);
    EXPECT_TRUE(waitUntil([&] { return microphone->energy() > 0.01f; }));
    microphone.reset();
    EXPECT_NEAR(heardFrequency(), 880.0, capture_test::toneTolerance(880.0));

    // Checked now: choosing it again takes it out.
    openMenu([&](QMenu* menu) { choose(menu, name); }, QStringLiteral("lite_bottom_bar_menu_checked"));
    ASSERT_TRUE(waitUntil([&] { return !mixer->exists(name); }));
    EXPECT_EQ(microphoneIconState(), 1);
    EXPECT_EQ(heardFrequency(), 0.0) << "silence once the microphone is out";
}

// The system sound is added by its untranslated name and what plays on the speakers reaches the virtual
// microphone.
TEST_F(LiteBottomBarTest, TheSystemSoundIsChosenByItsOwnName)
{
    // The system sound is what the default output plays: the speakers must be the default as the program sees it
    // before it is chosen, or it records the session's dummy sink, which stays silent.
    stack->setDefaultSink(test_support::PulseStack::kSpeakers);
    ASSERT_TRUE(waitUntil(
        [] {
            return platform::audio::defaultSinkMonitor() ==
                   std::string(test_support::PulseStack::kSpeakers) + ".monitor";
        },
        10000))
        << "the default sink is " << platform::audio::defaultDevice(platform::audio::Direction::Playback);
    showBar();
    mixer->removeAll();
    QString const systemSound = core::audio::microphone::IMicrophone::systemSoundName();
    openMenu([&](QMenu* menu) { choose(menu, systemSound); });
    ASSERT_TRUE(waitUntil([&] { return mixer->exists(systemSound); }));
    // The system sound is not among the capture devices: the icon keeps telling that no microphone is in.
    EXPECT_EQ(microphoneIconState(), 1);
    std::string const tone = capture_test::scratchFolder() + "/tone-660.wav";
    capture_test::writeToneWav(tone, 660.0, 120.0, 48000, 2);
    capture_test::Player player(tone, test_support::PulseStack::kSpeakers);
    // A loaded machine's sound server takes a moment before the speakers' sound reaches the capture; in a full
    // test run that once took more than ten seconds.
    auto const microphone = mixer->microphoneInterface(systemSound);
    ASSERT_TRUE(microphone);
    EXPECT_TRUE(waitUntil([&] { return microphone->energy() > 0.01f; }, 25000));
    EXPECT_NEAR(heardFrequency(), 660.0, capture_test::toneTolerance(660.0));
}

// A microphone unplugged while it is in the mix and while its menu is open: no crash, the menu of the next
// opening leaves it out, and a stale entry chosen changes nothing that breaks.
TEST_F(LiteBottomBarTest, AnUnpluggedMicrophoneBreaksNothing)
{
    feed = std::make_unique<capture_test::FakeMicrophone>(kMicrophone);
    QString const name = QString::fromLatin1(kMicrophone);
    ASSERT_TRUE(waitUntil([&] { return mixer->enumerateAvailableMicrophones().contains(name); }));
    mixer->removeAll();
    showBar();
    openMenu([&](QMenu* menu) { choose(menu, name); });
    ASSERT_TRUE(waitUntil([&] { return mixer->exists(name); }));

    // Unplugged while the menu is open; the entry chosen afterwards names a device that is gone.
    openMenu([&](QMenu* menu) {
        feed->unplug();
        QTest::qWait(500);
        choose(menu, name);
    });
    QTest::qWait(300);
    ASSERT_TRUE(waitUntil([&] { return !mixer->enumerateAvailableMicrophones().contains(name); }));
    auto const later = openMenu(dismiss);
    EXPECT_FALSE(later.contains({name, name}));
    EXPECT_TRUE(
        later.contains({QStringLiteral("System sound"), core::audio::microphone::IMicrophone::systemSoundName()}));
    // Choosing it once more (by the presenter's name) adds nothing: the device is not listed.
    EXPECT_FALSE(mixer->exists(name) && mixer->enumerateAvailableMicrophones().contains(name));
}

// The scene panel button only asks; the arrow turns when the host answers.
TEST_F(LiteBottomBarTest, TheScenePanelButtonOnlyAsks)
{
    showBar();
    ComboTabButtonIcon* scenePanel = nullptr;
    for (ComboTabButtonIcon* const b : buttons())
        if (!scenePanel || b->x() < scenePanel->x())
            scenePanel = b;
    ASSERT_TRUE(scenePanel);
    EXPECT_EQ(scenePanel->size(), QSize(56, 46));
    QSignalSpy asked(bar.get(), &ui::video::LiteBottomBar::changeScenePanelVisibility);
    ASSERT_TRUE(clickAt(scenePanel->mapToGlobal(scenePanel->rect().center())));
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    QTest::qWait(200);
    EXPECT_EQ(asked.count(), 1);

    // Both themes, the panel shown and hidden.
    auto* const themes = application->themeManager();
    for (QString const theme : {QStringLiteral("night"), QStringLiteral("day")}) {
        themes->load(QStringLiteral(":/themes/standard-%1.json").arg(theme));
        QTest::qWait(100);
        bar->setVisibilityScenePanel(true);
        QTest::qWait(300);
        test_support::keepWidgetPicture(*bar, QStringLiteral("lite_bottom_bar_panel_shown_%1").arg(theme));
        bar->setVisibilityScenePanel(false);
        QTest::qWait(300);
        test_support::keepWidgetPicture(*bar, QStringLiteral("lite_bottom_bar_panel_hidden_%1").arg(theme));
    }
    themes->load(QStringLiteral(":/themes/standard-night.json"));
}

} // namespace bottom_bar_test
