#pragma once

// A layer that counts as having sound without any file being opened: its playlist holds two movies, and a player
// with more than one item counts as having sound by what its items may carry.

#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/movie_info.h"

#include <QSharedPointer>

namespace test_support {

inline QSharedPointer<core::video::layer::ILayer> addSoundLayer(core::video::box::IBox* box)
{
    QSharedPointer<core::video::layer::ILayer> const layer = box->createLayer();
    auto const movie = [](char const* name) {
        return QSharedPointer<core::video::source::info::MovieInfo>::create(
            QStringLiteral("/nonexistent/%1.mp4").arg(QLatin1String(name)));
    };
    layer->player()->playlist()->pushSource(movie("one"));
    layer->player()->playlist()->pushSource(movie("two"));
    return layer;
}

} // namespace test_support
