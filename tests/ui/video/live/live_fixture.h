#pragma once

// Both live previews on a real engine root that renders (as while the main window is shown), with a real interface
// application object for the theme and the icons. The live scene shows one solid colour, so that both previews
// have the same picture to show. At 72 DPI a design point is a pixel.

#include "core/core/core.h"
#include "libcore/media/image_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/player_source.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/settings/settings.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace live_fixture {

class LivePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        root = std::make_unique<test_support::Root>();
        application->setCore(root->root.get());
        root->root->onMainWindowShown();
        settle();
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::settings::deinitializeUISettings();
        application->setCore(nullptr);
        root.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    core::Core* core() const { return root->root.get(); }
    core::video::ICore* video() const { return root->video(); }
    core::video::box::ICollection* collection() const { return video()->boxCollection(); }

    // The live scene as one layer of a solid colour, once the engine has composed it.
    void showColourLive(QColor const& colour)
    {
        core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(live, nullptr);
        auto layers = live->layers();
        for (int i = 1; i < layers.size(); ++i)
            live->removeLayer(layers[i]);
        auto const layer = layers.empty() ? live->createLayer() : layers.front();
        ASSERT_TRUE(layer);
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        core::video::player::Player& player = *layer->player();
        ASSERT_TRUE(test_support::showSource(
            player, QSharedPointer<core::video::source::info::BlankInfo>::create(colour),
            [&] {
                auto const source = player.currentSource();
                return source && source->type() == core::video::source::info::Type::Blank;
            },
            20));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return liveCentre() == colour.rgb(); }))
            << "the engine does not compose the colour";
    }

    QRgb liveCentre() const
    {
        auto const frame = video()->currentLiveFrame();
        if (!frame || frame->image().isNull())
            return 0;
        QImage const& image = frame->image();
        return image.pixel(image.width() / 2, image.height() / 2) | 0xff000000u;
    }

    static void settle(int ms = 0)
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (ms > 0)
            QTest::qWait(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<test_support::Root> root;
};

inline int channelDistance(QColor const& a, QColor const& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace live_fixture
