/*
 * Drives the manager that puts titles on a box and takes them off, and checks the title list, the
 * painter on the box and a journal of what the painters were told to do. An exit ends in two
 * steps: finish() makes the painter report it, and deliver() lets the queued report reach the
 * manager, which only then clears the box or brings on the next title. Timers run on a stepped
 * clock moved by advance(), so delays of seconds or an hour cost no real time. The journal is
 * often cleared after the setup, so that the expected entries cover just the step under test.
 */
#include "libcore/video/titles/activation_deactivation_manager.h"

#include "tests/libcore/video/titles/activation/activation_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

VZ_USE_TEST_MAIN(gui_application);

namespace activation_deactivation_manager_test {

using namespace activation_fixtures;

// One box: its titles, the factory and the manager with its timers on the test's clock.
struct Box
{
    explicit Box(bool rtl = false)
        : titles(std::make_shared<TitleList>()), factory(std::make_shared<JournalFactory>(&journal)),
          manager(titles, factory, rtl, time.timerFactory())
    {
        // The list needs the way back to the manager before any title is switched on. The journal
        // is emptied last, so that setting up the box leaves no entries for the tests to account
        // for.
        titles->manager = &manager;
        titles->setLowerThirdPainter(factory->createNullPainter());
        journal.clear();
    }

    // What the model does when the user switches a title on: the previous one goes off first.
    void switchOn(int id)
    {
        // The last activated title may be one that still waits in the queue and not the one on
        // air; switching it off then takes it out of the queue. A negative id means that no title
        // is switched on.
        if (manager.getLastActivatedLowerThirdId() >= 0)
            manager.deactivateLowerThird(manager.getLastActivatedLowerThirdId());
        manager.activateLowerThird(id);
    }

    // The cast relies on the painter on the box having come from the JournalFactory.
    JournalPainter* onAirPainter() const { return static_cast<JournalPainter*>(titles->painter.get()); }

    // The order of these members matters: the factory is given the journal's address and the
    // manager takes its timers from the stepped time, so both must be built before them.
    // Destruction runs the other way round, so the manager goes while the clock and the journal
    // still exist.
    Journal journal;
    SteppedTime time;
    std::shared_ptr<TitleList> titles;
    std::shared_ptr<JournalFactory> factory;
    ActivationDeactivationManager manager;
};

TEST(TitleActivation, ATitleComesOnAtOnceWhenNothingIsOnAirAndOffWithItsExit)
{
    Box box(true);
    box.titles->add(1);

    box.manager.activateLowerThird(1);
    EXPECT_EQ(box.titles->onAir(), 1);
    EXPECT_TRUE(box.titles->activated(1));
    EXPECT_TRUE(box.titles->visible(1));
    EXPECT_EQ(box.manager.getLastActivatedLowerThirdId(), 1);
    // The -1 belongs to the null painter that the box started with; it is let go before the
    // entrance of the new title begins.
    EXPECT_EQ(box.journal, (Journal{"released -1", "entrance 1"}));
    EXPECT_TRUE(box.onAirPainter()->rtl()) << "the manager's right-to-left flag reaches every new painter";

    box.journal.clear();
    box.manager.deactivateLowerThird(1);
    EXPECT_FALSE(box.titles->activated(1));
    EXPECT_EQ(box.manager.getLastActivatedLowerThirdId(), -1);
    EXPECT_EQ(box.journal, (Journal{"exit 1"}));
    EXPECT_EQ(box.titles->onAir(), 1) << "the painter stays on the box while it plays its exit";
    EXPECT_TRUE(box.titles->visible(1));

    box.onAirPainter()->finish();
    EXPECT_EQ(box.titles->onAir(), 1) << "the end of the exit arrives queued";
    deliver();
    EXPECT_EQ(box.titles->onAir(), -1);
    EXPECT_EQ(box.titles->painterType(), 16);
    EXPECT_FALSE(box.titles->visible(1));

    // Painters made from now on are told the new direction.
    box.manager.setIsRtlEnabled(false);
    box.manager.activateLowerThird(1);
    EXPECT_FALSE(box.onAirPainter()->rtl());
}

TEST(TitleActivation, TheNextTitleWaitsForTheExitOfTheOneOnAir)
{
    Box box;
    box.titles->add(1);
    box.titles->add(2);
    box.switchOn(1);
    JournalPainter* const first = box.onAirPainter();
    box.journal.clear();

    box.switchOn(2);
    EXPECT_EQ(box.journal, (Journal{"exit 1"}));
    EXPECT_FALSE(box.titles->activated(1));
    // Switched on and visible are separate states. The waiting title is marked, and counts as the
    // last activated one, from the moment of the switch-on, but it becomes visible only when it
    // gets the box.
    EXPECT_TRUE(box.titles->activated(2));
    EXPECT_FALSE(box.titles->visible(2));
    EXPECT_EQ(box.titles->onAir(), 1);
    EXPECT_TRUE(box.manager.isActivatingLowerThirdInQueue(2));
    EXPECT_EQ(box.manager.getLastActivatedLowerThirdId(), 2);

    // Events are processed here without finish(), which shows that the painter's report moves the
    // queue on and not just a turn of the event loop.
    deliver();
    EXPECT_EQ(box.titles->onAir(), 1) << "nothing moves on before the exit has ended";

    first->finish();
    deliver();
    EXPECT_EQ(box.titles->onAir(), 2);
    EXPECT_FALSE(box.titles->visible(1));
    EXPECT_TRUE(box.titles->visible(2));
    EXPECT_FALSE(box.manager.isActivatingLowerThirdInQueue(2));
    // The old painter is released before the next entrance starts, so the two titles are not on
    // the box together.
    EXPECT_EQ(box.journal, (Journal{"exit 1", "released 1", "entrance 2"}));
}

TEST(TitleActivation, SwitchingATitleOnTwiceDuringAnExitQueuesItOnceAndKeepsItMarked)
{
    Box box;
    box.titles->add(1);
    box.titles->add(2, 5);
    box.switchOn(1);
    JournalPainter* const first = box.onAirPainter();

    // Called directly and not through switchOn(), which would take the waiting title off again
    // before the second call and so not ask for it twice in a row.
    box.manager.activateLowerThird(2);
    box.manager.activateLowerThird(2);
    EXPECT_TRUE(box.manager.isActivatingLowerThirdInQueue(2));
    EXPECT_TRUE(box.titles->activated(2)) << "the second switch-on must not leave the title unmarked";

    first->finish();
    deliver();
    EXPECT_EQ(box.titles->onAir(), 2);
    EXPECT_FALSE(box.manager.isActivatingLowerThirdInQueue(2)) << "a single entry was queued";

    // Marked as activated, it got its auto-turn-off too.
    box.journal.clear();
    // The five seconds come from add(2, 5). A title left unmarked by the second switch-on would
    // get no turn-off, and the journal would stay empty here.
    box.time.advance(5000);
    EXPECT_EQ(box.journal, (Journal{"exit 2"}));
    box.onAirPainter()->finish();
    deliver();
    EXPECT_EQ(box.titles->onAir(), -1) << "no second copy of the title followed";
}

TEST(TitleActivation, SwitchingATitleOnAgainDuringItsOwnExitBringsItBackAfterTheExit)
{
    Box box;
    box.titles->add(1);
    box.switchOn(1);
    box.manager.deactivateLowerThird(1);
    JournalPainter* const exiting = box.onAirPainter();

    // The title was already switched off, so there is no last activated one and this call only
    // activates. The title then queues behind its own exit.
    box.switchOn(1);
    EXPECT_EQ(box.titles->onAir(), 1);
    EXPECT_TRUE(box.manager.isActivatingLowerThirdInQueue(1));
    exiting->finish();
    deliver();
    // The title returns with a painter of its own; the one that has played its exit is not used
    // again.
    EXPECT_NE(box.onAirPainter(), exiting);
    EXPECT_EQ(box.titles->onAir(), 1);
    EXPECT_TRUE(box.titles->visible(1));
}

TEST(TitleActivation, ATitleSwitchedOffWhileWaitingLeavesTheQueue)
{
    Box box;
    box.titles->add(1);
    box.titles->add(2);
    box.switchOn(1);
    JournalPainter* const first = box.onAirPainter();
    box.switchOn(2);

    // Only the waiting title is switched off. The exit of title 1 goes on as before, and with an
    // empty queue its end leaves nothing on air.
    box.manager.deactivateLowerThird(2);
    EXPECT_FALSE(box.manager.isActivatingLowerThirdInQueue(2));
    EXPECT_FALSE(box.titles->activated(2));
    first->finish();
    deliver();
    EXPECT_EQ(box.titles->onAir(), -1);
}

// The model refreshes a title switched on whenever it is edited; while the title waits for another's exit that
// refresh must reach the queued copy and nothing else.
TEST(TitleActivation, AnEditOfAWaitingTitleReachesItsQueuedCopyAndLeavesThePainterOnAirAlone)
{
    Box box;
    box.titles->add(1);
    box.titles->add(2, 0, AnimationType::FadeInLeft);
    box.titles->add(3);
    box.switchOn(1);
    JournalPainter* const first = box.onAirPainter();
    box.switchOn(2);
    box.journal.clear();

    // The edit is made in a local copy and the test leaves the list's entry alone. The new type
    // and the three seconds checked further down therefore have to come from the copy handed to
    // the manager.
    UserLowerThirdInfo edited = box.titles->getPreparedUserLowerThirdInfo(2);
    edited.metaInfo.animationType = AnimationType::BounceUp;
    edited.metaInfo.autoTurnOffAfterSec = 3;
    box.manager.changeAnimationType(edited.metaInfo, edited.animationFiles);
    EXPECT_EQ(box.onAirPainter(), first) << "the exit of the title on air was cut off by the waiting one";
    EXPECT_EQ(box.journal, Journal{});
    box.manager.updateQueuedLowerThird(edited);
    // A refresh of a title that does not wait queues nothing.
    box.manager.updateQueuedLowerThird(box.titles->getPreparedUserLowerThirdInfo(3));
    // An info built by default must be ignored as well, and the box has to stay as it is.
    box.manager.updateQueuedLowerThird(UserLowerThirdInfo());
    EXPECT_FALSE(box.manager.isActivatingLowerThirdInQueue(3));
    EXPECT_EQ(box.titles->onAir(), 1);

    first->finish();
    deliver();
    EXPECT_EQ(box.titles->onAir(), 2);
    EXPECT_EQ(box.titles->painterType(), static_cast<int>(AnimationType::BounceUp));
    EXPECT_EQ(box.journal, (Journal{"released 1", "entrance 2"}));
    EXPECT_FALSE(box.manager.isActivatingLowerThirdInQueue(2));
    // It came on with the refreshed copy's switch-off time, still marked as switched on.
    box.journal.clear();
    // The title was added with no turn-off time, so an exit after three seconds proves that the
    // refreshed copy was used.
    box.time.advance(3000);
    EXPECT_EQ(box.journal, (Journal{"exit 2"}));
}

TEST(TitleActivation, RemovingTheTitleOnAirClearsTheBoxAtOnceAndDropsTheWaitingTitle)
{
    Box box;
    box.titles->add(1);
    box.titles->add(2);
    box.titles->add(3);
    box.switchOn(1);
    JournalPainter* const first = box.onAirPainter();
    box.switchOn(2);
    ASSERT_TRUE(box.manager.isActivatingLowerThirdInQueue(2));

    // Unlike a switch-off, this takes effect within the call: the checks below run without
    // finish() or deliver().
    box.manager.deactivateLowerThirdBeforeRemove(1);
    EXPECT_EQ(box.titles->onAir(), -1) << "no exit is waited for";
    EXPECT_EQ(box.titles->painterType(), 16);
    EXPECT_FALSE(box.titles->visible(1));
    EXPECT_FALSE(box.manager.isActivatingLowerThirdInQueue(2));
    EXPECT_FALSE(box.titles->activated(2)) << "a dropped title must not stay marked as on air";
    // The last activated title was 2, the waiting one, and not the removed title 1; it is reset
    // because the queue is dropped too.
    EXPECT_EQ(box.manager.getLastActivatedLowerThirdId(), -1);

    // The removed title's painter reports the end of its exit late, after the next title came on: that report
    // is old news and must not take the new title off the box.
    box.switchOn(3);
    ASSERT_EQ(box.titles->onAir(), 3);
    first->finish();
    deliver();
    EXPECT_EQ(box.titles->onAir(), 3);
    EXPECT_TRUE(box.titles->visible(3));
}

TEST(TitleActivation, ATitleThatIsNotValidIsMarkedButDoesNotComeOnAir)
{
    Box box;
    box.titles->add(1);
    // An empty vzlt2Path is enough to make the title not valid. The list's own entry is changed,
    // since the manager is given nothing but the id.
    box.titles->titles[1].metaInfo.vzlt2Path.clear();

    box.manager.activateLowerThird(1);
    // The switch-on is recorded although nothing can be shown. The title is not queued either, so
    // it will not come on by itself later.
    EXPECT_TRUE(box.titles->activated(1));
    EXPECT_EQ(box.manager.getLastActivatedLowerThirdId(), 1);
    EXPECT_EQ(box.titles->onAir(), -1);
    EXPECT_FALSE(box.manager.isActivatingLowerThirdInQueue(1));
    EXPECT_TRUE(box.journal.empty());

    // An id the model does not know: nothing comes on either.
    box.manager.activateLowerThird(42);
    EXPECT_EQ(box.titles->onAir(), -1);
}

TEST(TitleActivation, ChangingTheAnimationTypeShowsTheTitleAtRestWithoutAnEntrance)
{
    Box box;
    box.titles->add(1, 0, AnimationType::FadeInLeft);
    box.switchOn(1);
    box.journal.clear();

    UserLowerThirdInfo info = box.titles->getPreparedUserLowerThirdInfo(1);
    info.metaInfo.animationType = AnimationType::BounceUp;
    box.manager.changeAnimationType(info.metaInfo, info.animationFiles);
    EXPECT_EQ(box.titles->painterType(), static_cast<int>(AnimationType::BounceUp));
    EXPECT_EQ(box.titles->onAir(), 1);
    // The new painter is given the content and goes straight to its rest state. Neither an exit of
    // the old painter nor a second entrance is played, so the title stays on the box throughout.
    EXPECT_EQ(box.journal, (Journal{"released 1", "update 1", "rest 1"}));
}

// A type outside the known ones comes back from the settings store as stored; a factory that has no painter
// for it must not leave the box with nothing or crash it.
TEST(TitleActivation, AnUnknownAnimationTypeComesOnAirWithThePlainPainterAndIsLogged)
{
    Box box;
    box.titles->add(1, 0, static_cast<AnimationType>(99));

    auto const records = test_support::recordsLoggedBy([&] { box.manager.activateLowerThird(1); });
    EXPECT_EQ(box.titles->onAir(), 1);
    EXPECT_EQ(box.titles->painterType(), static_cast<int>(AnimationType::None));
    // The factory is asked for type 99 first and, as it has no painter for that, for type 0, the
    // one without animation.
    EXPECT_EQ(box.factory->requestedTypes, (std::vector<int>{99, 0}));
    EXPECT_EQ(test_support::countText(records, "No painter for the animation type 99 of the title id 1; it is drawn "
                                               "without animation"),
              1u);

    // The same when the type changes to an unknown one while the title is on air.
    UserLowerThirdInfo info = box.titles->getPreparedUserLowerThirdInfo(1);
    // A negative type takes the same way as one that is too large, this time through the change of
    // type and not the switch-on.
    info.metaInfo.animationType = static_cast<AnimationType>(-7);
    box.manager.changeAnimationType(info.metaInfo, info.animationFiles);
    EXPECT_EQ(box.titles->onAir(), 1);
    EXPECT_EQ(box.titles->painterType(), static_cast<int>(AnimationType::None));
}

TEST(TitleActivation, AFactoryWithoutAnyPainterKeepsTheTitleOffAirAndTheQueueMoving)
{
    Box box;
    box.titles->add(1);
    box.titles->add(2);
    box.switchOn(1);
    JournalPainter* const first = box.onAirPainter();
    box.switchOn(2);
    // The factory starts to refuse only now. Title 1 has come on normally, and the refusal meets
    // title 2 when its turn comes after the exit.
    box.factory->refuseAll = true;

    std::vector<test_support::LogRecord> records = test_support::recordsLoggedBy([&] {
        first->finish();
        deliver();
    });
    EXPECT_EQ(box.titles->onAir(), -1) << "the box does not keep the painter that played out";
    EXPECT_FALSE(box.titles->visible(2));
    EXPECT_EQ(test_support::countText(records, "The title id 2 stays off the air: no painter was made for it"), 1u);

    // Nothing waits for an exit that will not come: the next title is tried at once.
    box.factory->refuseAll = false;
    box.switchOn(1);
    // This is checked without deliver(): if the manager still waited for an exit of title 2, title
    // 1 would be queued here and not on air.
    EXPECT_EQ(box.titles->onAir(), 1);

    // A change of type that gets no painter keeps the one on air.
    box.factory->refuseAll = true;
    JournalPainter* const onAir = box.onAirPainter();
    UserLowerThirdInfo const info = box.titles->getPreparedUserLowerThirdInfo(1);
    box.manager.changeAnimationType(info.metaInfo, info.animationFiles);
    EXPECT_EQ(box.onAirPainter(), onAir);
}

// The automatic turn-off runs from the moment the title comes on air, not from the switch-on.
TEST(TitleActivationTimers, ATitleGoesOffWithItsExitAfterItsAutoTurnOffTime)
{
    struct Case
    {
        int seconds;
        qint64 offAfterMs; // -1: stays on
    };
    for (Case const c : {Case{5, 5000}, Case{1, 1000}, Case{0, -1}, Case{-3, -1}}) {
        SCOPED_TRACE(c.seconds);
        Box box;
        box.titles->add(1);
        box.titles->add(2, c.seconds);
        // Title 2 is switched on at 0 ms but comes on air at 3000 ms on the test's clock. With
        // five seconds it must go off at 8000 ms; with one second, a count from the switch-on
        // would have run out before it was even shown.
        box.switchOn(1);
        JournalPainter* const first = box.onAirPainter();
        box.switchOn(2);
        box.time.advance(3000); // the first title's exit takes its time; the wait does not count
        first->finish();
        deliver();
        ASSERT_EQ(box.titles->onAir(), 2);
        box.journal.clear();

        if (c.offAfterMs < 0) {
            // An hour on the stepped clock stands for never; zero and negative times both mean
            // that no turn-off is started.
            box.time.advance(3600 * 1000);
            EXPECT_TRUE(box.journal.empty());
            EXPECT_EQ(box.titles->deactivations, 0);
            continue;
        }
        // Stops one millisecond short and then takes the last step: with five seconds there is
        // nothing at 4999 ms and the exit begins at 5000 ms.
        box.time.advance(c.offAfterMs - 1);
        EXPECT_TRUE(box.journal.empty());
        box.time.advance(1);
        EXPECT_EQ(box.journal, (Journal{"exit 2"}));
        EXPECT_EQ(box.titles->deactivations, 1) << "it goes off the way the model takes a title off";
        EXPECT_FALSE(box.titles->activated(2));
        box.onAirPainter()->finish();
        deliver();
        EXPECT_EQ(box.titles->onAir(), -1);
    }
}

TEST(TitleActivationTimers, SwitchingOffOrReplacingTheTitleStopsItsAutoTurnOff)
{
    Box box;
    box.titles->add(1, 5);
    box.titles->add(2);
    box.switchOn(1);
    // Title 1 is replaced with one of its five seconds left. The minute that follows the change
    // would let a timer that was still running go off, and title 2 has no time of its own that
    // could explain a switch-off.
    box.time.advance(4000);
    box.switchOn(2);
    box.onAirPainter()->finish();
    deliver();
    ASSERT_EQ(box.titles->onAir(), 2);
    box.time.advance(60000);
    EXPECT_EQ(box.titles->onAir(), 2);
    // This counter stays at zero although switchOn() switched title 1 off: it counts switch-offs
    // that come through the list, as the automatic ones do, and not direct calls to the manager.
    EXPECT_EQ(box.titles->deactivations, 0);
}

TEST(TitleActivationTimers, ANewAutoTurnOffTimeRestartsFromNowAndZeroMeansNever)
{
    // A new time counts from the change and not from the coming on air: one second set at 2000 ms
    // ends at 3000 ms, and ten seconds end at 12000 ms. A new time for title 2, which is not on
    // air, leaves title 1 with its own 5000 ms.
    struct Case
    {
        char const* name;
        int changedId;
        int seconds;
        qint64 offAtMs; // from the title's coming on air; -1: stays on
    };
    // The change is made 2 s after the title came on air with 5 s.
    for (Case const c : {Case{"zero", 1, 0, -1}, Case{"negative", 1, -1, -1}, Case{"shorter", 1, 1, 3000},
                         Case{"longer", 1, 10, 12000}, Case{"another title", 2, 1, 5000}}) {
        SCOPED_TRACE(c.name);
        Box box;
        box.titles->add(1, 5);
        box.titles->add(2);
        box.switchOn(1);
        box.time.advance(2000);
        box.journal.clear();
        // The list's entry is changed together with the call, so that the stored title and the
        // number passed to the manager agree.
        box.titles->titles[c.changedId].metaInfo.autoTurnOffAfterSec = c.seconds;
        box.manager.changeAutoTurnOffAfterSec(c.changedId, c.seconds);
        EXPECT_TRUE(box.journal.empty()) << "nothing goes off at the change itself";

        if (c.offAtMs < 0) {
            box.time.advance(3600 * 1000);
            EXPECT_EQ(box.titles->onAir(), 1);
            EXPECT_TRUE(box.journal.empty());
            continue;
        }
        // The 2000 ms already spent are taken off: for the longer time, 12000 - 2000 - 1 = 9999
        // stops one millisecond before the exit is due.
        box.time.advance(c.offAtMs - 2000 - 1);
        EXPECT_TRUE(box.journal.empty());
        box.time.advance(1);
        EXPECT_EQ(box.journal, (Journal{"exit 1"}));
    }
}

TEST(TitleActivationTimers, ANewTimeForAWaitingTitleCountsWhenItComesOnAir)
{
    Box box;
    box.titles->add(1);
    box.titles->add(2, 5);
    box.switchOn(1);
    JournalPainter* const first = box.onAirPainter();
    box.switchOn(2);
    // The test changes the time only through the manager, while the title was added with five
    // seconds. With the old time it would go off within the minute advanced below.
    box.manager.changeAutoTurnOffAfterSec(2, 0);
    box.time.advance(1000);
    first->finish();
    deliver();
    ASSERT_EQ(box.titles->onAir(), 2);
    box.time.advance(60000);
    EXPECT_EQ(box.titles->onAir(), 2) << "it came on air with its new time, never";
}

TEST(TitleActivationTimers, AStartedAutoTurnOffOnlyForAnActivatedTitleWithATime)
{
    struct Case
    {
        bool activated;
        int seconds;
        bool goesOff;
    };
    for (Case const c : {Case{true, 2, true}, Case{false, 2, false}, Case{true, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.activated << " " << c.seconds);
        Box box;
        box.titles->add(1);
        // Title 1 has no turn-off time of its own, so only the timer started below can take it
        // off.
        box.switchOn(1);
        MetaInfo info = box.titles->getPreparedUserLowerThirdInfo(1).metaInfo;
        // Only the info passed in is changed; the title in the list stays switched on. The case
        // with false therefore shows that the manager goes by the flag in the info it is given.
        info.enabled = c.activated;
        info.autoTurnOffAfterSec = c.seconds;
        box.manager.startAutoTurnOffAfterTimerIfNeed(info);
        box.time.advance(2000);
        EXPECT_EQ(box.titles->deactivations, c.goesOff ? 1 : 0);
    }
}

TEST(TitleActivationTimers, GoingLiveShowsTheOnlyTitle2000msLater)
{
    Box box;
    box.titles->add(1);
    box.manager.activateTitleOnEnableLiveMode(1);
    // The id is remembered at the request itself, before the delay has run out and while nothing
    // is on air yet.
    EXPECT_EQ(box.manager.getActivatedUserTitleIdOnEnableLiveMode(), 1);
    box.time.advance(1999);
    EXPECT_EQ(box.titles->onAir(), -1);
    box.time.advance(1);
    EXPECT_EQ(box.titles->onAir(), 1);
    EXPECT_TRUE(box.titles->activated(1));
    EXPECT_EQ(box.manager.getActivatedUserTitleIdOnEnableLiveMode(), 1)
        << "kept, so that leaving live mode can take the title off again";

    // Leaving live mode before the delay has run out, or asking for no title, shows nothing.
    for (bool leaveWithMinusOne : {false, true}) {
        SCOPED_TRACE(leaveWithMinusOne);
        Box other;
        other.titles->add(1);
        other.manager.activateTitleOnEnableLiveMode(1);
        // Leaves 500 ms of the delay. Both ways of leaving must stop the running timer as well as
        // forget the id, or the title would come on during the minute below.
        other.time.advance(1500);
        if (leaveWithMinusOne)
            other.manager.activateTitleOnEnableLiveMode(-1);
        else
            other.manager.deactivateTitleOnEnableLiveMode();
        EXPECT_EQ(other.manager.getActivatedUserTitleIdOnEnableLiveMode(), -1);
        other.time.advance(60000);
        EXPECT_EQ(other.titles->onAir(), -1);
    }
}

} // namespace activation_deactivation_manager_test
