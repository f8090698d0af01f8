#pragma once

// A scene of the engine showing one plain colour: its first layer (made when it has none) plays a blank source of
// that colour, shown at once. Header only; a test that includes it links the box, layer and player libraries.

#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/player_source.h"

#include <QColor>
#include <QSharedPointer>

namespace test_support {

// False when the scene has no layer and cannot make one, or the colour did not come within 20 ticks.
inline bool showColourOn(core::video::box::IBox& box, QColor const& color)
{
    auto layers = box.layers();
    auto const layer = layers.empty() ? box.createLayer() : layers.front();
    if (!layer)
        return false;
    core::video::player::Player& player = *layer->player();
    return showSource(
        player, QSharedPointer<core::video::source::info::BlankInfo>::create(color),
        [&] {
            auto const source = player.currentSource();
            return source && source->type() == core::video::source::info::Type::Blank;
        },
        20);
}

} // namespace test_support
