#pragma once

// Showing one source in a player for tests and benches: the player's clocks are put in the caller's hand and
// ticked until the source is there, without the layer's fade from the source before.

#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/transition/transition.h"

#include <QCoreApplication>
#include <QSharedPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace test_support {

// Makes the source the player's only and current one and ticks its clocks 600 ms at a time, events handled and
// `pause` slept after each tick, until shown() holds or `ticks` ticks have gone by. Whether shown() held. The clocks
// then stand still.
inline bool showSource(core::video::player::Player& player, QSharedPointer<core::video::source::info::Info> const& info,
                       std::function<bool()> const& shown, int ticks,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(0))
{
    auto now = std::make_shared<std::int64_t>(0);
    player.transition().setDuration(std::chrono::milliseconds(0));
    player.setClock([now] { return *now; });
    player.factoryQueue().setClock([now] { return *now; });
    player.playlist()->clear();
    player.playlist()->pushSource(info);
    player.activateItem(player.playlist()->orderedIdentifiers().back());
    for (int tick = 0; tick < ticks && !shown(); ++tick) {
        *now += 600;
        player.onSwitchTimerTick();
        player.factoryQueue().onTimerTick();
        QCoreApplication::processEvents();
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
    return shown();
}

} // namespace test_support
