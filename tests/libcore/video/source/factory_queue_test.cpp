#include "libcore/im/contact.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/blank_source.h"
#include "libcore/video/source/factory.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/none_source.h"
#include "libcore/video/source/unavailable_source.h"

#include "tests/libcore/video/source/source_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::video::source::FactoryQueue;
using core::video::source::Source;
namespace info = core::video::source::info;
using std::chrono::seconds;

using source_test::StateSource;

// A queue on a clock the test moves, whose ticks the test gives by hand. Camera descriptors become staged
// sources that start loading; every other descriptor goes to the real factory.
class QueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        queue.setClock([this] { return now; });
        queue.setFactory([this](core::video::ICore* core, QSharedPointer<info::Info> info, int id) {
            made.push_back(id);
            if (info && (info->type() == info::Type::Camera || info->type() == info::Type::PocketStage ||
                         info->type() == info::Type::VideoCall)) {
                auto source = QSharedPointer<StateSource>::create(info, id, Source::Loading);
                staged.push_back(source);
                return source.staticCast<Source>();
            }
            return core::video::source::create(core, info, id);
        });
        QObject::connect(&queue, &FactoryQueue::sourceCreated, [this](QSharedPointer<Source> source) {
            reported.push_back(source);
            reportedAt.push_back(now);
        });
    }

    // One timer tick, the clock moved by its interval first.
    void tick()
    {
        now += FactoryQueue::kPollIntervalMs;
        queue.onTimerTick();
    }

    QTimer* timer() const { return queue.findChild<QTimer*>(); }

    static QSharedPointer<info::Info> camera(char const* name)
    {
        return QSharedPointer<info::CameraInfo>::create(name);
    }
    static QSharedPointer<info::Info> blank() { return QSharedPointer<info::BlankInfo>::create(Qt::green); }

    std::int64_t now = 1'000'000;
    FactoryQueue queue{nullptr};
    std::vector<int> made;
    std::vector<QWeakPointer<StateSource>> staged;
    std::vector<QSharedPointer<Source>> reported;
    std::vector<std::int64_t> reportedAt;
};

TEST_F(QueueTest, AReadySourceIsReportedOnTheTickThatCreatesIt)
{
    EXPECT_EQ(queue.creatingSourceId(), -1);
    EXPECT_FALSE(queue.isCreatingSomething());
    ASSERT_TRUE(timer());
    EXPECT_FALSE(timer()->isActive());

    QSharedPointer<info::Info> const descriptor = blank();
    queue.pushToCreate(descriptor, 4);
    // Nothing is made inside the push.
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(queue.isCreatingSomething());
    EXPECT_EQ(queue.creatingSourceId(), 4);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 50);

    tick();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reportedAt[0], 1'000'050);
    EXPECT_TRUE(qobject_cast<core::video::source::Blank*>(reported[0].data()));
    EXPECT_EQ(reported[0]->info(), descriptor);
    EXPECT_EQ(reported[0]->id(), 4);
    EXPECT_FALSE(queue.isCreatingSomething());
    EXPECT_EQ(queue.creatingSourceId(), -1);
    EXPECT_FALSE(timer()->isActive());

    // A stray tick of an idle queue makes and reports nothing.
    tick();
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(QueueTest, OfTwoPushesWithinATickOnlyTheNewerIsMade)
{
    queue.pushToCreate(camera("A"), 1);
    queue.pushToCreate(blank(), 2);
    EXPECT_EQ(queue.creatingSourceId(), 2);
    tick();
    EXPECT_EQ(made, std::vector<int>{2});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]->id(), 2);
}

TEST_F(QueueTest, ALoadingSourceIsPolledAndReportedOnTheTickItLeavesLoading)
{
    for (int const outcome : {int(Source::Ready), int(Source::Failed)}) {
        SCOPED_TRACE(outcome);
        reported.clear();
        queue.pushToCreate(camera("Slow"), 7);
        tick();
        ASSERT_EQ(staged.size(), made.size());
        QSharedPointer<StateSource> const source = staged.back().toStrongRef();
        ASSERT_TRUE(source);
        for (int i = 0; i < 5; ++i)
            tick();
        EXPECT_TRUE(reported.empty());
        EXPECT_TRUE(queue.isCreatingSomething());
        EXPECT_EQ(queue.creatingSourceId(), 7);
        EXPECT_TRUE(timer()->isActive());
        EXPECT_EQ(queue.elapsedTimeAfterSourceCreationBegining(), 6 * 50);

        source->m_state = outcome;
        tick();
        ASSERT_EQ(reported.size(), 1u);
        // The source itself, failed or not: the receiver shows the failure through it.
        EXPECT_EQ(reported[0], source);
        EXPECT_EQ(reported[0]->state(), outcome);
        EXPECT_FALSE(queue.isCreatingSomething());
        EXPECT_FALSE(timer()->isActive());
    }
    // Made once each: polling does not make the source again.
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(QueueTest, APushWhilePollingReleasesThePolledSourceUnreported)
{
    queue.pushToCreate(camera("A"), 1);
    tick();
    tick();
    ASSERT_EQ(staged.size(), 1u);
    ASSERT_TRUE(staged[0].toStrongRef());

    queue.pushToCreate(camera("B"), 2);
    EXPECT_EQ(queue.creatingSourceId(), 2);
    tick();
    EXPECT_FALSE(staged[0].toStrongRef()) << "the source made for the earlier push is still held";
    ASSERT_EQ(staged.size(), 2u);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(queue.creatingSourceId(), 2);
    // Still counting from the first push, three ticks ago.
    EXPECT_EQ(queue.elapsedTimeAfterSourceCreationBegining(), 150);

    staged[1].toStrongRef()->m_state = Source::Ready;
    tick();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]->id(), 2);

    // The next creation counts from its own push.
    now += 5000;
    queue.pushToCreate(blank(), 3);
    EXPECT_EQ(queue.elapsedTimeAfterSourceCreationBegining(), 0);
}

// A phone or a video call loads until the other side answers, which may take longer than the time-out: it is
// polled on, and handed over when it leaves loading.
TEST_F(QueueTest, APhoneOrACallIsNotGivenUpWhileItWaitsForTheOtherSide)
{
    auto const contact = std::make_shared<core::im::Contact>(4, QStringLiteral("Anna"));
    struct Row
    {
        char const* what;
        QSharedPointer<info::Info> descriptor;
    };
    Row const rows[] = {
        {"a phone", QSharedPointer<info::PocketStageInfo>::create("Phone", "GUID-P", 15)},
        {"a video call", QSharedPointer<info::VideoCallInfo>::create(contact)},
    };
    int id = 20;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        reported.clear();
        staged.clear();
        queue.pushToCreate(row.descriptor, ++id);
        tick();
        std::int64_t const createdAt = now;
        now = createdAt + 3 * FactoryQueue::kCreationTimeoutMs;
        queue.onTimerTick();
        EXPECT_TRUE(reported.empty()) << "given up while the other side has not answered";
        ASSERT_TRUE(queue.isCreatingSomething());

        QSharedPointer<StateSource> const source = staged.back().toStrongRef();
        ASSERT_TRUE(source);
        source->setState(Source::Ready);
        tick();
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0], source.staticCast<Source>());
    }
}

// A source that never reports keeps its layer loading no longer than the time-out: it is released, a failed
// source for the same request takes its place, and the queue serves the next request.
TEST_F(QueueTest, ASourceThatNeverReportsIsGivenUpAndTheNextRequestIsServed)
{
    QSharedPointer<info::Info> const descriptor = camera("Hung");
    std::vector<test_support::LogRecord> records;
    records = test_support::recordsLoggedBy([&] {
        queue.pushToCreate(descriptor, 9);
        tick();
        std::int64_t const createdAt = now;
        // Polled on every tick up to the last one before the time-out.
        while (now + FactoryQueue::kPollIntervalMs < createdAt + 10'000)
            tick();
        EXPECT_TRUE(reported.empty());
        EXPECT_TRUE(queue.isCreatingSomething());
        ASSERT_TRUE(staged[0].toStrongRef());

        now = createdAt + 9'999;
        queue.onTimerTick();
        EXPECT_TRUE(reported.empty());

        now = createdAt + 10'000;
        queue.onTimerTick();
    });
    ASSERT_EQ(reported.size(), 1u);
    QSharedPointer<Source> const failed = reported[0];
    EXPECT_TRUE(qobject_cast<core::video::source::Unavailable*>(failed.data()));
    EXPECT_EQ(failed->state(), Source::Failed);
    EXPECT_EQ(failed->info(), descriptor);
    EXPECT_EQ(failed->id(), 9);
    EXPECT_EQ(failed->type(), info::Type::Camera);
    EXPECT_FALSE(staged[0].toStrongRef()) << "the given-up source is still held";
    EXPECT_FALSE(queue.isCreatingSomething());
    EXPECT_FALSE(timer()->isActive());

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].module, "playlist");
    EXPECT_NE(records[0].text.find("\"Hung\""), std::string::npos) << records[0].text;
    EXPECT_NE(records[0].text.find("10000 ms"), std::string::npos) << records[0].text;

    queue.pushToCreate(blank(), 10);
    EXPECT_TRUE(timer()->isActive());
    tick();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1]->id(), 10);
    EXPECT_EQ(reported[1]->state(), Source::Ready);
}

// Each polled source gets the whole time-out from when it was made, not from the first push of the creation.
TEST_F(QueueTest, TheTimeOutCountsFromTheMakingOfThePolledSource)
{
    queue.pushToCreate(camera("A"), 1);
    tick();
    now += 9'000;
    queue.pushToCreate(camera("B"), 2);
    tick();
    std::int64_t const madeB = now;
    now += 2'000;
    queue.onTimerTick();
    EXPECT_TRUE(reported.empty()) << "given up on the first push's clock";
    EXPECT_EQ(queue.elapsedTimeAfterSourceCreationBegining(), 11'100);

    now = madeB + 10'000;
    queue.onTimerTick();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]->id(), 2);
    EXPECT_EQ(reported[0]->state(), Source::Failed);
}

TEST_F(QueueTest, CancelDropsTheWaitingAndThePolledRequestAndLaterPushesAreServed)
{
    queue.pushToCreate(camera("A"), 1);
    tick();
    queue.pushToCreate(camera("B"), 2);
    queue.cancel();
    EXPECT_FALSE(staged[0].toStrongRef());
    EXPECT_FALSE(queue.isCreatingSomething());
    EXPECT_EQ(queue.creatingSourceId(), -1);
    EXPECT_FALSE(timer()->isActive());
    tick();
    EXPECT_EQ(made, std::vector<int>{1});

    queue.pushToCreate(blank(), 3);
    EXPECT_TRUE(timer()->isActive());
    tick();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]->id(), 3);
}

// The player pushes the next item from its handler of a report (a failed item that ends at once, say).
TEST_F(QueueTest, APushFromTheReceiverIsServedOnTheNextTick)
{
    bool pushed = false;
    QObject::connect(&queue, &FactoryQueue::sourceCreated, [&] {
        if (!pushed) {
            pushed = true;
            queue.pushToCreate(blank(), 2);
        }
    });
    queue.pushToCreate(blank(), 1);
    tick();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(queue.creatingSourceId(), 2);
    tick();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1]->id(), 2);
}

TEST_F(QueueTest, AKindThatThrowsIsReportedAsFailedAndTheQueueGoesOn)
{
    queue.setFactory([](core::video::ICore*, QSharedPointer<info::Info> info, int id) -> QSharedPointer<Source> {
        if (info->type() == info::Type::Camera)
            throw std::runtime_error("device vanished");
        return core::video::source::create(nullptr, info, id);
    });
    QSharedPointer<info::Info> const descriptor = camera("Gone");
    auto const records = test_support::recordsLoggedBy([&] {
        queue.pushToCreate(descriptor, 5);
        tick();
    });
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]->state(), Source::Failed);
    EXPECT_EQ(reported[0]->info(), descriptor);
    EXPECT_EQ(reported[0]->id(), 5);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find("device vanished"), std::string::npos) << records[0].text;

    queue.pushToCreate(blank(), 6);
    tick();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1]->state(), Source::Ready);
}

TEST_F(QueueTest, AMissingDescriptorIsARequestForNone)
{
    queue.pushToCreate({}, 8);
    EXPECT_TRUE(queue.isCreatingSomething());
    tick();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(qobject_cast<core::video::source::None*>(reported[0].data()));
    EXPECT_EQ(reported[0]->id(), 8);
}

// The queue's own timer drives it in an event loop; the test waits for the reports, and moves the clock to pass
// the time-out rather than waiting for it.
TEST_F(QueueTest, ItsTimerServesRequestsAndGivesUpInTheEventLoop)
{
    QSignalSpy spy(&queue, &FactoryQueue::sourceCreated);
    queue.pushToCreate(blank(), 1);
    ASSERT_TRUE(spy.wait(5000));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]->id(), 1);

    queue.pushToCreate(camera("Hung"), 2);
    // A few polls with the clock standing still; the source stays loading.
    QTimer::singleShot(200, [this] { now += FactoryQueue::kCreationTimeoutMs; });
    ASSERT_TRUE(spy.wait(5000));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[1]->id(), 2);
    EXPECT_EQ(reported[1]->state(), Source::Failed);

    queue.pushToCreate(blank(), 3);
    ASSERT_TRUE(spy.wait(5000));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[2]->id(), 3);
}

TEST(UnavailableSourceTest, KeepsTheRequestsPlayTimeAndShowsNoise)
{
    auto const timed = QSharedPointer<info::CameraInfo>::create("Hung");
    timed->setDuration(seconds(4));
    core::video::source::Unavailable source(nullptr, timed, 3);
    std::int64_t clock = 0;
    source.setClock([&] { return clock; });
    EXPECT_EQ(source.state(), Source::Failed);
    EXPECT_EQ(source.duration(), 4000u);
    EXPECT_TRUE(source.isPaused());

    // So that a playlist moves on past it at the item's end.
    source.play();
    clock += 2000;
    EXPECT_FLOAT_EQ(source.position(), 0.5f);
    timed->setDuration(seconds(8));
    EXPECT_EQ(source.duration(), 8000u);
    clock += 8000;
    EXPECT_FLOAT_EQ(source.position(), 1.0f);

    // The kinds without a duration play to their own end, which a failed one never reaches.
    core::video::source::Unavailable movie(nullptr, QSharedPointer<info::MovieInfo>::create("/a.mov"), 4);
    EXPECT_EQ(movie.duration(), 0u);
    EXPECT_EQ(movie.type(), info::Type::Movie);

    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        core::video::helpers::Painter painter(&image);
        source.draw(&painter, QRectF(0, 0, 40, 30), nullptr, nullptr);
    }
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            white += image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_EQ(white, 0);
}

} // namespace
