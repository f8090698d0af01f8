// The title model of a box over the real files manager, painters and activation manager, on the test's clock.

#include "libcore/misc/storage_location.h"
#include "libcore/video/mouse/handler.h"
#include "libcore/video/titles/meta_info_settings_object.h"

#include "tests/libcore/video/titles/model/model_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Drives the title model through its public calls and checks the title list, the signals, the
// title on air, the mouse's rectangle and the settings store. Time passes only when a test plays
// it on the test's clock, so a switch on or off is followed by playing out before the result is
// read, unless the test is about the moment in between. Two states are kept apart throughout: a
// title's enabled flag says what is wanted, while the activated painter's id says what is being
// drawn, with -1 for nothing. The store tests save one model and load a second one from the same
// object id, some of them after changing the stored values by hand.
VZ_USE_TEST_MAIN(gui_application);

namespace lower_third_model_test {

using namespace core::video::lower_third;
using model_fixtures::TitleModelFixture;

// Matches any part of a record, with case respected, so a caller can leave out the wording around
// the piece it cares about.
bool logHas(std::vector<test_support::LogRecord> const& records, QString const& text)
{
    return std::any_of(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
        return QString::fromStdString(record.text).contains(text);
    });
}

// Keeps the order of the model's list, so comparing with a literal vector checks the order of the
// titles as well as their ids.
std::vector<int> idsOf(LowerThirdModel const& model)
{
    std::vector<int> ids;
    for (MetaInfo const& title : model.getUserCreatedLowerThirds())
        ids.push_back(title.id);
    return ids;
}

// ---- Names and ids ---------------------------------------------------------------------------------------------

using TitleModelNames = TitleModelFixture;

// The first title has id 0 but the name "Title 1": ids count from zero and names from one.
TEST_F(TitleModelNames, aNewBoxGetsTitleOneFromTheFirstPackage)
{
    QSignalSpy added(model.get(), &ILowerThirdModel::userLowerThirdAdded);
    model->initBeforeShowing();
    std::list<MetaInfo> const titles = model->getUserCreatedLowerThirds();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.front().name, QStringLiteral("Title 1"));
    EXPECT_EQ(titles.front().id, 0);
    EXPECT_FALSE(titles.front().enabled);
    // The design must be the one the files manager itself offers for a new title, so the test
    // holds whichever package that is.
    EXPECT_EQ(titles.front().vzlt2Path, files->getInfoForNewTitle().vzlt2Path);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.front().front().toInt(), 0);

    // A box that has a title is left as it is.
    model->initBeforeShowing();
    EXPECT_EQ(model->getNumberOfUserCreatedLowerThirds(), 1);
}

// Only names of the exact form "Title" and a number count. With "Title 1", "Title 7" and "Title x"
// the highest is 7, so the next is "Title 8"; "Morning", "title 9" and "Title -4" give no number
// at all, so counting starts at "Title 1". Gaps are not filled and a repeated number counts once.
TEST_F(TitleModelNames, theNextNameIsOneAboveTheHighestNumberedOne)
{
    struct Case
    {
        std::vector<char const*> names;
        char const* next;
    };
    for (Case const& c :
         {Case{{"Title 1", "Title 7", "Title x"}, "Title 8"}, Case{{"Title 0"}, "Title 1"},
          Case{{"Morning", "title 9", "Title -4"}, "Title 1"}, Case{{"Title 2", "Title 2"}, "Title 3"}}) {
        SCOPED_TRACE(c.next);
        // The cases share one model. Without this, "Title 8" from the first case would still be in
        // the list and the second would get "Title 9" instead of "Title 1".
        model->removeAllUserCreatedLowerThirds();
        for (char const* name : c.names)
            model->changeUserLowerThirdName(model->createNewLowerThird().id, QLatin1String(name));
        EXPECT_EQ(model->createNewLowerThird().name, QLatin1String(c.next));
    }
}

TEST_F(TitleModelNames, idsFollowTheHighestAndARemovedNewestIdComesBackOnce)
{
    for (int i = 0; i < 3; ++i)
        model->createNewLowerThird();
    // Ids come out in creation order, which later tests rely on when they address titles as 0, 1
    // and 2.
    EXPECT_EQ(idsOf(*model), (std::vector<int>{0, 1, 2}));
    int const three = model->createNewLowerThird().id;
    EXPECT_EQ(three, 3);
    model->removeLowerThird(3);
    // The new id is one above the highest in the list. With 3 removed the highest is 2, so 3 is
    // given out again; an id kept after its title was removed may therefore come to mean another
    // title.
    EXPECT_EQ(model->createNewLowerThird().id, 3);

    // A copy gets a new id and name, is off, and keeps the package and texts.
    Title edited = model->getUserLowerThird(1).title;
    edited.text = QStringLiteral("copied text");
    model->changeTitleUserLowerThird(1, edited);
    // The list holds ids 0 to 3 named "Title 1" to "Title 4", so the copy becomes id 4 and "Title
    // 5", not a variation of the source's name.
    MetaInfo const copy = model->duplicateUserLowerThird(1);
    EXPECT_EQ(copy.id, 4);
    EXPECT_EQ(copy.name, QStringLiteral("Title 5"));
    EXPECT_EQ(copy.title.text, QStringLiteral("copied text"));
    EXPECT_EQ(copy.vzlt2Path, model->getUserLowerThird(1).vzlt2Path);
    // An unknown id yields an invalid result and adds nothing: four titles and one copy leave
    // five.
    EXPECT_FALSE(model->duplicateUserLowerThird(77).isValid());
    EXPECT_EQ(model->getNumberOfUserCreatedLowerThirds(), 5);
}

// Covers two ways of having no design to offer: no files manager at all, and a manager that has no
// package for a new title. In both, creating a title fails quietly through an invalid result.
TEST(TitleModelWithoutPackages, addsNothingAndShowsNothing)
{
    model_fixtures::setAutoTurnOnTitle(false);
    title_package_files::resetTitleFolders();
    for (auto const& files : {std::shared_ptr<TitleFilesManager>(), std::make_shared<TitleFilesManager>()}) {
        auto const model = std::make_shared<LowerThirdModel>(files);
        model->init();
        QSignalSpy added(model.get(), &ILowerThirdModel::userLowerThirdAdded);
        EXPECT_FALSE(model->createNewLowerThird().isValid());
        // An empty list would normally get its first title here; with no package it must stay
        // empty and send no signal.
        model->initBeforeShowing();
        EXPECT_EQ(model->getNumberOfUserCreatedLowerThirds(), 0);
        EXPECT_EQ(added.size(), 0);
        model->showHideNextLowerThird();
        EXPECT_EQ(model->getActivatedPainterLowerThirdId(), -1);
        EXPECT_TRUE(model->getAllThumbnails().empty());
    }
}

// The model is on the stack, so no shared pointer owns it and asking for one to itself throws
// std::bad_weak_ptr. Whoever creates a model has to put it in a shared pointer before calling
// init.
TEST(TitleModelWithoutOwner, initThrowsTheBadWeakPointerException)
{
    LowerThirdModel model(nullptr);
    EXPECT_THROW(model.init(), std::bad_weak_ptr);
}

// ---- On air and off --------------------------------------------------------------------------------------------

using TitleModelOnAir = TitleModelFixture;

TEST_F(TitleModelOnAir, theHotkeyCyclesNothingFirstSecondThirdNothingFirst)
{
    for (int i = 0; i < 3; ++i)
        model->createNewLowerThird();
    // The first entry is taken before any press, so five presses give six values: nothing, the
    // three titles in list order, nothing again, then back to the first.
    std::vector<int> seen{onAir()};
    for (int press = 0; press < 5; ++press) {
        model->showHideNextLowerThird();
        // Lets the previous title's exit finish before the state is read; a press during an exit
        // is a case of its own, tested next.
        playOut();
        seen.push_back(onAir());
    }
    EXPECT_EQ(seen, (std::vector<int>{-1, 0, 1, 2, -1, 0}));
}

// Pressed again before the first title's exit has played out, the hotkey goes on from the title that waits for it.
TEST_F(TitleModelOnAir, theHotkeyPressedDuringAnExitMovesOnFromTheWaitingTitle)
{
    for (int i = 0; i < 3; ++i)
        model->createNewLowerThird();
    QSignalSpy activated(model.get(), &ILowerThirdModel::userLowerThirdActivated);
    model->showHideNextLowerThird();
    playOut();
    ASSERT_EQ(onAir(), 0);
    model->showHideNextLowerThird();
    // No time passes between the two presses. The first puts title 1 in line behind title 0's
    // exit; the second must step on from title 1 to title 2, and not start again from title 0,
    // which is still being drawn.
    model->showHideNextLowerThird();
    ASSERT_EQ(activated.size(), 3);
    EXPECT_EQ(activated.at(1).front().toInt(), 1);
    EXPECT_EQ(activated.at(2).front().toInt(), 2) << "the waiting title is not switched on twice";
    playOut();
    EXPECT_EQ(onAir(), 2);
    // Title 1 was passed over while waiting, so its flag has to be cleared, or the list would show
    // two titles as on.
    EXPECT_FALSE(model->getUserLowerThird(1).enabled);
}

TEST_F(TitleModelOnAir, theSecondTitleWaitsForTheFirstOnesExit)
{
    int const a = model->createNewLowerThird().id;
    int const b = model->createNewLowerThird().id;
    QSignalSpy deactivated(model.get(), &ILowerThirdModel::userLowerThirdDeactivated);
    QSignalSpy activated(model.get(), &ILowerThirdModel::userLowerThirdActivated);
    model->activateUserLowerThird(a);
    playOut();
    ASSERT_EQ(onAir(), a);
    EXPECT_TRUE(model->getUserLowerThird(a).visible);

    model->activateUserLowerThird(b);
    // The signal and both flags change at once, while the painter on air is still that of a. Code
    // that needs to know what is drawn must ask for the painter's id and not read enabled.
    EXPECT_EQ(deactivated.size(), 1);
    EXPECT_EQ(deactivated.front().front().toInt(), a);
    EXPECT_FALSE(model->getUserLowerThird(a).enabled);
    EXPECT_TRUE(model->getUserLowerThird(b).enabled);
    // Editing the waiting title must not put it in the place of the one playing out.
    AnimationType const other = model->getUserLowerThird(a).animationType == AnimationType::BounceIn
                                    ? AnimationType::FlipInX
                                    : AnimationType::BounceIn;
    model->changeUserLowerThirdAnimationType(b, other);
    EXPECT_EQ(onAir(), a);
    // A's exit plays while B waits: B comes on air only once A's painter has reported its end.
    int frames = 0;
    // The cap of 500 steps of 40 ms, 20 s on the test's clock, ends the loop if the exit is never
    // reported as finished.
    while (onAir() == a && frames < 500) {
        play(40);
        ++frames;
    }
    // Had b replaced a straight away, the loop would have stopped after at most one step.
    EXPECT_GT(frames, 1) << "B took A's place without A's exit";
    EXPECT_EQ(onAir(), b);
    EXPECT_FALSE(model->getUserLowerThird(a).visible);
    // One activation for each title: neither the edit made while waiting nor the later entrance
    // announces b a second time.
    EXPECT_EQ(activated.size(), 2);
}

// The program's painter factory, noting every title a painter is made for.
class NotingPainterFactory : public IPainterFactory
{
public:
    // The clock goes to the real factory, so the painters it makes animate on the test's time.
    explicit NotingPainterFactory(std::shared_ptr<IAnimationClock> clock) : m_factory(std::move(clock)) {}

    std::shared_ptr<IPainter> createPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                            bool rtlEnabled) override
    {
        // Stores a copy, which shows the title as it was when its painter was requested, whatever
        // is edited later.
        made.push_back(metaInfo);
        return m_factory.createPainter(metaInfo, animationFiles, rtlEnabled);
    }
    // Null painters are left out of the list, so its size counts only painters made for a title.
    std::shared_ptr<IPainter> createNullPainter() override { return m_factory.createNullPainter(); }

    std::vector<MetaInfo> made;

private:
    PainterFactory m_factory;
};

TEST_F(TitleModelOnAir, aTitleEditedWhileWaitingComesOnAirAsEdited)
{
    auto const painters = std::make_shared<NotingPainterFactory>(time);
    // Replaces the fixture's model with one that uses the noting factory. Painters and timers are
    // both fed from the same test clock; on different clocks the animations and the switch-off
    // time would drift apart.
    model = std::make_shared<LowerThirdModel>(files, nullptr, painters, time->timerFactory());
    model->init();
    int const a = model->createNewLowerThird().id;
    int const b = model->createNewLowerThird().id;
    model->activateUserLowerThird(a);
    playOut();
    ASSERT_EQ(onAir(), a);

    model->activateUserLowerThird(b);
    Title title = model->getUserLowerThird(b).title;
    title.text = QStringLiteral("Late news");
    model->changeTitleUserLowerThird(b, title);
    Title subtitle = model->getUserLowerThird(b).subtitle;
    subtitle.text = QStringLiteral("edited while waiting");
    model->changeSubtitleUserLowerThird(b, subtitle);
    model->changeAutoTurnOffAfterSec(b, 4);
    EXPECT_EQ(onAir(), a) << "the edit took the place of the exit playing";
    // Drops the painters made so far, so that what is found below belongs to b's entrance alone.
    painters->made.clear();

    int frames = 0;
    while (onAir() == a && frames < 500) {
        play(40);
        ++frames;
    }
    ASSERT_EQ(onAir(), b);
    // Three edits while waiting must end in a single painter, built from the final values and not
    // one for each edit.
    ASSERT_EQ(painters->made.size(), 1u);
    MetaInfo const shown = painters->made.front();
    EXPECT_EQ(shown.id, b);
    EXPECT_EQ(shown.title.text, QStringLiteral("Late news"));
    EXPECT_EQ(shown.subtitle.text, QStringLiteral("edited while waiting"));
    EXPECT_EQ(shown.autoTurnOffAfterSec, 4);
    EXPECT_TRUE(shown.enabled);
    // Its new switch-off time runs from its entrance.
    play(4200);
    // The 4200 ms before this are past the title's 4 s limit; playing out then lets its exit
    // finish.
    playOut();
    EXPECT_EQ(onAir(), -1);
}

TEST_F(TitleModelOnAir, removingTheTitleOnAirTakesItOffAtOnceAndRemovingAnotherChangesNothing)
{
    int const shown = model->createNewLowerThird().id;
    int const other = model->createNewLowerThird().id;
    model->activateUserLowerThird(shown);
    playOut();
    ASSERT_EQ(onAir(), shown);

    model->removeLowerThird(other);
    EXPECT_EQ(onAir(), shown);

    // The rectangle's y is its bottom edge and grows downwards, so a point inside the title lies
    // at a smaller y, here 0.01 above the bottom and 0.01 right of the left edge.
    model->getMouseHandler()->mouseMoveEvent(
        QPointF(model->getLowerThirdPosition().x + 0.01, model->getLowerThirdPosition().y - 0.01), Qt::NoModifier);
    EXPECT_TRUE(model->isFocused());
    QSignalSpy removed(model.get(), &ILowerThirdModel::userLowerThirdRemoved);
    model->removeLowerThird(shown);
    // No frame drawn, no time passed: the title is gone already.
    EXPECT_EQ(onAir(), -1);
    // Focus and rectangle belong to the title on air and must go with it, or the mouse would still
    // find a title that no longer exists.
    EXPECT_FALSE(model->isFocused());
    EXPECT_EQ(model->getLowerThirdPosition(), RectPosition());
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(model->getNumberOfUserCreatedLowerThirds(), 0);
    // Removing an id that is already gone is ignored and sends no second signal.
    model->removeLowerThird(shown);
    EXPECT_EQ(removed.size(), 1);
}

TEST_F(TitleModelOnAir, aTitleRemovedWhileWaitingNeverComesOnAir)
{
    int const a = model->createNewLowerThird().id;
    int const b = model->createNewLowerThird().id;
    model->activateUserLowerThird(a);
    playOut();
    model->activateUserLowerThird(b);
    // Removal has to clear the place in line as well as the list entry; otherwise a's exit would
    // bring up a title that is not in the list.
    model->removeLowerThird(b);
    playOut();
    EXPECT_EQ(onAir(), -1);
}

TEST_F(TitleModelOnAir, editingATitleThatIsOffTouchesNoPainter)
{
    int const shown = model->createNewLowerThird().id;
    int const off = model->createNewLowerThird().id;
    model->activateUserLowerThird(shown);
    playOut();
    QSignalSpy changed(model.get(), &ILowerThirdModel::userLowerThirdChanged);
    Title title = model->getUserLowerThird(off).title;
    title.text = QStringLiteral("edited while off");
    model->changeTitleUserLowerThird(off, title);
    // An edit is announced even for a title that is off, since views of the list need it; only the
    // painter is left alone.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().front().toInt(), off);
    EXPECT_EQ(onAir(), shown);

    // A change of animation type of the title on air replaces its painter, which shows the title at rest.
    model->changeUserLowerThirdAnimationType(shown, AnimationType::FlipInY);
    EXPECT_EQ(onAir(), shown);
    EXPECT_EQ(model->getUserLowerThird(shown).animationType, AnimationType::FlipInY);
    // The same type again changes nothing and says nothing.
    int const before = changed.size();
    model->changeUserLowerThirdAnimationType(shown, AnimationType::FlipInY);
    EXPECT_EQ(changed.size(), before);
    // Ids not in the list: nothing changes, nothing is said.
    model->changeTitleUserLowerThird(99, title);
    model->changeUserLowerThirdName(99, QStringLiteral("x"));
    EXPECT_EQ(changed.size(), before);
}

TEST_F(TitleModelOnAir, aMegabyteOfEditedTextIsCutAndLogged)
{
    int const id = model->createNewLowerThird().id;
    Title title = model->getUserLowerThird(id).title;
    // 1 << 20 is 1,048,576 characters, of which the model keeps the first 2048.
    title.text = QString(1 << 20, QLatin1Char('w'));
    std::vector<test_support::LogRecord> const records =
        test_support::recordsLoggedBy([&] { model->changeSubtitleUserLowerThird(id, title); });
    EXPECT_EQ(model->getUserLowerThird(id).subtitle.text, QString(maxTitleTextLength, QLatin1Char('w')));
    EXPECT_TRUE(logHas(records, QStringLiteral("cut to 2048")));
    // The stored text is the cut one.
    MetaInfoSettingsObject stored{MetaInfo()};
    // Reads the title back through its own settings object, so the check does not depend on what
    // the model holds in memory.
    stored.load(model->getObjectsID(QStringLiteral("titles")).front());
    EXPECT_EQ(stored.getMetaInfo().subtitle.text.size(), maxTitleTextLength);
}

TEST_F(TitleModelOnAir, liveModeShowsTheOnlyTitleAfterTwoSecondsAndTakesItOffAfter)
{
    model_fixtures::setAutoTurnOnTitle(true);
    int const only = model->createNewLowerThird().id;
    model->activateUserLowerThirdOnEnableLiveMode(true);
    // 1900 ms is just short of the two seconds, so nothing may show yet. The next 200 ms bring the
    // total to 2100, past the delay, and 3000 more give the entrance time to run.
    play(1900);
    EXPECT_EQ(onAir(), -1);
    play(200);
    play(3000);
    EXPECT_EQ(onAir(), only);
    model->activateUserLowerThirdOnEnableLiveMode(false);
    playOut();
    EXPECT_EQ(onAir(), -1);
}

TEST_F(TitleModelOnAir, aTitleGoesOffAfterItsTimeAndZeroMeansNever)
{
    int const id = model->createNewLowerThird().id;
    model->activateUserLowerThird(id);
    playOut();
    QSignalSpy changed(model.get(), &ILowerThirdModel::userLowerThirdChanged);
    // The title is already on air, so the limit has to take effect on a running title: it is still
    // shown 4900 ms after the change and goes off once 5100 ms have passed.
    model->changeAutoTurnOffAfterSec(id, 5);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model->getUserLowerThird(id).autoTurnOffAfterSec, 5);
    play(4900);
    EXPECT_EQ(onAir(), id);
    play(200);
    playOut();
    EXPECT_EQ(onAir(), -1);

    // Back on air with its 5 s; changed to 0 within them, it stays.
    model->activateUserLowerThird(id);
    play(3000);
    ASSERT_EQ(onAir(), id);
    // Zero must cancel the countdown already running, 3 s into its 5 s. The 20 s played afterwards
    // are four times the old limit.
    model->changeAutoTurnOffAfterSec(id, 0);
    play(20000, 200);
    EXPECT_EQ(onAir(), id);
}

TEST_F(TitleModelOnAir, switchingTheLiveOptionOnOutsideLiveModeTakesTheTitleOff)
{
    int const id = model->createNewLowerThird().id;
    model->activateUserLowerThird(id);
    playOut();
    QSignalSpy deactivated(model.get(), &ILowerThirdModel::userLowerThirdDeactivated);
    model_fixtures::setAutoTurnOnTitle(true);
    // Delivers events queued by the option's change before time is played, so the model has heard
    // of it when the exit is due to run.
    QCoreApplication::sendPostedEvents();
    playOut();
    EXPECT_EQ(onAir(), -1);
    ASSERT_EQ(deactivated.size(), 1);
    EXPECT_EQ(deactivated.front().front().toInt(), id);
}

// ---- The mouse's rectangle -------------------------------------------------------------------------------------

using TitleModelPosition = TitleModelFixture;

TEST_F(TitleModelPosition, aWidthBelowOneFifthIsRefusedAndLoggedAndOneFifthIsTaken)
{
    int const id = model->createNewLowerThird().id;
    model->activateUserLowerThird(id);
    playOut();
    RectPosition const before = model->getUserLowerThird(id).rectPosition;

    // The fields are x, y, width and height. A width of 0.19 is below the limit of 0.2, and the
    // whole rectangle is refused: x and y are not taken over either.
    std::vector<test_support::LogRecord> const refused = test_support::recordsLoggedBy([&] {
        model->setLowerThirdPosition({0.1, 0.9, 0.19, 0.05});
    });
    EXPECT_EQ(model->getUserLowerThird(id).rectPosition, before);
    EXPECT_TRUE(logHas(refused, QStringLiteral("Prevented attempt to set incorrect title width = 0.19")));

    QSignalSpy changed(model.get(), &ILowerThirdModel::userLowerThirdChanged);
    // Exactly 0.2 is the smallest width taken, so the limit itself is allowed.
    RectPosition const accepted{0.1, 0.9, 0.2, 0.05};
    model->setLowerThirdPosition(accepted);
    EXPECT_EQ(model->getUserLowerThird(id).rectPosition, accepted);
    EXPECT_EQ(changed.size(), 1);
    play(40);
    EXPECT_DOUBLE_EQ(model->getLowerThirdPosition().width, 0.2);
    // Stored with the title.
    test_support::StoredValues const stored(model->getObjectsID(QStringLiteral("titles")).front());
    // Reads the value straight from the store: moving the title saves it without a call to save.
    EXPECT_DOUBLE_EQ(stored.stored(QStringLiteral("rect-position-width"))->toDouble(), 0.2);

    // With nothing on air there is nothing to move.
    model->deactivateUserLowerThird();
    playOut();
    model->setLowerThirdPosition({0.0, 1.0, 0.5, 0.1});
    // The width of 0.5 would be acceptable, so the rectangle is ignored here only because no title
    // is on air.
    EXPECT_EQ(model->getUserLowerThird(id).rectPosition, accepted);
}

TEST_F(TitleModelPosition, theSelectionFrameIsDrawnInTheSelectionBlue)
{
    int const id = model->createNewLowerThird().id;
    model->activateUserLowerThird(id);
    playOut();
    QRectF const preview(0, 0, 960, 540);
    QImage picture(960, 540, QImage::Format_ARGB32);

    // Each picture starts from black, so blue left from an earlier drawing cannot pass for a new
    // frame. The painter ends with the lambda, before the picture is read.
    auto const drawPreview = [&] {
        picture.fill(Qt::black);
        QPainter painter(&picture);
        model->drawForUser(&painter, preview);
    };
    drawPreview();
    EXPECT_EQ(picture, [&] {
        QImage black(picture.size(), picture.format());
        black.fill(Qt::black);
        return black;
    }()) << "no frame while the title is neither hovered nor selected";

    // The preview selects what the pointer is over.
    RectPosition const rect = model->getLowerThirdPosition();
    // A rectangle without width would mean that no title is shown, and the points worked out from
    // it below would be meaningless.
    ASSERT_GT(rect.width, 0.0);
    // The centre of the title: half the height is subtracted because y is the bottom edge.
    model->getMouseHandler()->mouseMoveEvent(QPointF(rect.x + rect.width / 2, rect.y - rect.height / 2),
                                             Qt::NoModifier);
    model->setSelect(true);
    ASSERT_TRUE(model->isFocused());
    drawPreview();
    test_support::keepPicture(picture, QStringLiteral("title_selection_frame"));
    // Turns fractions of the frame into preview pixels: an x of 0.05, for example, falls on pixel
    // 48 of 960. Half way up the left side keeps the point clear of the corners.
    QPoint const leftEdge(qRound(rect.x * preview.width()), qRound((rect.y - rect.height / 2) * preview.height()));
    QColor const edge = picture.pixelColor(leftEdge);
    EXPECT_EQ(edge.name(), QStringLiteral("#4094f7")) << "at " << leftEdge.x() << "," << leftEdge.y();
    // Twenty pixels further in, the blue must be gone: the selection is an outline and does not
    // fill the title.
    QPoint const inside(leftEdge.x() + 20, leftEdge.y());
    EXPECT_NE(picture.pixelColor(inside).name(), QStringLiteral("#4094f7"));
}

// ---- Persistence -----------------------------------------------------------------------------------------------

using TitleModelStore = TitleModelFixture;

TEST_F(TitleModelStore, anotherModelOverTheStoreFindsTheTitlesAndSqliteShowsThem)
{
    for (int i = 0; i < 3; ++i)
        model->createNewLowerThird();
    Title title = model->getUserLowerThird(1).title;
    title.text = QStringLiteral("Evening edition");
    model->changeTitleUserLowerThird(1, title);
    model->activateUserLowerThird(2);
    playOut();
    ASSERT_TRUE(model->save(true));
    // The model's object id is the parent of its titles' objects in the store, and all that a
    // second model needs to load them.
    int const objectId = model->ID();

    QString const store = core::misc::settingsPath();
    QString const titles = test_support::sqliteQuery(
        store,
        QStringLiteral("SELECT count(*) FROM object WHERE field_name = 'titles' AND parent_id = %1;").arg(objectId));
    EXPECT_EQ(titles, QStringLiteral("3"));
    // DISTINCT is needed because the three titles repeat the same keys. The pattern is tied to the
    // start of the name, so keys beginning with "subtitle-" are not counted among the 13.
    QString const keys = test_support::sqliteQuery(
        store, QStringLiteral("SELECT count(DISTINCT v.name) FROM value v JOIN object o ON v.object_id = o.id "
                              "WHERE o.field_name = 'titles' AND o.parent_id = %1 AND v.name LIKE 'title-%';")
                   .arg(objectId));
    EXPECT_EQ(keys, QStringLiteral("13"));

    auto const second = makeModel();
    second->load(objectId);
    std::list<MetaInfo> const found = second->getUserCreatedLowerThirds();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(idsOf(*second), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(second->getUserLowerThird(1).title.text, QStringLiteral("Evening edition"));
    EXPECT_TRUE(second->getUserLowerThird(2).enabled);
    // The title on air comes back on air, without the option to turn titles on with live mode.
    EXPECT_EQ(second->getActivatedPainterLowerThirdId(), 2);
    // New ids go on after the stored ones.
    EXPECT_EQ(second->createNewLowerThird().id, 3);
}

TEST_F(TitleModelStore, twoTitlesStoredAsOnAirLoadWithOnlyTheFirst)
{
    for (int i = 0; i < 3; ++i)
        model->createNewLowerThird();
    ASSERT_TRUE(model->save(true));
    // The objects are listed in the order of the titles, so positions 1 and 2 stand for the titles
    // with those ids.
    QVector<int> const objects = model->getObjectsID(QStringLiteral("titles"));
    for (int index : {1, 2})
        test_support::StoredValues(objects[index]).setValue(QStringLiteral("enabled"), true);

    auto const second = makeModel();
    second->load(model->ID());
    // Loading must clear the extra flag and not just choose one painter: the first enabled title
    // in list order, 1, stays on, and 2 is switched off in the list too.
    EXPECT_FALSE(second->getUserLowerThird(0).enabled);
    EXPECT_TRUE(second->getUserLowerThird(1).enabled);
    EXPECT_FALSE(second->getUserLowerThird(2).enabled);
    EXPECT_EQ(second->getActivatedPainterLowerThirdId(), 1);
}

TEST_F(TitleModelStore, withTheLiveOptionOnTheStoredTitleOnAirStaysOffAtStart)
{
    int const id = model->createNewLowerThird().id;
    model->activateUserLowerThird(id);
    playOut();
    ASSERT_TRUE(model->save(true));
    // Switching the option on takes this box's title off; the store is left as a run that ended on air left it.
    model_fixtures::setAutoTurnOnTitle(true);
    test_support::StoredValues(model->getObjectsID(QStringLiteral("titles")).front())
        .setValue(QStringLiteral("enabled"), true);
    auto const second = makeModel();
    second->load(model->ID());
    // The flag is loaded as stored although nothing is drawn, so after a start with this option an
    // enabled title is not necessarily on air.
    EXPECT_TRUE(second->getUserLowerThird(id).enabled);
    EXPECT_EQ(second->getActivatedPainterLowerThirdId(), -1);
}

TEST_F(TitleModelStore, damagedStoredTitlesLoadAndStillComeOnAir)
{
    for (int i = 0; i < 2; ++i)
        model->createNewLowerThird();
    ASSERT_TRUE(model->save(true));
    QVector<int> objects = model->getObjectsID(QStringLiteral("titles"));
    test_support::StoredValues first(objects[0]);
    // A number outside the known animation types, which the model must carry without failing when
    // it builds the painter.
    first.setValue(QStringLiteral("animation-type"), 99);
    first.setValue(QStringLiteral("enabled"), true);
    for (char const* key : {"title-text-opacity", "subtitle-text-opacity", "title-background-opacity"})
        first.deleteValue(QLatin1String(key));
    test_support::StoredValues(objects[1]).setValue(QStringLiteral("animation-type"), QStringLiteral("spin"));
    // Objects the list names that the store does not hold, and a gap.
    test_support::StoredValues list(model->ID());
    // Only two of the five entries lead to a stored title. The others must be skipped without
    // ending the load early, as the second real title comes after a missing one.
    ASSERT_TRUE(list.setObjectsID(QStringLiteral("titles"), {objects[0], 987654, objects[1], -1, 987655}, false));

    auto const second = makeModel();
    second->load(model->ID());
    EXPECT_EQ(idsOf(*second), (std::vector<int>{0, 1}));
    MetaInfo const damaged = second->getUserLowerThird(0);
    // An unknown number is kept as it is, while the text "spin", which is no number, is read as 0.
    EXPECT_EQ(int(damaged.animationType), 99);
    // With its opacity key deleted, the text falls back to fully opaque; a fallback of 0 would
    // make the title invisible.
    EXPECT_EQ(damaged.title.textColor.alpha(), 255);
    EXPECT_EQ(int(second->getUserLowerThird(1).animationType), 0);
    // The loaded model takes the fixture's place, so that the helpers that play time and report
    // the title on air work on it.
    model = second;
    playOut();
    EXPECT_EQ(onAir(), 0);
    EXPECT_TRUE(model->getUserLowerThird(0).visible);
    model->showHideNextLowerThird();
    playOut();
    // The hotkey steps from the damaged title to the next one, so the first title's exit came to
    // an end in spite of its unknown animation type.
    EXPECT_EQ(onAir(), 1);
}

} // namespace lower_third_model_test
