#pragma once

// What the drawing tests draw a layer with: a real picture file played by the layer's own player through its
// real image source, and the colour checks of drawn pixels.

#include "libcore/video/layer/layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/image_source.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/transition/type.h"

#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace layer_draw_support {

// Makes the picture file the player's current item and waits until its image source is ready.
inline void showPictureFile(core::video::player::Player& player, QString const& path)
{
    auto now = std::make_shared<std::int64_t>(0);
    player.setClock([now] { return *now; });
    player.factoryQueue().setClock([now] { return *now; });
    // The picture replaces what was shown at once, without a transition blending the two.
    player.transition().setType(core::video::transition::Type::Cut);
    player.transition().setDuration(std::chrono::milliseconds(0));
    player.playlist()->pushSource(QSharedPointer<core::video::source::info::ImageInfo>::create(path));
    player.activateItem(player.playlist()->orderedIdentifiers().back());
    // The switch is driven by the test's clock; the file then decodes on the thread pool in real time, with the
    // clock held so that the factory does not give the loading source up.
    auto ready = [&] {
        auto const image = player.currentSource().dynamicCast<core::video::source::Image>();
        return image && image->state() == core::video::source::Source::Ready;
    };
    QElapsedTimer waited;
    waited.start();
    *now += 600;
    player.onSwitchTimerTick();
    while (!ready() && waited.elapsed() < 10000) {
        player.factoryQueue().onTimerTick();
        player.onSwitchTimerTick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(ready()) << "the picture " << path.toStdString() << " never became the layer's ready source";
}

// Saves the picture as a PNG file, makes it the layer's current item and waits until its image source is ready.
inline void showPicture(core::video::layer::Layer& layer, QImage const& picture, test_support::TempFolder& folder)
{
    static int counter = 0;
    QString const path =
        QString::fromStdString((folder.path() / ("picture" + std::to_string(++counter) + ".png")).string());
    ASSERT_TRUE(picture.save(path));
    showPictureFile(*layer.player(), path);
}

// Channel by channel, alpha included.
inline testing::AssertionResult pixelNear(QImage const& image, int x, int y, QRgb expected, int tolerance)
{
    QRgb const actual = image.pixel(x, y);
    int const worst =
        std::max({std::abs(qRed(actual) - qRed(expected)), std::abs(qGreen(actual) - qGreen(expected)),
                  std::abs(qBlue(actual) - qBlue(expected)), std::abs(qAlpha(actual) - qAlpha(expected))});
    if (worst <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << qRed(actual) << ", "
                                       << qGreen(actual) << ", " << qBlue(actual) << ", " << qAlpha(actual)
                                       << "), expected (" << qRed(expected) << ", " << qGreen(expected) << ", "
                                       << qBlue(expected) << ", " << qAlpha(expected) << ")";
}

// Left half red, right half blue.
inline QImage halvesPicture(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, x < size.width() / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    return picture;
}

inline QImage solidPicture(QSize size, QRgb colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

} // namespace layer_draw_support
