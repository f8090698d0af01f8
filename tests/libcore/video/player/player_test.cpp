/*
 * Checks the player's rules for choosing, switching, playing and deleting items, and for position,
 * sound and the layer's active flag. Activating an item changes activatedItem() at once, but
 * currentSource() follows only after the 500 ms switch delay and the making of the new source, so
 * many tests advance the rig by 600 ms in between. The rig's clock moves only when a test moves
 * it; rig.made and rig.movies record which sources were made. Picture decoding and the event loop
 * run in real time and are waited for separately.
 */
#include "libcore/audio/vu_meter.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/source/image_source.h"

#include "tests/libcore/video/player/player_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using namespace player_test;
using std::chrono::seconds;

// Names a mode in failure messages and in the names of the parameterised tests. Those names may
// hold only letters, digits and underscores, so a new mode needs its own case here rather than the
// "?" at the end.
std::string modeName(IPlayer::LoopingMode mode)
{
    switch (mode) {
    case IPlayer::Off:
        return "Off";
    case IPlayer::All:
        return "All";
    case IPlayer::One:
        return "One";
    }
    return "?";
}

// ---- A new player, and what an empty playlist allows ----------------------------------------------------------

TEST(PlayerStart, ANewPlayerIsStopped)
{
    PlayerRig rig;
    Player& player = rig.player;
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(player.activatedItem(), -1);
    // The starting mode comes from the feature manager, so tests that depend on a mode set it
    // themselves.
    EXPECT_EQ(player.loopingMode(), core::feature::manager()->defaultRepeatPlaylist() ? IPlayer::All : IPlayer::Off);
    EXPECT_FALSE(player.shuffle());
    EXPECT_FALSE(player.loopCurrentItem());
    EXPECT_EQ(player.volume(), 1.0f);
    EXPECT_FALSE(player.isMuted());
    EXPECT_FALSE(player.hasAudio());
    EXPECT_EQ(player.energy(), 0.0f);
    EXPECT_EQ(player.playbackPosition(), 0.0f);
    EXPECT_FALSE(player.isCreatingSomething());
    EXPECT_FALSE(player.isSwitchPending());
    // A stopped player still has a source object, of type None, rather than a null pointer.
    ASSERT_TRUE(player.currentSource());
    EXPECT_EQ(player.currentSource()->type(), info::Type::None);
    EXPECT_TRUE(player.playlist()->empty());
}

// The two spies cover both halves, first the empty playlist and then an ID the filled playlist
// doesn't hold. Refused calls must change no state and send no signal.
TEST(PlayerStart, NothingHappensOnAnEmptyPlaylistOrForAnUnknownItem)
{
    PlayerRig rig;
    Player& player = rig.player;
    QSignalSpy activated(&player, &IPlayer::itemActivated);
    QSignalSpy mode(&player, &IPlayer::playbackModeChanged);

    player.play();
    player.next();
    player.previous();
    player.activateItem(0);
    player.activateItem(-1);
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(player.activatedItem(), -1);

    std::vector<int> const ids = rig.threeClips();
    // The largest ID plus 100 can't belong to an item, whatever numbers the playlist gave out.
    player.activateItem(*std::max_element(ids.begin(), ids.end()) + 100);
    EXPECT_EQ(player.activatedItem(), -1);
    EXPECT_TRUE(player.isPaused());
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(mode.count(), 0);
    // Waits past the switch delay, since a refused activation could still have left a switch
    // pending that makes a source later.
    rig.advance(1000);
    EXPECT_TRUE(rig.made.empty());
}

// play() on a stopped player activates the first item as well as changing the mode, so
// itemActivated and playbackModeChanged each come once.
TEST(PlayerStart, PlayOnAStoppedPlayerStartsTheFirstItem)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.threeClips();
    Player& player = rig.player;
    QSignalSpy activated(&player, &IPlayer::itemActivated);
    QSignalSpy mode(&player, &IPlayer::playbackModeChanged);

    player.play();
    EXPECT_FALSE(player.isPaused());
    EXPECT_EQ(player.activatedItem(), ids[0]);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), ids[0]);
    ASSERT_EQ(mode.count(), 1);
    EXPECT_TRUE(mode.at(0).at(0).toBool());

    // The old source stays until the switch, 500 ms later; the new one comes on the queue's next tick, playing.
    rig.advance(450);
    EXPECT_TRUE(rig.made.empty());
    EXPECT_EQ(player.currentSource()->type(), info::Type::None);
    // Brings the time to 550 ms, past the 500 ms delay and with room for the queue's tick.
    rig.advance(100);
    ASSERT_EQ(rig.made, std::vector<int>{ids[0]});
    EXPECT_EQ(player.currentSource()->id(), ids[0]);
    EXPECT_FALSE(player.currentSource()->isPaused());

    // Play while playing changes nothing.
    player.play();
    EXPECT_EQ(mode.count(), 1);
}

// ---- Which item comes next -------------------------------------------------------------------------------------

TEST(PlayerNextItem, RuleInPlaylistOrder)
{
    // One value with two meanings: as a start it is a stopped player, as an expected result it is
    // a step that changes nothing.
    constexpr int kNone = -1;
    struct Case
    {
        int activatedIndex; // -1: stopped
        IPlayer::LoopingMode mode;
        bool loopCurrent;
        int step;
        int expectedIndex; // -1: nothing follows, the player stays where it is
    };
    // In {2, All, +1} the step wraps to 0, and in {2, Off, +1} nothing follows. A stopped player
    // under All goes to 1 on a step forward and to 2 on a step back; under Off the step forward
    // finds nothing but the step back gives the last item. One and the loop flag both keep the
    // item, and the loop flag wins over the mode.
    Case const cases[] = {
        {0, IPlayer::Off, false, +1, 1},     {2, IPlayer::Off, false, +1, kNone},
        {0, IPlayer::Off, false, -1, kNone}, {kNone, IPlayer::Off, false, +1, kNone},
        {kNone, IPlayer::Off, false, -1, 2}, {2, IPlayer::All, false, +1, 0},
        {0, IPlayer::All, false, -1, 2},     {kNone, IPlayer::All, false, +1, 1},
        {kNone, IPlayer::All, false, -1, 2}, {1, IPlayer::One, false, +1, 1},
        {1, IPlayer::One, false, -1, 1},     {1, IPlayer::All, true, +1, 1},
        {2, IPlayer::Off, true, +1, 2},      {1, IPlayer::All, false, +1, 2},
    };
    for (auto const& c : cases) {
        PlayerRig rig;
        std::vector<int> const ids = rig.threeClips();
        Player& player = rig.player;
        if (c.activatedIndex != kNone)
            player.activateItem(ids[std::size_t(c.activatedIndex)]);
        player.setLoopCurrentItem(c.loopCurrent);
        // Read after the activation, because this is the value that must remain when no item
        // follows.
        int const before = player.activatedItem();
        // These overloads take the mode and the shuffle flag as arguments and do not use the
        // player's own settings. The loop flag is not an argument, so it was set on the player
        // above.
        if (c.step > 0)
            player.next(c.mode, false);
        else
            player.previous(c.mode, false);
        int const expected = c.expectedIndex == kNone ? before : ids[std::size_t(c.expectedIndex)];
        EXPECT_EQ(player.activatedItem(), expected) << "from " << c.activatedIndex << " under " << modeName(c.mode)
                                                    << " loop " << c.loopCurrent << " step " << c.step;
    }
}

// Under shuffle the step wraps at both ends even with Off: from the last ID of the shuffled order
// forward to the first, and back again. The third step, from order[1] to order[2], checks a move
// inside the order.
TEST(PlayerNextItem, ShuffleFollowsTheShuffledOrderAndAlwaysWraps)
{
    for (auto const mode : {IPlayer::Off, IPlayer::All}) {
        PlayerRig rig;
        rig.fill({clip(seconds(1)), clip(seconds(1)), clip(seconds(1)), clip(seconds(1)), clip(seconds(1))});
        Player& player = rig.player;
        // The playlist has a shuffled order even while the player's shuffle is off. The expected
        // neighbours come from this copy, so it holds only while nothing reorders the list.
        std::vector<int> const order = player.playlist()->shuffledIdentifiers();
        ASSERT_EQ(order.size(), 5u);
        player.activateItem(order.back());
        player.next(mode, true);
        EXPECT_EQ(player.activatedItem(), order.front()) << modeName(mode);
        player.previous(mode, true);
        EXPECT_EQ(player.activatedItem(), order.back()) << modeName(mode);
        player.activateItem(order[1]);
        player.next(mode, true);
        EXPECT_EQ(player.activatedItem(), order[2]) << modeName(mode);
    }
}

// Without arguments, next() and previous() are the user's own steps. Even under One they move to a
// neighbour, where next(One, false) would stay on the item.
TEST(PlayerNextItem, NextAndPreviousAlwaysWrapWhateverTheMode)
{
    for (auto const mode : {IPlayer::Off, IPlayer::All, IPlayer::One}) {
        PlayerRig rig;
        std::vector<int> const ids = rig.threeClips();
        Player& player = rig.player;
        player.setLoopingMode(mode);
        player.activateItem(ids[2]);
        player.next();
        EXPECT_EQ(player.activatedItem(), ids[0]) << modeName(mode);
        player.previous();
        EXPECT_EQ(player.activatedItem(), ids[2]) << modeName(mode);
    }
}

TEST(PlayerNextItem, LoopingModeCyclesAndAnnouncesChangesOnly)
{
    PlayerRig rig;
    Player& player = rig.player;
    // The mode of a new player depends on the feature manager, so the cycle needs a known start.
    // It is set before the spy is made and isn't counted.
    player.setLoopingMode(IPlayer::Off);
    QSignalSpy spy(&player, &IPlayer::loopingModeChanged);

    player.setLoopingMode(IPlayer::Off);
    EXPECT_EQ(spy.count(), 0);
    std::vector<IPlayer::LoopingMode> seen;
    for (int i = 0; i < 4; ++i) {
        player.setNextLoopingMode();
        seen.push_back(player.loopingMode());
    }
    // Starting from Off, four steps give All, One, Off, All, so the cycle has three places and
    // closes.
    EXPECT_EQ(seen, (std::vector<IPlayer::LoopingMode>{IPlayer::All, IPlayer::One, IPlayer::Off, IPlayer::All}));
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(1).at(0).value<IPlayer::LoopingMode>(), IPlayer::One);

    // A value outside the table stays as it is.
    player.setLoopingMode(static_cast<IPlayer::LoopingMode>(7));
    player.setNextLoopingMode();
    EXPECT_EQ(int(player.loopingMode()), 7);
}

// Every real change of the flag, on or off, sends one signal and draws a new shuffled order.
// Setting the value it already has does neither of the counted things: no change, no signal.
TEST(PlayerNextItem, ShuffleChangesReorderAndAnnounce)
{
    PlayerRig rig;
    rig.fill({clip(seconds(1)), clip(seconds(1)), clip(seconds(1)), clip(seconds(1)), clip(seconds(1)),
              clip(seconds(1)), clip(seconds(1)), clip(seconds(1))});
    Player& player = rig.player;
    QSignalSpy spy(&player, &IPlayer::shuffleChanged);

    player.disableShuffle();
    EXPECT_EQ(spy.count(), 0);
    // A new order on every change; with eight items twelve changes all keeping one order would be a fault.
    std::vector<std::vector<int>> orders{player.playlist()->shuffledIdentifiers()};
    for (int i = 0; i < 12; ++i) {
        // Even turns switch shuffle on and odd ones off. Starting from off, each of the twelve
        // calls is a change, and the last one, with i = 11, leaves shuffle off.
        player.setShuffleEnabled(i % 2 == 0);
        orders.push_back(player.playlist()->shuffledIdentifiers());
    }
    EXPECT_EQ(spy.count(), 12);
    EXPECT_FALSE(player.shuffle());
    EXPECT_TRUE(std::any_of(orders.begin(), orders.end(), [&](auto const& o) { return o != orders.front(); }));
    // The first call is the thirteenth change and the second one changes nothing, so the count
    // stops at 13.
    player.enableShuffle();
    player.enableShuffle();
    EXPECT_EQ(spy.count(), 13);
    EXPECT_TRUE(spy.last().at(0).toBool());
}

// ---- The switch delay ---------------------------------------------------------------------------------------------

TEST(PlayerSwitch, QuickActivationsMakeOneSourceOfTheLastItem)
{
    // The clips last ten seconds and the whole test runs for 3.55, so no item can reach its end
    // and cause a switch of its own.
    PlayerRig rig;
    std::vector<int> const ids = rig.threeClips(seconds(10));
    Player& player = rig.player;
    player.activateItem(ids[0]);
    rig.advance(1000);
    ASSERT_EQ(rig.made, std::vector<int>{ids[0]});

    // Twice "next" within 500 ms: item 3 is made, item 2 never is.
    player.next();
    rig.advance(200);
    player.next();
    EXPECT_EQ(player.activatedItem(), ids[2]);
    // The running delay is not restarted by the second activation: the switch still comes 500 ms after the first.
    rig.advance(250);
    EXPECT_EQ(rig.made.size(), 1u);
    rig.advance(100);
    EXPECT_EQ(rig.made, (std::vector<int>{ids[0], ids[2]}));
    // A further two seconds would bring out a second switch left over from the second next().
    rig.advance(2000);
    EXPECT_EQ(rig.made, (std::vector<int>{ids[0], ids[2]}));
    EXPECT_EQ(player.currentSource()->id(), ids[2]);
}

// While a new source is being made, the old one remains current, but the player reports position
// 0, ignores positions given to it and skips its tick. This keeps a position meant for the new
// item from reaching the old one.
TEST(PlayerSwitch, WhileCreatingThePositionReadsZeroAndIsNotSet)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.fill({movie("/films/a.mov"), movie("/films/b.mov")});
    Player& player = rig.player;
    player.activateItem(ids[0]);
    rig.advance(600);
    ASSERT_EQ(rig.movies.size(), 1u);
    player.setPlaybackPosition(0.5f);
    EXPECT_EQ(player.playbackPosition(), 0.5f);

    // The second movie stays loading: the queue keeps polling it.
    rig.player.factoryQueue().setFactory([&](core::video::ICore*, QSharedPointer<info::Info> d, int id) {
        // This replaces the factory the rig had, so it adds the movie to rig.movies itself. The
        // test needs it there as movies[1] to finish the loading later.
        auto film = QSharedPointer<MovieClip>::create(d, id);
        film->m_state = source::Source::Loading;
        rig.movies.push_back(film);
        return film.staticCast<source::Source>();
    });
    player.activateItem(ids[1]);
    rig.advance(600);
    ASSERT_TRUE(player.isCreatingSomething());
    // The current source stays the first movie until the second is ready, so there is something to
    // show meanwhile.
    EXPECT_EQ(player.currentSource()->id(), ids[0]);
    EXPECT_EQ(player.playbackPosition(), 0.0f);
    QSignalSpy position(&player, &IPlayer::playbackPositionChanged);
    player.setPlaybackPosition(0.9f);
    player.onTimerTick(100);
    EXPECT_EQ(position.count(), 0);
    // The first movie has received just the 0.5 from before the switch. The 0.9 was dropped and
    // not kept for later.
    EXPECT_EQ(rig.movies[0]->positionsGiven, std::vector<float>{0.5f});

    // Turning the state to Ready is all it takes: the next poll of the queue within 50 ms finds it
    // and the player switches.
    rig.movies[1]->m_state = source::Source::Ready;
    rig.advance(50);
    EXPECT_FALSE(player.isCreatingSomething());
    EXPECT_EQ(player.currentSource()->id(), ids[1]);
    // The new source starts the position at 0 again, announced once.
    ASSERT_EQ(position.count(), 1);
    EXPECT_EQ(position.at(0).at(0).toFloat(), 0.0f);
}

TEST(PlayerSwitch, LoadingAnimationAfterMoreThan200Ms)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.fill({movie()});
    Player& player = rig.player;
    player.factoryQueue().setFactory([&](core::video::ICore*, QSharedPointer<info::Info> d, int id) {
        auto film = QSharedPointer<MovieClip>::create(d, id);
        film->m_state = source::Source::Loading;
        return film.staticCast<source::Source>();
    });
    player.activateItem(ids[0]);
    // The clock is moved and the tick called directly instead of advancing the rig, so the source
    // goes into the queue exactly at rig.now and the times below can be counted from there to the
    // millisecond.
    rig.now += 500;
    player.onSwitchTimerTick();
    ASSERT_TRUE(player.isCreatingSomething());

    // Draws the player on a black image and reports whether any pixel is no longer black. The
    // painter is ended before the pixels are read, so that the drawing is complete.
    auto drawn = [&] {
        QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        player.drawForUser(&painter, QRectF(0, 0, 120, 40));
        painter.end();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != QColor(Qt::black).rgb())
                    return true;
        return false;
    };
    struct Case
    {
        std::int64_t sincePush;
        bool animation;
    };
    std::int64_t const pushedAt = rig.now;
    // The limit itself doesn't count: at 200 ms nothing is drawn yet, at 201 ms the animation is
    // there.
    for (auto const& c : {Case{0, false}, Case{200, false}, Case{201, true}, Case{5000, true}}) {
        rig.now = pushedAt + c.sincePush;
        EXPECT_EQ(drawn(), c.animation) << c.sincePush << " ms";
    }
}

// ---- Playing a playlist through ---------------------------------------------------------------------------------

struct AdvanceCase
{
    IPlayer::LoopingMode mode;
    bool shuffle;
};

// Carries the parameter and nothing else. The rig is built inside playThrough, so that clips and
// pictures run through the same body.
class PlayerAdvance : public ::testing::TestWithParam<AdvanceCase>
{
};

// Three one-second items, started with play; the tick alone moves on at the end of each. Picture files decode on
// the thread pool in real time, so while one is being made the rig waits for it without moving its clock.
void playThrough(AdvanceCase const c, bool pictures)
{
    PlayerRig rig;
    test_support::TempFolder folder;
    std::vector<int> ids;
    if (pictures) {
        std::vector<QSharedPointer<info::Info>> files;
        for (QColor const& colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            QImage picture(64, 36, QImage::Format_ARGB32);
            picture.fill(colour);
            // name() gives a colour as "#ff0000", and mid(1) drops the "#", so the red picture is
            // saved as ff0000.png. Each colour gets a file of its own.
            QString const path =
                QString::fromStdString((folder.path() / (colour.name().mid(1).toStdString() + ".png")).string());
            EXPECT_TRUE(picture.save(path));
            auto descriptor = QSharedPointer<info::ImageInfo>::create(path);
            // Gives the picture the same one second of play as the clips, so the timing below
            // holds for both kinds.
            descriptor->setDuration(seconds(1));
            files.push_back(descriptor);
        }
        ids = rig.fill(files);
        rig.waitWhileCreating = true;
    } else {
        ids = rig.threeClips();
    }
    Player& player = rig.player;
    player.setLoopingMode(c.mode);
    player.setShuffleEnabled(c.shuffle);
    // Copied after the shuffle flag is set, because changing the flag draws a new order and an
    // earlier copy would be out of date.
    std::vector<int> const shuffled = player.playlist()->shuffledIdentifiers();

    // What should follow each item.
    auto follower = [&](int id) {
        // One comes before shuffle: the same item follows itself, whatever the order says.
        if (c.mode == IPlayer::One)
            return id;
        std::vector<int> const& order = c.shuffle ? shuffled : ids;
        auto const at = std::size_t(std::find(order.begin(), order.end(), id) - order.begin());
        // With ids a, b, c in order, a is followed by b. After c there is no next place, so the
        // line below decides: All or shuffle wraps to the first, and plain Off gives -1 for none.
        if (at + 1 < order.size())
            return order[at + 1];
        return c.mode == IPlayer::All || c.shuffle ? order.front() : -1;
    };

    player.play();
    // Each item: 500 ms switch, up to 100 ms to be made and seen, one second of play; seven seconds hold four items.
    rig.advance(7000);
    ASSERT_FALSE(rig.made.empty());
    // Play from stopped begins with the first item of the playlist order, even when shuffle is on.
    EXPECT_EQ(rig.made.front(), ids[0]);
    // Each source is checked against the one made just before it, so one wrong step is reported
    // where it happens. Under One a single source is made and the loop has nothing to compare.
    for (std::size_t i = 1; i < rig.made.size(); ++i)
        EXPECT_EQ(rig.made[i], follower(rig.made[i - 1])) << "item " << i;
    // Holds for Off as well: at the end of the last item the player stands at the end but is not
    // paused.
    EXPECT_FALSE(player.isPaused());

    if (c.mode == IPlayer::One) {
        // The same item again and again, restarted in place: one source, never a second.
        EXPECT_EQ(rig.made, std::vector<int>{ids[0]});
        EXPECT_EQ(player.activatedItem(), ids[0]);
        // A position below 1 shows that the item was started again and is not standing at its end.
        EXPECT_LT(player.playbackPosition(), 1.0f);
    } else if (c.mode == IPlayer::Off && !c.shuffle) {
        EXPECT_EQ(rig.made, ids);
        EXPECT_EQ(player.activatedItem(), ids[2]);
        // The last item stays activated at its end, and no stop or wrap follows.
        EXPECT_EQ(player.playbackPosition(), 1.0f);
    } else {
        // At no more than 1.6 seconds per item, the fourth source is there by 3 × 1.6 + 0.6 = 5.4
        // seconds, well within the seven.
        EXPECT_GE(rig.made.size(), 4u);
    }
    if (pictures) {
        // What played is the picture file, not a stand-in.
        ASSERT_TRUE(player.currentSource());
        // The cast is null for a source of another class, so it tells a real picture source from a
        // replacement.
        EXPECT_TRUE(player.currentSource().dynamicCast<source::Image>());
        EXPECT_EQ(player.currentSource()->state(), 1);
    }
}

TEST_P(PlayerAdvance, ThreeItemsPlayThroughByThemselves)
{
    playThrough(GetParam(), false);
}

TEST_P(PlayerAdvance, ThreePicturesPlayThroughByThemselves)
{
    playThrough(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlayerAdvance,
                         ::testing::Values(AdvanceCase{IPlayer::Off, false}, AdvanceCase{IPlayer::All, false},
                                           AdvanceCase{IPlayer::One, false}, AdvanceCase{IPlayer::Off, true},
                                           AdvanceCase{IPlayer::All, true}, AdvanceCase{IPlayer::One, true}),
                         [](auto const& info) {
                             // Builds names such as "OffInOrder" and "AllShuffled". Each pair of
                             // mode and flag gives a different name, which googletest requires
                             // within a suite.
                             return modeName(info.param.mode) + (info.param.shuffle ? "Shuffled" : "InOrder");
                         });

TEST(PlayerEnd, UnderOffTheLastItemStaysAndPlayRestartsIt)
{
    // At the end of the last item the player still counts as playing, so play() must restart the
    // item both from that state and after a pause.
    for (bool pauseFirst : {false, true}) {
        PlayerRig rig;
        std::vector<int> const ids = rig.threeClips();
        Player& player = rig.player;
        player.setLoopingMode(IPlayer::Off);
        player.activateItem(ids[2]);
        // Two seconds cover at most 0.6 for the switch and one of play, so the clip has reached
        // its end.
        rig.advance(2000);
        ASSERT_EQ(rig.made, std::vector<int>{ids[2]});
        EXPECT_EQ(player.activatedItem(), ids[2]);
        EXPECT_EQ(player.playbackPosition(), 1.0f);

        if (pauseFirst)
            player.pause();
        QSignalSpy position(&player, &IPlayer::playbackPositionChanged);
        player.play();
        EXPECT_FALSE(player.isPaused()) << pauseFirst;
        // The position is back at 0 as soon as play() returns, before any tick, and that is
        // announced once.
        EXPECT_EQ(player.playbackPosition(), 0.0f) << pauseFirst;
        ASSERT_EQ(position.count(), 1) << pauseFirst;
        EXPECT_EQ(position.at(0).at(0).toFloat(), 0.0f);
        // It plays on from there, and no new source was needed.
        rig.advance(500);
        // Half a second into a one-second clip. The tolerance leaves room for the step of the
        // ticks.
        EXPECT_NEAR(player.playbackPosition(), 0.5f, 0.01f) << pauseFirst;
        EXPECT_EQ(rig.made.size(), 1u);
    }
}

// Counterpart to the restart above: short of the end, play() resumes from the held place. The
// source arrives 500 to 600 ms into the 1600, so the two-second clip stands at about 0.5, clear of
// both the 0.3 checked and the end.
TEST(PlayerEnd, PlayBeforeTheEndDoesNotRestart)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.threeClips(seconds(2));
    Player& player = rig.player;
    player.setLoopingMode(IPlayer::Off);
    player.activateItem(ids[2]);
    rig.advance(1600);
    player.pause();
    // Read after the pause, when the position no longer moves, so it can be compared exactly after
    // play().
    float const at = player.playbackPosition();
    EXPECT_GT(at, 0.3f);
    player.play();
    EXPECT_EQ(player.playbackPosition(), at);
}

// ---- Stop, pause and deleting items -----------------------------------------------------------------------------

TEST(PlayerStop, StopResetsThePositionOnceAndShowsNothingAfterTheSwitch)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.threeClips(seconds(10));
    Player& player = rig.player;
    player.activateItem(ids[0]);
    rig.advance(600);
    ASSERT_EQ(player.currentSource()->id(), ids[0]);
    rig.advance(4000);
    // Four of ten seconds make 0.4. The source may have come up to 100 ms before the first 600 ms
    // were over, which adds as much as 0.01, hence the tolerance of 0.011.
    ASSERT_NEAR(player.playbackPosition(), 0.4f, 0.011f);

    // The spies are made in the middle of playing, so they count only what stop() and the switch
    // after it send.
    QSignalSpy position(&player, &IPlayer::playbackPositionChanged);
    QSignalSpy activated(&player, &IPlayer::itemActivated);
    QSignalSpy mode(&player, &IPlayer::playbackModeChanged);
    player.stop();
    EXPECT_EQ(player.activatedItem(), -1);
    EXPECT_TRUE(player.isPaused());
    // The old source is paused at once but stays current until the switch, when the empty one
    // takes its place.
    EXPECT_TRUE(player.currentSource()->isPaused());
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), -1);
    ASSERT_EQ(mode.count(), 1);
    EXPECT_FALSE(mode.at(0).at(0).toBool());

    rig.advance(1000);
    EXPECT_EQ(player.currentSource()->type(), info::Type::None);
    EXPECT_EQ(player.currentSource()->id(), -1);
    // Counted over stop() and the switch together: the return to 0 is announced once, not once for
    // each of them.
    ASSERT_EQ(position.count(), 1);
    EXPECT_EQ(position.at(0).at(0).toFloat(), 0.0f);
}

TEST(PlayerStop, PauseHoldsThePositionAndTheNextSourceComesPaused)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.threeClips(seconds(10));
    Player& player = rig.player;
    player.activateItem(ids[0]);
    rig.advance(2600);
    player.pause();
    // Taken after the pause, so three more seconds of ticks must leave exactly this value.
    float const held = player.playbackPosition();
    rig.advance(3000);
    EXPECT_EQ(player.playbackPosition(), held);

    player.next();
    // Activating plays; pause right away, before the switch: the new source arrives paused.
    player.pause();
    rig.advance(600);
    ASSERT_EQ(player.currentSource()->id(), ids[1]);
    EXPECT_TRUE(player.currentSource()->isPaused());
}

TEST(PlayerDelete, DeletingTheActivatedItem)
{
    struct Case
    {
        char const* name;
        int items;
        int activatedIndex;
        bool loopCurrent;
        bool paused;
        int expectedIndex; // -1: stopped
    };
    // The middle item gives way to the one after it, and the last wraps to the first. With the
    // loop flag set no other item takes over and the player stops, as it does when the playlist
    // becomes empty. A paused player moves on too but remains paused.
    Case const cases[] = {
        {"the only item", 1, 0, false, false, -1},        {"the middle item", 3, 1, false, false, 2},
        {"the last item", 3, 2, false, false, 0},         {"looping the current item", 3, 1, true, false, -1},
        {"paused, the first item", 3, 0, false, true, 1},
    };
    for (auto const& c : cases) {
        PlayerRig rig;
        std::vector<QSharedPointer<info::Info>> descriptors;
        for (int i = 0; i < c.items; ++i)
            descriptors.push_back(clip(seconds(10)));
        std::vector<int> const ids = rig.fill(descriptors);
        Player& player = rig.player;
        player.setLoopCurrentItem(c.loopCurrent);
        player.activateItem(ids[std::size_t(c.activatedIndex)]);
        rig.advance(600);
        if (c.paused)
            player.pause();
        // The item's source has to be current before the deletion, so that the case covers an item
        // being shown and not one still waiting for its switch.
        ASSERT_EQ(rig.made.size(), 1u) << c.name;

        // The item is deleted on the playlist and not through the player, which has to notice and
        // choose the next item itself.
        player.playlist()->deleteItem(ids[std::size_t(c.activatedIndex)]);
        if (c.expectedIndex == -1) {
            EXPECT_EQ(player.activatedItem(), -1) << c.name;
            EXPECT_TRUE(player.isPaused()) << c.name;
            rig.advance(600);
            EXPECT_EQ(player.currentSource()->type(), info::Type::None) << c.name;
        } else {
            int const expected = ids[std::size_t(c.expectedIndex)];
            // The new item is activated as soon as the deletion returns. Its source is checked
            // only after the switch delay below.
            EXPECT_EQ(player.activatedItem(), expected) << c.name;
            EXPECT_EQ(player.isPaused(), c.paused) << c.name;
            rig.advance(600);
            EXPECT_EQ(player.currentSource()->id(), expected) << c.name;
            // The pause must carry over to the new source as well as to the player's own flag.
            EXPECT_EQ(player.currentSource()->isPaused(), c.paused) << c.name;
        }
    }
}

// With both neighbours gone, the activated item is the only one left, and still nothing is sent
// and no source is made again.
TEST(PlayerDelete, DeletingAnotherItemKeepsTheActivatedOne)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.threeClips(seconds(10));
    Player& player = rig.player;
    player.activateItem(ids[1]);
    rig.advance(600);
    QSignalSpy activated(&player, &IPlayer::itemActivated);
    player.playlist()->deleteItem(ids[0]);
    player.playlist()->deleteItem(ids[2]);
    EXPECT_EQ(player.activatedItem(), ids[1]);
    EXPECT_EQ(activated.count(), 0);
    rig.advance(600);
    // The 600 ms before this would have been enough for a needless switch to make a second source.
    EXPECT_EQ(rig.made.size(), 1u);
}

// ---- Position ---------------------------------------------------------------------------------------------------

TEST(PlayerPosition, TheSourceGetsTheValueThePlayerKeepsAFraction)
{
    struct Case
    {
        float given;
        float kept; // announced when it differs from the 0 held before
    };
    // The player keeps 1.7 as 1, -0.3 as 0 and NaN as 0, while the source gets the value as it was
    // given.
    Case const cases[] = {{1.7f, 1.0f}, {0.25f, 0.25f}, {-0.3f, 0.0f}, {1.0f, 1.0f}, {NAN, 0.0f}};
    for (auto const& c : cases) {
        PlayerRig rig;
        std::vector<int> const ids = rig.fill({movie()});
        Player& player = rig.player;
        player.activateItem(ids[0]);
        rig.advance(600);
        ASSERT_EQ(rig.movies.size(), 1u);
        QSignalSpy position(&player, &IPlayer::playbackPositionChanged);

        player.setPlaybackPosition(c.given);
        ASSERT_EQ(rig.movies[0]->positionsGiven.size(), 1u) << c.given;
        float const received = rig.movies[0]->positionsGiven[0];
        // NaN is not equal to itself, so that case needs its own test beside the plain comparison.
        EXPECT_TRUE(received == c.given || (std::isnan(received) && std::isnan(c.given))) << c.given;
        // The player already stood at 0, so a value kept as 0 is no change and sends no signal.
        if (c.kept == 0.0f) {
            EXPECT_EQ(position.count(), 0) << c.given;
        } else {
            ASSERT_EQ(position.count(), 1) << c.given;
            EXPECT_EQ(position.at(0).at(0).toFloat(), c.kept) << c.given;
        }
        // The same value again is no change.
        player.setPlaybackPosition(c.given);
        EXPECT_LE(position.count(), 1) << c.given;
    }
}

TEST(PlayerPosition, ASourceThatIsLoadingAgainGetsNothing)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.fill({movie()});
    Player& player = rig.player;
    player.activateItem(ids[0]);
    rig.advance(600);
    ASSERT_EQ(rig.movies.size(), 1u);
    // The switch is over and the player isn't creating anything, so it is the state of the current
    // source itself that must hold the position back.
    rig.movies[0]->m_state = source::Source::Loading;
    QSignalSpy position(&player, &IPlayer::playbackPositionChanged);
    player.setPlaybackPosition(0.5f);
    EXPECT_TRUE(rig.movies[0]->positionsGiven.empty());
    EXPECT_EQ(position.count(), 0);
}

TEST(PlayerPosition, TheTickFollowsTheSourceClamped)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.fill({movie()});
    Player& player = rig.player;
    // Under Off the player stays on the movie when it reaches 1. Another mode could start it again
    // and disturb the count of signals.
    player.setLoopingMode(IPlayer::Off);
    player.activateItem(ids[0]);
    rig.advance(600);
    QSignalSpy position(&player, &IPlayer::playbackPositionChanged);
    // Set on the movie directly and not through the player, so the tick is what has to carry the
    // value over.
    rig.movies[0]->setPosition(0.3f);
    player.onTimerTick(100);
    // The second tick reads 0.3 again and sends nothing. With 1.2 announced as 1, that makes two
    // signals for three ticks.
    player.onTimerTick(100);
    rig.movies[0]->setPosition(1.2f);
    player.onTimerTick(100);
    ASSERT_EQ(position.count(), 2);
    EXPECT_EQ(position.at(0).at(0).toFloat(), 0.3f);
    EXPECT_EQ(position.at(1).at(0).toFloat(), 1.0f);
    // Paused, the tick does nothing.
    player.pause();
    // Moves the movie behind the paused player's back. The count must stay at two, which shows
    // that the tick doesn't read the source now.
    rig.movies[0]->setPosition(0.7f);
    player.onTimerTick(100);
    EXPECT_EQ(position.count(), 2);
}

// ---- Sound ------------------------------------------------------------------------------------------------------

TEST(PlayerSound, VolumeAndMuteScaleTheSoundNotTheLevel)
{
    double const level = core::audio::VUMeter::levelOfPeak(0.5f); // the tone's level on the meter
    struct Case
    {
        float volume;
        bool muted;
        float sample;
        double energy;
    };
    // The clip's tone is 0.5, so volume 1.5 gives samples of 0.75, with the level scaled by 1.5
    // too. Muting makes the samples 0 but leaves the level as the volume set it. The volume isn't
    // limited to 0 and above: -1 turns the samples to -0.5 and makes the level negative.
    Case const cases[] = {
        {1.0f, false, 0.5f, level}, {1.5f, false, 0.75f, 1.5 * level}, {1.5f, true, 0.0f, 1.5 * level},
        {0.0f, false, 0.0f, 0.0},   {0.5f, true, 0.0f, 0.5 * level},   {-1.0f, false, -0.5f, -level},
    };
    for (auto const& c : cases) {
        PlayerRig rig;
        std::vector<int> const ids = rig.fill({clip(seconds(10), 50)});
        Player& player = rig.player;
        player.activateItem(ids[0]);
        rig.advance(600);
        ASSERT_EQ(player.currentSource()->id(), ids[0]);
        // The change of source is a transition of no length, over on the event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        QSignalSpy volume(&player, &IPlayer::volumeChanged);
        QSignalSpy mute(&player, &IPlayer::muteModeChanged);
        player.setVolume(c.volume);
        player.setMute(c.muted);
        EXPECT_EQ(player.volume(), c.volume);
        EXPECT_EQ(player.isMuted(), c.muted);
        // The player starts at volume 1 and unmuted, so the cases that set those values again send
        // no signal.
        EXPECT_EQ(volume.count(), c.volume == 1.0f ? 0 : 1);
        EXPECT_EQ(mute.count(), c.muted ? 1 : 0);

        // Two channels of 256 frames. The 9 is a value no case expects, so a sample that readAudio
        // left unwritten makes the check fail.
        std::vector<float> buffer(2 * 256, 9.0f);
        player.readAudio(buffer.data(), 256);
        // Exact comparison works because 0.5, 0.75 and their factors have exact binary values.
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [&](float s) { return s == c.sample; }))
            << c.volume << (c.muted ? " muted" : "") << ": " << buffer.front();
        // The meter falls from the moment of reading: a few milliseconds here.
        EXPECT_NEAR(player.energy(), c.energy, 0.05) << c.volume << (c.muted ? " muted" : "");
    }
}

TEST(PlayerSound, UnmutingAndEmptyReads)
{
    PlayerRig rig;
    std::vector<int> const ids = rig.fill({clip(seconds(10), 50)});
    Player& player = rig.player;
    player.activateItem(ids[0]);
    rig.advance(600);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Muted twice and unmuted once, the tone is back at full height: mute is a flag and not a
    // count.
    player.mute();
    player.mute();
    player.unmute();
    std::vector<float> buffer(4, 0.0f);
    // The second argument counts frames of two samples each, so two frames fill the buffer of
    // four.
    player.readAudio(buffer.data(), 2);
    EXPECT_EQ(buffer, std::vector<float>(4, 0.5f));
    // Nothing to read is no fault.
    player.readAudio(nullptr, 16);
    player.readAudio(buffer.data(), 0);
}

TEST(PlayerSound, HasAudioFollowsTheSourcesAndThePlaylist)
{
    PlayerRig rig;
    Player& player = rig.player;
    QSignalSpy spy(&player, &IPlayer::hasAudioChanged);
    std::vector<int> const ids = rig.fill({clip(seconds(10), 50)});
    // One item: what the pool plays decides, and it still shows nothing.
    EXPECT_FALSE(player.hasAudio());
    player.activateItem(ids[0]);
    rig.advance(600);
    EXPECT_TRUE(player.hasAudio());
    // At least one signal, since the number sent on the way isn't fixed. The last one has to match
    // the present state.
    ASSERT_GE(spy.count(), 1);
    EXPECT_TRUE(spy.last().at(0).toBool());

    // Two items: the playlist's guess from the kinds it holds.
    player.playlist()->pushSource(movie());
    EXPECT_EQ(player.hasAudio(), player.playlist()->potentialHasAudio());
    player.playlist()->clear();
    // No time passes after clear(), so the answer changes at once and doesn't wait for a switch to
    // the empty source.
    EXPECT_FALSE(player.hasAudio());
    EXPECT_FALSE(spy.last().at(0).toBool());
}

// ---- Switching the layer on and off -----------------------------------------------------------------------------

TEST(PlayerActive, MoviesFollowTheLayerAsTheVideoSettingsSay)
{
    struct Case
    {
        char const* name;
        bool autoPlay, fromBegin, autoPause;
        bool startPaused;
        bool toActive;
        bool pausedAfter;
        bool rewound;
    };
    // Switching on plays the movie only with auto-play, and rewinds it only if "from the
    // beginning" is set too. Switching off pauses only with auto-pause; the rewind then needs both
    // other settings, so the fifth case pauses but keeps its place.
    Case const cases[] = {
        {"switch on, auto play from the start", true, true, false, true, true, false, true},
        {"switch on, auto play where it was", true, false, false, true, true, false, false},
        {"switch on, no auto play", false, true, true, true, true, true, false},
        {"switch off, auto pause and rewind", true, true, true, false, false, true, true},
        // Without auto-play, "from the beginning" is shown off and a paused movie keeps its place.
        {"switch off, auto pause, no auto play", false, true, true, false, false, true, false},
        {"switch off, auto pause only", false, false, true, false, false, true, false},
        {"switch off, no auto pause", true, true, false, false, false, false, false},
    };
    // These settings belong to the whole process and outlive a case, so every case sets all three
    // and takes nothing over from the one before.
    auto* video = core::settings::globalSettings()->video();
    for (auto const& c : cases) {
        video->enableAutoPlayVideoFileWhenSwitchOn(c.autoPlay);
        video->enableAutoPlayVideoFileFromBegin(c.fromBegin);
        video->enableAutoPauseVideoFileWhenSwitchOff(c.autoPause);

        PlayerRig rig;
        std::vector<int> const ids = rig.fill({movie()});
        Player& player = rig.player;
        player.activateItem(ids[0]);
        rig.advance(600);
        ASSERT_EQ(rig.movies.size(), 1u);
        // A place away from the start, so that a rewind to 0 can be told from no rewind.
        player.setPlaybackPosition(0.6f);
        // Setting the flag it already has does nothing, so a case that switches on must first
        // bring the player to the inactive state.
        if (c.toActive) {
            player.pause();
            player.setActive(false); // the layer was off; a paused movie is left alone
        }
        if (c.startPaused)
            player.pause();
        ASSERT_EQ(player.isPaused(), c.startPaused);
        // Drops the 0.6 and whatever else came during the set-up, so the list shows only what the
        // switch itself sends.
        rig.movies[0]->positionsGiven.clear();

        player.setActive(c.toActive);
        EXPECT_EQ(player.isPaused(), c.pausedAfter) << c.name;
        EXPECT_EQ(player.currentSource()->isActive(), c.toActive) << c.name;
        // A rewind is a single position of 0 given to the movie. Without one the movie must get no
        // position, not even its present one.
        EXPECT_EQ(rig.movies[0]->positionsGiven, c.rewound ? std::vector<float>{0.0f} : std::vector<float>{}) << c.name;
        // The same flag again does nothing.
        player.setActive(c.toActive);
        EXPECT_EQ(player.isPaused(), c.pausedAfter) << c.name;
    }
}

// Auto-play and auto-pause are both on and would act on a movie. A clip is only told whether it is
// active: it plays on when switched off, and stays paused when switched on again.
TEST(PlayerActive, OtherKindsAreOnlyPassedTheFlag)
{
    auto* video = core::settings::globalSettings()->video();
    video->enableAutoPlayVideoFileWhenSwitchOn(true);
    video->enableAutoPauseVideoFileWhenSwitchOff(true);
    PlayerRig rig;
    std::vector<int> const ids = rig.threeClips(seconds(10));
    Player& player = rig.player;
    player.activateItem(ids[0]);
    rig.advance(600);
    player.setActive(false);
    EXPECT_FALSE(player.isPaused());
    EXPECT_FALSE(player.currentSource()->isActive());
    player.pause();
    player.setActive(true);
    EXPECT_TRUE(player.isPaused());
}

} // namespace
