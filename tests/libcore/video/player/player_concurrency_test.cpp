#include "tests/libcore/video/player/player_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using namespace player_test;

// The mixer reads the layer's sound on its own thread while the user moves the volume and mutes: every buffer is
// the tone either silenced or scaled by one of the volumes set, never anything else.
TEST(PlayerThreads, ReadAudioBesideVolumeAndMute)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.fill({clip(std::chrono::seconds(60), 40)});
    Player& player = rig.player;
    player.activateItem(ids[0]);
    rig.advance(600);
    ASSERT_EQ(player.currentSource()->id(), ids[0]);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // Before the mixer starts, so that every buffer it reads has one of the volumes of the loop below.
    player.setVolume(0.25f);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    // The first wrong buffer's first value and whether its samples differed, for the report.
    std::atomic<float> wrongValue{0.0f};
    std::atomic<bool> wrongUneven{false};
    std::thread mixer([&] {
        std::vector<float> buffer(2 * 128);
        while (!done.load()) {
            player.readAudio(buffer.data(), 128);
            float const first = buffer.front();
            bool const allowed = first == 0.0f || first == 0.4f * 0.25f || first == 0.4f * 0.75f;
            bool const even = std::all_of(buffer.begin(), buffer.end(), [&](float s) { return s == first; });
            if ((!allowed || !even) && wrong++ == 0) {
                wrongValue = first;
                wrongUneven = !even;
            }
            ++reads;
        }
    });

    // The changes cost no store write (the player has no store object), so a turn is short: the loop goes on until
    // the level has been seen during the reads too, bounded by time, since on a busy machine the mixer may start
    // reading only after many turns, or read all of its first buffers between two of them.
    float energySeen = 0.0f;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < 4000 || reads.load() < 100 || energySeen == 0.0f; ++i) {
        player.setVolume(i % 2 ? 0.25f : 0.75f);
        player.setMute(i % 3 == 0);
        energySeen = std::max(energySeen, player.energy());
        if (std::chrono::steady_clock::now() > deadline)
            break;
    }
    done = true;
    mixer.join();
    EXPECT_GE(reads.load(), 100);
    EXPECT_EQ(wrong.load(), 0) << "of " << reads.load() << " buffers; the first began with " << wrongValue.load()
                               << (wrongUneven.load() ? ", its samples differing" : "");
    EXPECT_GT(energySeen, 0.0f);
}

} // namespace
