#pragma once

// A player on a clock the test moves: its switch delay, its creation queue and the sources it gets all read that
// clock, and the test gives the ticks by hand. Items are blank clips (real timed sources) of a chosen length,
// clips that also play a constant sound level, and movies whose position the test reads back.

#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"

#include "tests/libcore/video/source/source_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSharedPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace player_test {

namespace source = core::video::source;
namespace info = core::video::source::info;
using core::video::player::IPlayer;
using core::video::player::Player;

// A blank clip that also plays a constant level; what the pool's sound reads.
class ToneClip : public source::Blank
{
public:
    ToneClip(core::video::ICore* core, QSharedPointer<info::BlankInfo> info, int id, float level)
        : Blank(core, std::move(info), id), m_level(level)
    {}

    void readAudio(float* buffer, unsigned int frames) override { std::fill(buffer, buffer + 2 * frames, m_level); }
    bool hasAudio() const override { return true; }

private:
    float const m_level;
};

// A movie that is ready at once and keeps the position it is given as given.
class MovieClip : public source::Source
{
public:
    MovieClip(QSharedPointer<info::Info> info, int id) : Source(nullptr, std::move(info), id) {}

    int state() const override { return m_state; }
    void play() override { m_paused = false; }
    void pause() override { m_paused = true; }
    bool isPaused() const override { return m_paused; }
    void draw(core::video::IPainter*, QRectF const&, QSizeF*, QRect*) override {}
    unsigned int duration() const override { return 60000; }
    void setPosition(float position) override
    {
        m_position = position;
        positionsGiven.push_back(position);
    }
    float position() const override { return m_position; }

    std::atomic<int> m_state{Ready};
    std::vector<float> positionsGiven;

private:
    bool m_paused = true;
    float m_position = 0.0f;
};

// The level a ToneClip plays: a blank descriptor whose colour's red channel is that level in percent.
inline QSharedPointer<info::BlankInfo> clip(std::chrono::seconds length, int tonePercent = 0)
{
    auto descriptor = QSharedPointer<info::BlankInfo>::create(QColor(tonePercent, 0, 0));
    descriptor->setDuration(length);
    return descriptor;
}

inline QSharedPointer<info::MovieInfo> movie(char const* file = "/films/a.mov")
{
    return QSharedPointer<info::MovieInfo>::create(QString::fromLatin1(file));
}

class PlayerRig
{
public:
    explicit PlayerRig(core::video::ICore* core = nullptr) : player(core)
    {
        player.setClock([this] { return now; });
        player.factoryQueue().setClock([this] { return now; });
        player.factoryQueue().setFactory([this](core::video::ICore* core, QSharedPointer<info::Info> descriptor,
                                                int id) -> QSharedPointer<source::Source> {
            made.push_back(id);
            if (auto blank = descriptor.dynamicCast<info::BlankInfo>(); blank && blank->color().red() > 0) {
                auto tone = QSharedPointer<ToneClip>::create(core, blank, id, float(blank->color().red()) / 100.0f);
                tone->setClock([this] { return now; });
                return tone;
            }
            if (descriptor && descriptor->type() == info::Type::Movie) {
                auto film = QSharedPointer<MovieClip>::create(descriptor, id);
                movies.push_back(film);
                return film;
            }
            QSharedPointer<source::Source> made = source::create(core, descriptor, id);
            if (auto timed = made.dynamicCast<source::DurationSource>())
                timed->setClock([this] { return now; });
            return made;
        });
        // A change of source finishes at once, so that the pool's sound is the new source's alone.
        player.transition().setDuration(std::chrono::milliseconds(0));
    }

    // Moves the clock in steps of the queue's interval, giving the switch's and the queue's ticks at each step and
    // the video core's 100 ms tick at every second one.
    void advance(std::int64_t milliseconds)
    {
        for (std::int64_t t = 0; t < milliseconds; t += source::FactoryQueue::kPollIntervalMs) {
            now += source::FactoryQueue::kPollIntervalMs;
            player.onSwitchTimerTick();
            player.factoryQueue().onTimerTick();
            if (waitWhileCreating)
                waitForCreation();
            if (now % 100 == 0)
                player.onTimerTick(100);
        }
    }

    // Item identifiers in playlist order, after pushing the descriptors.
    std::vector<int> fill(std::vector<QSharedPointer<info::Info>> const& descriptors)
    {
        for (auto const& d : descriptors)
            player.playlist()->pushSource(d);
        return player.playlist()->orderedIdentifiers();
    }

    std::vector<int> threeClips(std::chrono::seconds length = std::chrono::seconds(1))
    {
        return fill({clip(length), clip(length), clip(length)});
    }

    // Sources that load in real time (picture files) are waited for with the clock held, so that loading takes no
    // play time.
    bool waitWhileCreating = false;

    void waitForCreation()
    {
        QDeadlineTimer const deadline(10000);
        while (player.isCreatingSomething() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
            player.factoryQueue().onTimerTick();
        }
    }

    std::int64_t now = 100'000;
    Player player;
    // The item identifiers the factory was asked for, in order.
    std::vector<int> made;
    std::vector<QSharedPointer<MovieClip>> movies;
};

} // namespace player_test
