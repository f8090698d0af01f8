#pragma once

// What the layer tests build a layer with: an engine with a chosen output size, and sources of a chosen pixel
// size, crop and state, handed to the layer's player through its own creation path.

#include "libcore/video/layer/layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/neutral_core.h"

#include <QCoreApplication>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace layer_test {

class TestCore : public test_support::NeutralCore
{
public:
    core::video::RenderType renderType() const override { return core::video::RenderType::Software; }
    core::video::render::IContext* uiContext() const override { return nullptr; }
    QSize frameSize() const override { return m_frameSize; }

    QSize m_frameSize{1920, 1080};
};

// A source that reports the pixel size, crop and state the test gives it.
class SizedSource : public core::video::source::Source
{
public:
    SizedSource(QSharedPointer<core::video::source::info::Info> info, int id, QSize size, QRectF crop,
                std::shared_ptr<std::atomic<int>> state)
        : Source(nullptr, std::move(info), id), m_size(size), m_crop(crop), m_state(std::move(state))
    {}

    int state() const override { return m_state->load(); }
    void play() override {}
    void pause() override {}
    bool isPaused() const override { return false; }
    void draw(core::video::IPainter*, QRectF const&, QSizeF*, QRect*) override {}
    unsigned int duration() const override { return 0; }
    void setPosition(float) override {}
    float position() const override { return 0.0f; }
    QSize frameSize() const override { return m_size; }
    QRectF croppedRect() const override { return m_crop; }

private:
    QSize m_size;
    QRectF m_crop;
    std::shared_ptr<std::atomic<int>> m_state;
};

// Makes a camera item of the layer's playlist current, its source built as a SizedSource; returns the handle
// through which the test changes the source's state later.
inline std::shared_ptr<std::atomic<int>> giveSource(core::video::layer::Layer& layer, QSize size,
                                                    QRectF crop = QRectF(0, 0, 1, 1),
                                                    int state = core::video::source::Source::Ready)
{
    auto handle = std::make_shared<std::atomic<int>>(state);
    auto now = std::make_shared<std::int64_t>(0);
    core::video::player::Player& player = *layer.player();
    player.setClock([now] { return *now; });
    player.factoryQueue().setClock([now] { return *now; });
    player.factoryQueue().setFactory([=](core::video::ICore*, QSharedPointer<core::video::source::info::Info> info,
                                         int id) -> QSharedPointer<core::video::source::Source> {
        return QSharedPointer<SizedSource>::create(std::move(info), id, size, crop, handle);
    });
    player.playlist()->pushSource(QSharedPointer<core::video::source::info::CameraInfo>::create("Test camera"));
    player.activateItem(player.playlist()->orderedIdentifiers().back());
    for (int tick = 0; tick < 20 && !player.currentSource().dynamicCast<SizedSource>(); ++tick) {
        *now += 600;
        player.onSwitchTimerTick();
        // A source still loading is handed over only once it leaves that state; the test wants it at once.
        int const wanted = handle->exchange(core::video::source::Source::Ready);
        player.factoryQueue().onTimerTick();
        handle->store(wanted);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(player.currentSource().dynamicCast<SizedSource>()) << "the player made no source";
    return handle;
}

} // namespace layer_test
