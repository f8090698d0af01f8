#pragma once

// What the box tests build boxes with: an engine of a chosen output size, and layers that show a blank colour
// through their player's own source factory.

#include "libcore/video/box/box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/neutral_core.h"
#include "tests/support/player_source.h"

#include <QCoreApplication>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace box_test {

class TestCore : public test_support::NeutralCore
{
public:
    explicit TestCore(QSize frameSize = QSize(1280, 720)) : m_frameSize(frameSize) {}
    core::video::RenderType renderType() const override { return m_renderType; }
    core::video::render::IContext* uiContext() const override { return m_uiContext; }
    QSize frameSize() const override { return m_frameSize; }

    QSize m_frameSize;
    core::video::RenderType m_renderType = core::video::RenderType::Software;
    core::video::render::IContext* m_uiContext = nullptr;
};

// Makes a blank source of that colour the layer's current source, ticking the player's clocks by hand.
inline void showColor(core::video::layer::ILayer& layer, QColor const& color)
{
    core::video::player::Player& player = *layer.player();
    auto const shown = [&] {
        auto const source = player.currentSource();
        return source && source->type() == core::video::source::info::Type::Blank;
    };
    ASSERT_TRUE(test_support::showSource(player, QSharedPointer<core::video::source::info::BlankInfo>::create(color),
                                         shown, 20))
        << "the player made no blank source";
}

} // namespace box_test
