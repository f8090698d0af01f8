// Overlay Mode as the main window enters and leaves it: closing or hiding the window with "show_overlay_when_hidden"
// on, the header's collapse button whatever the setting, the hotkey, and the strip's button back to the window with
// its one question.

#include "core/facade/settings.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/dialogs/video_overlay/overlay.h"
#include "ui/dialogs/video_overlay/tabs.h"
#include "ui/main/window_header.h"
#include "ui/shortcuts/app_shortcut.h"

#include <QTimer>

#include <gtest/gtest.h>

// Drives the main window and the strip through their signals and the shortcut manager, then checks
// which of the two is visible, the stored setting and the dialog texts. The fixture creates the
// strip during set-up, while each test calls build() itself to create the window and register it
// with the application. Dialogs are handled by a polling timer, which has to be armed with
// answer() before the step that opens one. The asked-once mark lives in stored settings, so it
// outlasts an Overlay object and is deleted before each test.
VZ_USE_TEST_MAIN(interface_application);

namespace strip_mode_test {

using ui::dialogs::video_overlay::Overlay;

// The strip's stored state, read and written without the strip.
class StoredStrip : public ui::common::AppSettingsObject
{
public:
    StoredStrip() { initFromUIRoot(QStringLiteral("video_overlay_tools")); }
    // Loading and saving as a block do nothing here, since the tests read and delete single values
    // by key.
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// The two question tests wait for this value to become true, so it has to be the key the strip
// itself writes.
QString const questionField = QStringLiteral("open_overlay_on_main_closed_has_been_shown");

class StripModeTest : public window_test::WindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because makeOverlay() needs the engine, the application and
        // the services. The mark is deleted before the strip exists, so the first way back in each
        // test does ask.
        WindowTest::SetUp();
        StoredStrip().deleteValue(questionField);
        makeOverlay();
    }

    // The window as the application answers it, which the strip brings to the front.
    void build()
    {
        WindowTest::build();
        application->setWindow(window.get());
    }

    void TearDown() override
    {
        // The timer stops first so that no look runs during the teardown. The application then
        // lets go of the window and the strip before they are destroyed, and the strip goes before
        // the engine and services it was built with.
        answers.stop();
        application->setWindow(nullptr);
        application->setVideoOverlay(nullptr);
        overlay.reset();
        WindowTest::TearDown();
    }

    void makeOverlay()
    {
        // Assigning the new strip destroys the old one, so the application must not still point to
        // it. On the first call there is no old strip and this changes nothing.
        application->setVideoOverlay(nullptr);
        overlay = std::make_unique<Overlay>(engine->facades.get(), services);
        application->setVideoOverlay(overlay.get());
    }

    bool stripShown() const { return !overlay->isHidden(); }

    core::facade::Settings& settings() const { return engine->facades->settings(); }

    ui::main::WindowHeader* header() const { return child<ui::main::WindowHeader>(); }

    // Each standard dialog shown from now on is answered in turn, accepted (true) or rejected (false), and its
    // message kept.
    void answer(QList<bool> const& choices)
    {
        // Call this once per test: each call adds another connection to the same timer.
        pending = choices;
        QObject::connect(&answers, &QTimer::timeout, [this] {
            // The animations run on the test's clock: each look moves it on, so that dialogs fade in and out.
            stepAt(m_now + 500);
            for (QWidget* const candidate : QApplication::allWidgets()) {
                auto* const dialog = qobject_cast<ui::dialogs::StandardDialog*>(candidate);
                // A dialog that is still fading out stays visible on later looks; the answered
                // list keeps it from using up the next choice. Once the choices run out, further
                // dialogs are left open.
                if (!dialog || !dialog->isVisible() || answered.contains(dialog) || pending.isEmpty())
                    continue;
                answered << dialog;
                messages << dialog->message();
                if (pending.takeFirst())
                    dialog->accept();
                else
                    dialog->reject();
            }
        });
        // The looks come every 20 ms, but only while events are processed, as in QTest::qWaitFor.
        answers.start(20);
    }

    void expand()
    {
        emit overlay->tabs()->expandClicked();
        QApplication::processEvents();
    }

    std::unique_ptr<Overlay> overlay;
    QTimer answers;
    QList<bool> pending;
    QList<QWidget*> answered;
    QStringList messages;
};

TEST_F(StripModeTest, TheWindowGivesWayToTheStripWhenClosedOrHiddenOnlyWithTheSettingOnAndAlwaysByItsButton)
{
    build();
    enum class Leave
    {
        Close,
        Hide,
        CollapseButton,
    };
    struct Case
    {
        char const* what;
        bool setting;
        Leave leave;
        bool strip;
    };
    Case const cases[] = {
        {"closed, setting off", false, Leave::Close, false},
        {"closed, setting on", true, Leave::Close, true},
        {"hidden, setting off", false, Leave::Hide, false},
        {"hidden, setting on", true, Leave::Hide, true},
        {"collapse button, setting off", false, Leave::CollapseButton, true},
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.what);
        // Set before the window leaves, since the cases differ in what this value makes of the
        // same close or hide.
        settings().setShowOverlayWhenHiddenEnabled(test.setting);
        showAndSettle();
        ASSERT_FALSE(stripShown());
        switch (test.leave) {
        case Leave::Close:
            widget().close();
            break;
        case Leave::Hide:
            window->hide();
            break;
        case Leave::CollapseButton:
            emit header()->collapseButtonClicked();
            break;
        }
        QApplication::processEvents();
        EXPECT_FALSE(widget().isVisible());
        EXPECT_EQ(stripShown(), test.strip);
        // All cases share one window and one strip, so the strip is put away here for the next
        // case to start with it hidden.
        overlay->hideTools();
    }
}

TEST_F(StripModeTest, TheOverlayHotkeyTogglesTheStrip)
{
    build();
    showAndSettle();
    ASSERT_TRUE(shortcuts->trigger(ui::shortcuts::AppShortcut::show_hide_video_overlay, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripShown(); }));
    ASSERT_TRUE(shortcuts->trigger(ui::shortcuts::AppShortcut::show_hide_video_overlay, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stripShown(); }));
}

TEST_F(StripModeTest, TheFirstWayBackAsksOnceYesTurnsTheSettingOn)
{
    build();
    // Starts off, so that finding it on afterwards shows the effect of the accepted question.
    settings().setShowOverlayWhenHiddenEnabled(false);
    showAndSettle();
    emit header()->collapseButtonClicked();
    ASSERT_TRUE(stripShown());
    answer({true});
    expand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredStrip().getValue(questionField).toBool(); }, 10000));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(settings().isShowOverlayWhenHiddenEnabled());
    EXPECT_FALSE(stripShown());
    EXPECT_TRUE(widget().isVisible());

    // Later ways back only bring the window up.
    overlay->showTools();
    expand();
    QTest::qWait(300);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(stripShown());
    EXPECT_TRUE(widget().isVisible());
    EXPECT_TRUE(settings().isShowOverlayWhenHiddenEnabled());

    // The question stays asked in the next run.
    makeOverlay();
    overlay->showTools();
    expand();
    QTest::qWait(300);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(StripModeTest, NoTurnsTheSettingOffAndTellsTheHotkeyOfOverlayMode)
{
    build();
    // Starts on, the reverse of the previous test, so that the rejection has something to change.
    settings().setShowOverlayWhenHiddenEnabled(true);
    QKeySequence const keys(QStringLiteral("Ctrl+Shift+O"));
    ASSERT_EQ(shortcuts->setSequenceForShortcut(ui::shortcuts::AppShortcut::show_hide_video_overlay, keys),
              ui::shortcuts::NoError);
    showAndSettle();
    emit header()->collapseButtonClicked();
    ASSERT_TRUE(stripShown());
    // The first choice rejects the question, the second accepts the message about the hotkey that
    // follows it.
    answer({false, true});
    expand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return StoredStrip().getValue(questionField).toBool(); }, 10000));
    EXPECT_FALSE(settings().isShowOverlayWhenHiddenEnabled());
    // Stops the test here if the second message is absent, since messages[1] below would be out of
    // range.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("You can manually activate Overlay Mode with ") +
                               ui::shortcuts::keySequenceToString(keys));
}

} // namespace strip_mode_test
