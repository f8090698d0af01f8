#pragma once

// The call windows on a real engine signed in to the stand-ins (tests/ui/im/messaging_fixture.h): a manager over
// the root's calls facade, B's call placed (it stays connecting, since B never answers), and B's window shown as
// the chat's preview asks for it.

#include "core/core/core.h"
#include "core/facade/calls.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "core/facade/sources.h"
#include "libcore/im/core.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/settings/types/render_type.h"
#include "tests/libcore/media/video_call/stepped_time.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/im/stored_render_type.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/im/renderer/sample_renderer.h"
#include "ui/im/video_call/control_panel.h"
#include "ui/im/video_call/fullscreen_manager.h"
#include "ui/im/video_call/fullscreen_video_call.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace im_test {

// For a test with the back-end as its parameter: stores that back-end before the engine root of the fixture starts
// (a base made before the fixture).
struct StoredBackEnd
{
    StoredBackEnd() { storeRenderType(::testing::WithParamInterface<core::video::RenderType>::GetParam()); }
};

class FullscreenFixture : public test_support::ThemedWidgets, protected MessagingFixture
{
protected:
    using Window = ui::im::video_call::FullscreenVideoCall;
    using Item = ui::controls7::SampleRendererItem;

    void TearDown() override
    {
        manager.reset();
        settle();
        // The call manager on the test's clock ends before that clock does.
        if (callTime)
            core::media::video_call::Factory::deinitialize();
        ThemedWidgets::TearDown();
    }

    static double ratio() { return QApplication::primaryScreen()->logicalDotsPerInchY() / 72.0; }
    // A length of points in pixels, as the window's sizes are scaled.
    static int px(int points) { return static_cast<int>(points * ratio()); }

    core::facade::Calls& calls() { return facades().calls(); }

    // The call manager made again on the test's waits and clock, which move only by callTime->advance().
    void useSteppedCallTime()
    {
        callTime = std::make_unique<call_test::SteppedTime>();
        core::Core& root = engine();
        core::media::video_call::Factory::initialize(root.videoCore(), root.audioCore(), root.webClient(),
                                                     root.imCore(), root.imCore(), callTime->timing());
    }

    // The program shows one colour: a colour layer in the live scene, so that the own picture can be told apart.
    void showProgramColor(QColor const& color)
    {
        int const layer = facades().layers().addLayer(facades().scenes().liveID());
        ASSERT_GT(layer, 0);
        core::facade::SourceChoice choice;
        choice.kind = core::video::source::info::Type::Blank;
        choice.color = color;
        ASSERT_TRUE(facades().layers().placeSources(layer, {choice}));
        ASSERT_TRUE(facades().layers().setGeometry(layer, QRectF(0, 0, 1, 1)));
    }

    // Signs in, places B's call and opens B's window through the manager; the window is shown and exposed.
    void openWindow(bool steppedCallTime = false)
    {
        ASSERT_TRUE(signIn());
        if (steppedCallTime)
            useSteppedCallTime();
        ASSERT_TRUE(placeCallToB());
        manager = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
        manager->showInFullscreenWindow(kB, contactB());
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        settle();
    }

    Window* window() const { return manager ? manager->window(kB) : nullptr; }
    ui::controls7::ISampleRenderer* renderer() const { return window()->renderer(); }
    ui::im::video_call::ControlPanel* bar() const { return window()->controlPanel(); }
    QSize area() const { return renderer()->widget()->size(); }

    // What the renderer draws at its current size.
    QList<Item> items() const { return renderer()->preparer(area()); }

    // Waits until the program's own picture is there, drawn over the peer's.
    bool ownPictureShown()
    {
        return test_support::eventuallyRunningEvents([&] { return items().size() == 2; });
    }

    // Waits until the own picture is a CPU picture of that colour in its middle.
    bool ownPictureShows(QColor const& color)
    {
        return test_support::eventuallyRunningEvents([&] {
            auto const image = std::dynamic_pointer_cast<core::media::ImageSample>(items().value(1).sample);
            return image && image->image().pixelColor(image->image().rect().center()) == color;
        });
    }

    // Resizes the window's picture area and lets the layout follow.
    void resizeArea(QSize const& size)
    {
        window()->resize(size);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return area() == size; }))
            << area().width() << "x" << area().height();
    }

    void keep(QString const& state, char const* theme, QString const& scale)
    {
        settle();
        renderer()->updateView();
        QApplication::processEvents();
        test_support::keepWidgetPicture(
            *window(), QStringLiteral("fullscreen_call_%1_%2_%3").arg(state, QLatin1String(theme), scale));
    }

    void keepInBothThemes(QString const& state, QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            keep(state, theme.name, scale);
        }
    }

    std::unique_ptr<call_test::SteppedTime> callTime;
    std::unique_ptr<ui::im::video_call::FullscreenManager> manager;
};

} // namespace im_test
