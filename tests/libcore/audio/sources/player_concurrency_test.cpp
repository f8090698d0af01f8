/*
 * Stresses the player from two threads: one reads audio blocks without pause while the test's own
 * thread fires random user commands at it for four seconds. The threads share the player and a few
 * atomic counters, which the test checks at the end. The reading thread must be gone before the
 * player is, and declaring it after the player sees to that.
 */
#include "libcore/audio/sources/player.h"

#include "libcore/audio/player/playlist.h"
#include "tests/libcore/audio/sources/audio_files.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace player_concurrency_test {

using core::audio::effects::EqualizerType;
using core::audio::player::IPlayer;
using core::audio::player::Player;

// The mix thread: reads blocks as the audio output does until stopped, and counts what is not sound. Joined by its
// destructor, also when the test fails half-way.
class MixThread
{
public:
    // Starts reading at once and keeps a reference to the player, which must therefore outlive
    // this object.
    explicit MixThread(Player& player)
        : m_thread([this, &player] {
              std::vector<float> block(audio_files::kBlock * 2);
              while (!m_stop.load()) {
                  player.readAudio(block.data(), audio_files::kBlock);
                  bool sounding = false;
                  // 0.5 times 8 is 4, so the limit of 16 leaves a factor of four above the loudest
                  // expected value. NaN needs the separate isfinite() check, because comparing it
                  // with 16 is false. Bad values are counted one by one, not per block.
                  for (float const v : block) {
                      // The loudest preset lifts by 18 dB, eight times the file's 0.5.
                      if (!std::isfinite(v) || std::abs(v) > 16.0f) {
                          m_bad.fetch_add(1);
                      }
                      sounding = sounding || v != 0.0f;
                  }
                  if (sounding) {
                      m_sounding.fetch_add(1);
                  }
                  m_blocks.fetch_add(1);
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          })
    {}

    ~MixThread()
    {
        // The flag must be set before join(), or join() would wait for a loop that never ends.
        // Without the join, destroying a running std::thread would terminate the program.
        m_stop.store(true);
        m_thread.join();
    }

    int blocks() const { return m_blocks.load(); }
    int sounding() const { return m_sounding.load(); }
    int bad() const { return m_bad.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_blocks{0};
    std::atomic<int> m_sounding{0};
    std::atomic<int> m_bad{0};
    // Declared last because members are initialised in this order: the flag and counters must
    // exist before the thread that uses them starts.
    std::thread m_thread;
};

TEST(PlayerConcurrencyTest, MixReadsWhileTheUserPlaysPausesSeeksAndSwitches)
{
    test_support::TempFolder folder;
    std::vector<QString> files;
    for (char const* name : {"a.wav", "b.mp3", "c.ogg"}) {
        audio_files::makeTone(folder.path() / name, 500, 1.0);
        files.push_back(audio_files::qpath(folder.path() / name));
    }

    Player player;
    player.playlist()->clear();
    for (QString const& file : files) {
        ASSERT_TRUE(player.playlist()->pushFileSource(file));
    }
    // A radio item cannot be played here, so marking it invalid and skipping it also happen while
    // the other thread reads.
    player.playlist()->pushRadioSource(QStringLiteral("http://radio.example.org/live"));
    player.setLoopingMode(IPlayer::LoopList);
    MixThread mix(player);

    // The fixed seed repeats the random numbers from run to run, but timing still decides how many
    // are used and where the reader is at each action.
    std::mt19937 random(20261219);
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int actions = 0;
    while (std::chrono::steady_clock::now() < end) {
        Player::LoopingMode const modes[] = {IPlayer::NoLooping, IPlayer::LoopList, IPlayer::LoopItem};
        switch (random() % 12) {
        case 0:
            player.play();
            break;
        case 1:
            player.pause();
            break;
        case 2:
            player.setPlaybackPosition(float(random() % 100) / 100.0f);
            break;
        case 3:
            player.next();
            break;
        case 4:
            player.previous();
            break;
        case 5:
            // An empty list would make the modulo below divide by zero.
            if (player.playlist() != nullptr && !player.playlist()->empty()) {
                player.activateItem(player.playlist()->identifierByIndex(int(random() % player.playlist()->count())));
            }
            break;
        case 6:
            player.setVolume(float(random() % 100) / 100.0f);
            break;
        case 7:
            random() % 2 ? player.mute() : player.unmute();
            break;
        case 8:
            player.setEqualizerMode(static_cast<EqualizerType>(random() % 18));
            break;
        case 9:
            player.setLoopingMode(modes[random() % 3]);
            random() % 2 ? player.enableShuffle() : player.disableShuffle();
            break;
        case 10:
            // One item goes and one comes, so the list keeps its length while the item being read
            // may be the one deleted.
            if (player.playlist() != nullptr && player.playlist()->count() > 2) {
                player.playlist()->deleteItem(player.playlist()->identifierByIndex(0));
                ASSERT_TRUE(player.playlist()->pushFileSource(files[random() % files.size()]));
            }
            break;
        case 11:
            // Deletes the whole playlist under the reader. Deleting leaves the player paused and
            // the new list is empty, so the files are pushed again and play() is called.
            if (random() % 4 == 0) {
                player.deletePlaylist();
                ASSERT_TRUE(player.createPlaylist());
                for (QString const& file : files) {
                    ASSERT_TRUE(player.playlist()->pushFileSource(file));
                }
                player.play();
            }
            break;
        }
        ++actions;
        // The UI thread's own work between two clicks: the tick, the playlist's signals.
        audio_files::pumpUntil([] { return false; }, {}, std::chrono::milliseconds(random() % 30));
    }
    // Let the last item play for a while to be sure the mix still hears something.
    player.unmute();
    // The random actions may have left the player muted or at volume 0, and then no block would
    // count as sounding.
    player.setVolume(1.0f);
    player.setEqualizerMode(EqualizerType::Normal);
    player.activateItem(player.playlist()->firstItemIdentifier());
    // Only blocks that sound from here on count: more than five new ones are needed, whatever was
    // heard during the random part.
    int const sounding = mix.sounding();
    EXPECT_TRUE(audio_files::pumpUntil([&] { return mix.sounding() > sounding + 5; }));

    // The waits average about 15 ms, so 50 actions in four seconds is a low bar. It shows that the
    // loop did not hang in one of the commands.
    EXPECT_GT(actions, 50);
    EXPECT_GT(mix.blocks(), 100);
    EXPECT_EQ(mix.bad(), 0);
}

} // namespace player_concurrency_test

VZ_USE_TEST_MAIN(core_application);
