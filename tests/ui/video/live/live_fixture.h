#pragma once

// Both live previews on a real engine root that renders (as while the main window is shown), with a real interface
// application object for the theme and the icons. The live scene shows one solid colour, so that both previews
// have the same picture to show. At 72 DPI a design point is a pixel.

#include "libcore/media/image_sample.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/eventually.h"
#include "tests/support/player_source.h"
#include "tests/ui/interface_engine.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace live_fixture {

class LivePreviewTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override { startInterface(Rendering::AsWhileShown); }

    void TearDown() override { stopInterface(); }

    // The live scene's first layer, the others removed (one made where it has none); null without a live scene.
    core::video::box::IBox::LayerPtr onlyLiveLayer()
    {
        core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
        if (!live)
            return {};
        auto layers = live->layers();
        for (int i = 1; i < layers.size(); ++i)
            live->removeLayer(layers[i]);
        return layers.empty() ? live->createLayer() : layers.front();
    }

    // The live scene as one layer of a solid colour, once the engine has composed it.
    void showColourLive(QColor const& colour)
    {
        auto const layer = onlyLiveLayer();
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
};

inline int channelDistance(QColor const& a, QColor const& b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace live_fixture
