// The enable switch's presenter on a real engine root without matting weights: it follows the selected layer, shows
// what the engine reports (a later turn of the loop), keeps the last layer's state while none is selected, and
// switches on through the activator's candidates; the switch itself asks and waits to be told.

#include "ui/tools/virtual_background/replace_background_enabled_presenter.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/scene_watchers/two_scenes_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/tools/virtual_background/enabled_view_checkbox.h"
#include "ui/tools/virtual_background/error_router.h"
#include "ui/tools/virtual_background/i_enabled_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace enabled_presenter_test {

using core::facade::BackgroundMode;
using ui::tools::virtual_background::EnabledViewCheckbox;
using ui::tools::virtual_background::ReplaceBackgroundEnabledPresenter;

// What the presenter told the view, last first.
struct RecordingView : ui::tools::virtual_background::IEnabledView
{
    void changeEnabled(bool enabled) override { enabledCalls.push_back(enabled); }
    void changeLoadingVisible(bool visible) override { loadingCalls.push_back(visible); }

    std::vector<bool> enabledCalls;
    std::vector<bool> loadingCalls;
};

class CountingRouter : public ui::tools::virtual_background::ErrorRouter
{
public:
    int shown = 0;

protected:
    void show(QString const&, QString const&) override { ++shown; }
};

bool waitFor(std::function<bool()> const& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class EnabledPresenter : public test_support::TwoScenes
{
protected:
    void SetUp() override
    {
        matting_engine_fixture::installWeights(QString());
        TwoScenes::SetUp();
        // The layers keep their settings from the test before: each starts off, blurring without blur.
        for (int index = 0; index < 2; ++index) {
            auto& background = backgroundOf(index);
            background.disable();
            ASSERT_EQ(background.setMode(core::video::virtual_background::Blur), 0);
            ASSERT_EQ(background.setUseChromakey(false), 0);
            ASSERT_EQ(background.setBackgroundImageBlurred(false), 0);
        }
        clearSelection();
        settle();
    }

    core::video::virtual_background::VirtualBackground& backgroundOf(int index)
    {
        return *b->layers().at(index)->virtualBackground();
    }
    // On by chroma key, which needs no engine.
    void switchOnByChromaKey(int index)
    {
        auto& background = backgroundOf(index);
        ASSERT_EQ(background.setMode(core::video::virtual_background::Replace), 0);
        ASSERT_EQ(background.setUseChromakey(true), 0);
        ASSERT_EQ(background.enable(), 0);
    }
    int idOf(int index) { return root.facades.layers().order(b->id()).value(index, 0); }

    RecordingView view;
    CountingRouter router;
};

TEST_F(EnabledPresenter, FollowsTheSelectedLayer)
{
    switchOnByChromaKey(0);
    ReplaceBackgroundEnabledPresenter presenter(&router, &root.facades, &view);
    controller->selectLayer(b->layers().at(0));
    ASSERT_TRUE(waitFor([&] { return presenter.layer() == idOf(0); }));
    ASSERT_FALSE(view.enabledCalls.empty());
    EXPECT_TRUE(view.enabledCalls.back());
    EXPECT_FALSE(view.loadingCalls.back());
    EXPECT_TRUE(presenter.isEnabled());
    EXPECT_TRUE(presenter.isAcceptableMode());

    // No layer: the view keeps what it showed, and the old layer's changes no longer reach it.
    clearSelection();
    settle();
    ASSERT_TRUE(waitFor([&] { return presenter.layer() == 0; }));
    std::size_t const told = view.enabledCalls.size();
    backgroundOf(0).disable();
    settle();
    EXPECT_EQ(view.enabledCalls.size(), told);
    EXPECT_FALSE(presenter.isEnabled());
    EXPECT_FALSE(presenter.isAcceptableMode());

    // Another layer: shown at once.
    controller->selectLayer(b->layers().at(1));
    ASSERT_TRUE(waitFor([&] { return presenter.layer() == idOf(1); }));
    EXPECT_FALSE(view.enabledCalls.back());
    // Its engine changes reach the view on a later turn of the loop.
    switchOnByChromaKey(1);
    EXPECT_FALSE(view.enabledCalls.back());
    ASSERT_TRUE(waitFor([&] { return view.enabledCalls.back(); }));
}

// Switching on a layer in the replace mode by matting, without weights: the engine refuses the matting and the blur
// by matting, the user is told once, and the chroma key takes over; switching on what is on, or off what is off, does
// nothing; without a layer nothing happens.
TEST_F(EnabledPresenter, SwitchingOnFallsBackToTheChromaKey)
{
    auto& background = backgroundOf(1);
    ASSERT_EQ(background.setMode(core::video::virtual_background::Replace), 0);
    ASSERT_EQ(background.setUseChromakey(false), 0);
    ASSERT_EQ(background.setBackgroundImageBlurred(true), 0);
    ReplaceBackgroundEnabledPresenter presenter(&router, &root.facades, &view);
    presenter.setEnabled(true);
    EXPECT_FALSE(background.isEnabled());

    controller->selectLayer(b->layers().at(1));
    ASSERT_TRUE(waitFor([&] { return presenter.layer() == idOf(1); }));
    presenter.setEnabled(false);
    EXPECT_EQ(router.shown, 0);
    presenter.setEnabled(true);
    EXPECT_EQ(router.shown, 1);
    EXPECT_TRUE(background.isEnabled());
    EXPECT_TRUE(background.isUseChromakey());
    EXPECT_EQ(background.mode(), core::video::virtual_background::Replace);
    ASSERT_TRUE(waitFor([&] { return !view.enabledCalls.empty() && view.enabledCalls.back(); }));

    presenter.setEnabled(true);
    EXPECT_EQ(router.shown, 1);
    presenter.setEnabled(false);
    EXPECT_FALSE(background.isEnabled());
    ASSERT_TRUE(waitFor([&] { return !view.enabledCalls.back(); }));
}

// A layer in the blur mode without blur needs no engine: its own settings are taken first, and nothing is told.
TEST_F(EnabledPresenter, TheLayersOwnSettingsComeFirst)
{
    auto& background = backgroundOf(0);
    ASSERT_EQ(background.setMode(core::video::virtual_background::Blur), 0);
    ASSERT_EQ(background.setBackgroundImageBlurred(false), 0);
    ReplaceBackgroundEnabledPresenter presenter(&router, &root.facades, &view);
    controller->selectLayer(b->layers().at(0));
    ASSERT_TRUE(waitFor([&] { return presenter.layer() == idOf(0); }));
    presenter.setEnabled(true);
    EXPECT_TRUE(background.isEnabled());
    EXPECT_EQ(background.mode(), core::video::virtual_background::Blur);
    EXPECT_FALSE(background.isUseChromakey());
    EXPECT_EQ(router.shown, 0);
}

// With weights in place the matting is taken: while its engine is being made the presenter says it is loading, and
// the ring goes once the engine is there, the layer staying on.
TEST_F(EnabledPresenter, TheRingShowsWhileTheEngineIsMade)
{
    matting_engine_fixture::installWeights(QStringLiteral("zero-plus"));
    auto& background = backgroundOf(0);
    ASSERT_EQ(background.setMode(core::video::virtual_background::Replace), 0);
    ReplaceBackgroundEnabledPresenter presenter(&router, &root.facades, &view);
    controller->selectLayer(b->layers().at(0));
    ASSERT_TRUE(waitFor([&] { return presenter.layer() == idOf(0); }));
    EXPECT_FALSE(presenter.isLoading());
    presenter.setEnabled(true);
    EXPECT_TRUE(background.isEnabled());
    EXPECT_FALSE(background.isUseChromakey());
    // The engine is made on a pool thread and its end reaches the initializer queued: it is being made now.
    EXPECT_TRUE(presenter.isLoading());
    ASSERT_TRUE(waitFor([&] { return !presenter.isLoading(); }));
    ASSERT_TRUE(waitFor([&] { return !view.loadingCalls.empty() && !view.loadingCalls.back(); }));
    settle();
    EXPECT_TRUE(background.isEnabled());
    EXPECT_TRUE(view.enabledCalls.back());
    EXPECT_EQ(router.shown, 0);
}

TEST(EnabledPresenterWithoutFacades, DoesNothing)
{
    RecordingView view;
    ReplaceBackgroundEnabledPresenter presenter(nullptr, nullptr, &view);
    presenter.setEnabled(true);
    EXPECT_TRUE(view.enabledCalls.empty());
    EXPECT_FALSE(presenter.isLoading());
}

ui::controls::CheckBox* boxOf(EnabledViewCheckbox& view)
{
    return view.findChild<ui::controls::CheckBox*>();
}

// A click asks for the other state and leaves the switch as it was until the owner tells it; the ring shows until
// it is first hidden.
TEST(EnabledSwitch, AClickAsksAndWaitsToBeTold)
{
    EnabledViewCheckbox view;
    view.resize(120, 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.isLoadingVisible());
    view.changeLoadingVisible(false);
    EXPECT_FALSE(view.isLoadingVisible());

    QSignalSpy requests(&view, &EnabledViewCheckbox::requestChangeEnabled);
    ui::controls::CheckBox* const box = boxOf(view);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return requests.count() == 1; }));
    EXPECT_TRUE(requests.last().at(0).toBool());
    EXPECT_FALSE(view.isChecked());

    view.changeEnabled(true);
    EXPECT_TRUE(view.isChecked());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return requests.count() == 2; }));
    EXPECT_FALSE(requests.last().at(0).toBool());
    EXPECT_TRUE(view.isChecked());
}

// The switch wired to its presenter as the panel header does: a click switches the layer on, and the switch shows
// it once the engine's change came back.
TEST_F(EnabledPresenter, TheSwitchDrivesTheLayer)
{
    EnabledViewCheckbox view;
    view.resize(120, 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto& background = backgroundOf(0);
    ASSERT_EQ(background.setMode(core::video::virtual_background::Replace), 0);
    ASSERT_EQ(background.setUseChromakey(true), 0);
    ReplaceBackgroundEnabledPresenter presenter(&router, &root.facades, &view);
    QObject::connect(&view, &EnabledViewCheckbox::requestChangeEnabled, &presenter,
                     [&](bool enabled) { presenter.setEnabled(enabled); });
    controller->selectLayer(b->layers().at(0));
    ASSERT_TRUE(waitFor([&] { return presenter.layer() == idOf(0); }));
    EXPECT_FALSE(view.isLoadingVisible());

    ui::controls::CheckBox* const box = boxOf(view);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return background.isEnabled(); }));
    ASSERT_TRUE(waitFor([&] { return view.isChecked(); }));
    EXPECT_EQ(router.shown, 0);
}

} // namespace enabled_presenter_test
