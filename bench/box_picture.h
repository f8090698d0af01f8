#pragma once

// What the box benches share: a 1920 x 1080 picture with detail everywhere, shown as a layer's source, and the
// millisecond reading of a running clock (bench/elapsed.h).

#include "bench/elapsed.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/player_source.h"

#include <QImage>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <chrono>

namespace bench {

// Makes the picture the layer's source and waits until it is ready; the player's clocks are ticked by hand.
inline bool showPicture(core::video::layer::ILayer& layer, QString const& path)
{
    core::video::player::Player& player = *layer.player();
    return test_support::showSource(
        player, QSharedPointer<core::video::source::info::ImageInfo>::create(path),
        [&] {
            auto const source = player.currentSource();
            return source && source->type() == core::video::source::info::Type::Image &&
                   source->state() == core::video::source::Source::Ready;
        },
        4000, std::chrono::milliseconds(5));
}

// A picture of that size with detail everywhere, written into the application's data folder (the benches' own
// temporary home); empty when it could not be written.
inline QString writePicture(QSize const& size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* const row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (y * 3 + x / 4) & 0xFF);
    }
    QString const path = core::misc::appData() + QStringLiteral("/studio.png");
    return picture.save(path) ? path : QString();
}

} // namespace bench
