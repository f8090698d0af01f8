/*
 * Drives the task manager over a test engine whose back-end can be blocked inside a conversion,
 * told to hold uploads back and asked what it has run. Each frame carries a number; the recording
 * callback notes a sample as "s" and that number and a completion as "done", so comparing its list
 * with the back-end's runs tells delivered, dropped and unstarted work apart. Many tests park the
 * task thread first, queue work behind it and then let it go, which fixes the order. Results come
 * from another thread, so expectations wait for an event or a back-end state first.
 */
#include "libcore/log/logger.h"
#include "libcore/video/render/task_manager.h"
#include "libcore/video/render/tasks.h"

#include "tests/libcore/video/render/task_test_engine.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <optional>

using namespace task_test;
using core::video::render::ITask;
using core::video::render::TaskManager;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Holds the thread inside a conversion for a queue of its own, so that nothing pushed meanwhile is taken before
// the test lets it go.
struct Held
{
    // The block is armed before the frame is pushed, and waitBlocked() returns once the thread
    // sits in that conversion. EXPECT is used because GoogleTest's fatal assertions cannot be used
    // in a constructor.
    Held(TaskManager& manager, TestEngine& engine) : manager(manager), engine(engine)
    {
        id = manager.prepareQueue(&callback);
        engine.backend.block(HoldTag);
        EXPECT_TRUE(manager.uploadFrame(frame(HoldTag), target(), id));
        EXPECT_TRUE(engine.backend.waitBlocked());
    }
    // Runs also when an assertion ends the test early. Without the release the manager's
    // destructor would wait for the blocked conversion for ever, so a Held has to be declared
    // after its manager. The queue is removed before the callback member goes.
    ~Held()
    {
        release();
        manager.removeQueueAsync(id);
    }
    void release() { engine.backend.unblock(); }

    // Well above the tags the tests give their own frames, so the holding conversion can be told
    // apart in the list of runs.
    static constexpr int HoldTag = 999;
    TaskManager& manager;
    TestEngine& engine;
    RecordingCallback callback;
    unsigned long id = 0;
};

// The thread that made the first converter, or an id that matches no running thread while none has
// been made.
std::thread::id renderThread(Backend const& backend)
{
    std::lock_guard<std::mutex> lock(backend.mutex);
    return backend.converterThreads.empty() ? std::thread::id() : backend.converterThreads.front();
}

} // namespace

TEST(TaskManagerTest, ThreadGetsItsOwnContextOnTheMainAdapterAndMakesConvertersThroughIt)
{
    TestEngine engine;
    RecordingCallback callback;
    {
        TaskManager manager(&engine);
        unsigned long const id = manager.prepareQueue(&callback);
        ASSERT_TRUE(manager.uploadFrame(frame(7), target(), id));
        ASSERT_TRUE(callback.waitForEvents(1));

        // Declared after the manager and therefore freed before it at the end of the block, so the
        // lock is not held while the manager waits for its thread to end.
        std::lock_guard<std::mutex> lock(engine.backend.mutex);
        Backend const& backend = engine.backend;
        EXPECT_THAT(backend.adaptersAsked, ElementsAre(TestEngine::MainAdapter));
        ASSERT_EQ(backend.contexts.size(), 1u);
        EXPECT_THAT(backend.converterContexts, ElementsAre(backend.contexts[0]));
        EXPECT_THAT(backend.initThreadNames, ElementsAre("Task Manager Thread"));
        // The context has to belong to the very QThread that initialised the converter, not merely
        // to some thread other than this one.
        EXPECT_EQ(backend.contextMovedTo, backend.initQThread);
        EXPECT_NE(backend.converterThreads.front(), std::this_thread::get_id());
    }
    // Made, initialised, run and destroyed on the one thread, which also delivers.
    std::thread::id const thread = renderThread(engine.backend);
    EXPECT_THAT(engine.backend.converterThreads, Each(thread));
    // Read after the manager has gone, which destroys the converter together with the queue.
    EXPECT_EQ(engine.backend.destroyed(), 1);
    EXPECT_THAT(callback.threads(), Each(thread));

    // The thread stamped the frame's times on the sample and the converter copied the pixels.
    auto const sample = std::dynamic_pointer_cast<core::media::ImageSample>(callback.samples().at(0));
    ASSERT_TRUE(sample);
    // The frame's number serves as its start time in milliseconds and as the value of its bytes;
    // the end comes 1000 ms later, so frame(7) runs from 7 to 1007.
    EXPECT_EQ(sample->m_startTime, std::chrono::milliseconds(7));
    EXPECT_EQ(sample->m_endTime, std::chrono::milliseconds(1007));
    EXPECT_EQ(sample->image().size(), QSize(4, 2));
    EXPECT_EQ(sample->image().constBits()[5], 7);
}

TEST(TaskManagerTest, PushesRightAfterConstructionAreTaken)
{
    TestEngine engine;
    // Whether the first push comes before the thread is ready differs from run to run, so it is
    // tried with twenty fresh managers. The callback is declared first and outlives each of them.
    for (int round = 0; round < 20; ++round) {
        RecordingCallback callback;
        TaskManager manager(&engine);
        unsigned long const id = manager.prepareQueue(&callback);
        ASSERT_TRUE(manager.completeQueue(id)) << "round " << round;
        EXPECT_TRUE(callback.waitForDone());
    }
}

TEST(TaskManagerTest, RejectsNullEngine)
{
    EXPECT_THROW(TaskManager(nullptr), std::invalid_argument);
}

// The size asked for in prepareQueue() and the number of transfers that then fit. Asking for 0
// gives the default of 6; other sizes are taken as they are.
struct BoundCase
{
    unsigned long maxSize;
    unsigned long accepted;
};

class TaskManagerBoundTest : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P(TaskManagerBoundTest, RefusesTransfersPastTheBoundButNeverControlTasks)
{
    TestEngine engine;
    RecordingCallback callback;
    TaskManager manager(&engine);
    // While the thread is held, nothing is taken off the queue, so the number of accepted pushes
    // is exactly the bound.
    Held held(manager, engine);
    unsigned long const id = manager.prepareQueue(&callback, GetParam().maxSize);

    unsigned long accepted = 0;
    // The limit of 100 ends the loop should no bound apply. With a size of 16, frames 0 to 15 are
    // accepted and the next one is refused.
    while (accepted < 100 && manager.uploadFrame(frame(int(accepted)), target(), id))
        ++accepted;
    EXPECT_EQ(accepted, GetParam().accepted);
    EXPECT_FALSE(manager.uploadFrame(frame(500), target(), id));
    // Pushed directly as a bare transfer, which shows that the bound goes by the kind of task and
    // not by the way it was pushed.
    EXPECT_FALSE(manager.pushTask(QSharedPointer<ITask>(new ITask(ITask::Transfer, nullptr, nullptr, id)), id));

    auto record = std::make_shared<ThreadNotingResource::Record>();
    std::shared_ptr<core::video::render::IResource> resource = std::make_shared<ThreadNotingResource>(record);
    // The queue is full by now, yet a release and two completions still get in; refusing them
    // would lose a resource or leave a producer waiting.
    EXPECT_TRUE(manager.releaseResourceAsync(std::move(resource), id));
    manager.clearQueueTasks(id);
    EXPECT_TRUE(manager.completeQueue(id));
    EXPECT_TRUE(manager.completeQueue(id));

    held.release();
    ASSERT_TRUE(callback.waitForEvents(2));
    EXPECT_TRUE(record->waitDestroyed());
    // The cleared conversions were still carried out, every one accepted and none refused.
    ASSERT_TRUE(engine.backend.waitFor([&] { return engine.backend.runTags.size() == accepted + 1; }));
    EXPECT_THAT(callback.events(), ElementsAre("done", "done"));
}

INSTANTIATE_TEST_SUITE_P(Bounds, TaskManagerBoundTest,
                         ::testing::Values(BoundCase{0, 6}, BoundCase{1, 1}, BoundCase{16, 16}, BoundCase{23, 23}));

// Control tasks are let in past the bound but take up room: five frames and one completion make
// the default six, so the sixth frame is refused.
TEST(TaskManagerTest, ControlTasksCountTowardsTheBoundOfLaterTransfers)
{
    TestEngine engine;
    RecordingCallback callback;
    TaskManager manager(&engine);
    Held held(manager, engine);
    unsigned long const id = manager.prepareQueue(&callback);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(manager.uploadFrame(frame(i), target(), id));
    ASSERT_TRUE(manager.completeQueue(id));
    EXPECT_FALSE(manager.uploadFrame(frame(5), target(), id));
    // A transfer of the second kind is taken off and nothing is done with it, yet it holds a place.
    held.release();
    ASSERT_TRUE(callback.waitForDone());
    // The queue has run dry after the completion, so this transfer finds room again. It carries no
    // frame and leaves no event behind.
    EXPECT_TRUE(manager.pushTask(QSharedPointer<ITask>(new ITask(ITask::Transfer, nullptr, nullptr, id)), id));
    ASSERT_TRUE(manager.completeQueue(id));
    // Five samples and two completions; the bare transfer between the completions adds nothing.
    ASSERT_TRUE(callback.waitForEvents(7));
    EXPECT_THAT(callback.events(), ElementsAre("s0", "s1", "s2", "s3", "s4", "done", "done"));
}

TEST(TaskManagerTest, ServesQueuesInRotationOneTaskAtATime)
{
    TestEngine engine;
    RecordingCallback callbacks[3];
    TaskManager manager(&engine);
    // Four producers with different amounts of work; the first is the one holding the thread, in slot 0.
    Held held(manager, engine);
    // The holding queue was made first and has id 0, so the three others get 1 to 3. A tag is 100
    // times the queue's place plus the frame's number: 302 is the second frame of queue 3.
    unsigned long ids[4] = {held.id, 0, 0, 0};
    for (int q = 1; q < 4; ++q)
        ids[q] = manager.prepareQueue(&callbacks[q - 1]);
    ASSERT_EQ(ids[3], 3u);
    int const counts[4] = {2, 6, 1, 4};
    for (int q = 0; q < 4; ++q) {
        for (int n = 1; n <= counts[q]; ++n)
            ASSERT_TRUE(manager.uploadFrame(frame(q * 100 + n), target(), ids[q]));
    }
    held.release();
    // 2 + 6 + 1 + 4 = 13 frames and the holding one.
    ASSERT_TRUE(engine.backend.waitFor([&] { return engine.backend.runTags.size() == 14; }));
    // Round after round from the slot after the one last served, skipping queues that have run dry.
    EXPECT_THAT(engine.backend.runs(),
                ElementsAreArray({Held::HoldTag, 101, 201, 301, 1, 102, 302, 2, 103, 303, 104, 304, 105, 106}));
}

TEST(TaskManagerTest, ReusesTheLowestFreeIdOnceTheThreadHasRemovedTheQueue)
{
    TestEngine engine;
    RecordingCallback callbacks[3];
    TaskManager manager(&engine);
    for (unsigned long i = 0; i < 3; ++i)
        ASSERT_EQ(manager.prepareQueue(&callbacks[i]), i);
    // Gives queue 0 a converter. Its destruction is what later tells that the thread has deleted
    // the queue, since the other two queues have none.
    ASSERT_TRUE(manager.uploadFrame(frame(1), target(), 0));
    ASSERT_TRUE(callbacks[0].waitForEvents(1));

    EXPECT_FALSE(manager.removeQueueAsync(3));
    EXPECT_FALSE(manager.removeQueueAsync(1000));
    ASSERT_TRUE(manager.removeQueueAsync(0));
    // A removed queue takes nothing more, while it waits for the thread and after.
    EXPECT_FALSE(manager.uploadFrame(frame(2), target(), 0));
    EXPECT_FALSE(manager.completeQueue(0));
    // The thread deletes the queue with its converter.
    ASSERT_TRUE(engine.backend.waitFor([&] { return engine.backend.convertersDestroyed == 1; }));
    EXPECT_EQ(manager.prepareQueue(&callbacks[0]), 0u);
    // Ids 0, 1 and 2 are in use again, which makes 3 the lowest free one.
    EXPECT_EQ(manager.prepareQueue(&callbacks[0]), 3u);
    EXPECT_FALSE(manager.removeQueueAsync(4));
    EXPECT_THAT(callbacks[0].events(), ElementsAre("s1"));
}

TEST(TaskManagerTest, ReplacesTheConverterWhenTheFormatChanges)
{
    TestEngine engine;
    RecordingCallback callback;
    {
        TaskManager manager(&engine);
        unsigned long const id = manager.prepareQueue(&callback);
        ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id));
        // The same format as before, so the converter is kept: four frames need three converters,
        // not four.
        ASSERT_TRUE(manager.uploadFrame(frame(2), target(), id));
        ASSERT_TRUE(manager.uploadFrame(frame(3, core::media::PixelFormat::BGRX), target(), id));
        ASSERT_TRUE(callback.waitForEvents(3));
        ASSERT_TRUE(manager.uploadFrame(frame(4), target(), id));
        ASSERT_TRUE(callback.waitForEvents(4));
        // The first ARGB32 converter and the BGRX one have been replaced. The third is still in
        // use and goes with the manager, which makes the count 3 after the block.
        EXPECT_EQ(engine.backend.destroyed(), 2);
    }
    EXPECT_THAT(callback.events(), ElementsAre("s1", "s2", "s3", "s4"));
    EXPECT_THAT(engine.backend.converterFormats,
                ElementsAre(core::media::PixelFormat::ARGB32, core::media::PixelFormat::BGRX,
                            core::media::PixelFormat::ARGB32));
    EXPECT_EQ(engine.backend.destroyed(), 3);
    auto const bgrx = std::dynamic_pointer_cast<core::media::ImageSample>(callback.samples().at(2));
    // BGRX carries no alpha, so the fourth byte is ignored and the pixel is opaque: bytes of 3
    // read as 0xff030303.
    EXPECT_EQ(bgrx->image().pixel(0, 0), 0xff030303u);
}

TEST(TaskManagerTest, LogsAFrameWithoutConverterOnTheNamedThreadAndGoesOn)
{
    test_support::TempFolder folder;
    // The logger's options are shared by the whole process, so they are put back for the tests
    // that follow.
    P7::Logger::Options const saved = P7::Logger::getConfig();
    RecordingCallback callback;
    TestEngine engine;
    {
        // Declared before the manager, so that it is still there when the task thread ends. Both
        // are gone before the records are read from the folder.
        P7::Logger logger({{"/P7.Dir", folder.str()}});
        TaskManager manager(&engine);
        unsigned long const id = manager.prepareQueue(&callback);
        ASSERT_TRUE(manager.uploadFrame(frame(1, core::media::PixelFormat::YUY2), target(), id));
        ASSERT_TRUE(manager.uploadFrame(frame(2, core::media::PixelFormat::YUY2), target(), id));
        ASSERT_TRUE(manager.uploadFrame(frame(3), target(), id));
        // The two frames without a converter were queued ahead of this one, so its arrival shows
        // that they have been dealt with.
        ASSERT_TRUE(callback.waitForEvents(1));
    }
    P7::Logger::getConfig() = saved;
    EXPECT_THAT(callback.events(), ElementsAre("s3"));

    std::vector<test_support::LogRecord> missing;
    // Other records may be in the log too, so only those with the expected text are counted: one
    // for each frame, not one for the queue.
    for (auto const& record : test_support::readRecords(folder.path())) {
        if (record.text == "No converter found")
            missing.push_back(record);
    }
    ASSERT_EQ(missing.size(), 2u);
    for (auto const& record : missing) {
        EXPECT_EQ(record.level, "ERROR");
        EXPECT_EQ(record.module, "video");
        EXPECT_EQ(record.thread, "Task queue thread");
    }
}

TEST(TaskManagerTest, ReleasesResourcesOnTheTaskThreadInQueueOrder)
{
    TestEngine engine;
    RecordingCallback callback;
    // Optional, so that the test can destroy the manager at a moment of its choosing and from
    // another thread.
    std::optional<TaskManager> manager;
    manager.emplace(&engine);
    unsigned long const id = manager->prepareQueue(&callback);
    EXPECT_FALSE(manager->releaseResourceAsync(nullptr, id));

    auto queued = std::make_shared<ThreadNotingResource::Record>();
    engine.backend.block(1);
    ASSERT_TRUE(manager->uploadFrame(frame(1), target(), id));
    ASSERT_TRUE(engine.backend.waitBlocked());
    std::shared_ptr<core::video::render::IResource> resource = std::make_shared<ThreadNotingResource>(queued);
    ASSERT_TRUE(manager->releaseResourceAsync(std::move(resource), id));
    // An accepted release takes the caller's reference away. A reference left here could be the
    // last one and would destroy the resource on this thread.
    EXPECT_FALSE(resource);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(queued->isDestroyed()) << "released before the conversion queued ahead of it";
    engine.backend.unblock();
    ASSERT_TRUE(queued->waitDestroyed());
    EXPECT_EQ(queued->destroyedOn(), renderThread(engine.backend));

    // A release that cannot be queued hands the reference back.
    auto refused = std::make_shared<ThreadNotingResource::Record>();
    std::shared_ptr<core::video::render::IResource> kept = std::make_shared<ThreadNotingResource>(refused);
    // std::move() only offers the pointer; the manager takes it when the task is queued. Id + 1
    // has no queue, so kept still owns the resource.
    EXPECT_FALSE(manager->releaseResourceAsync(std::move(kept), id + 1));
    EXPECT_TRUE(kept);

    // The TaskManager goes while a conversion is under way: it waits for that one, and what is still queued is
    // dropped on the task thread too.
    auto atEnd = std::make_shared<ThreadNotingResource::Record>();
    engine.backend.block(2);
    ASSERT_TRUE(manager->uploadFrame(frame(2), target(), id));
    ASSERT_TRUE(engine.backend.waitBlocked());
    resource = std::make_shared<ThreadNotingResource>(atEnd);
    ASSERT_TRUE(manager->releaseResourceAsync(std::move(resource), id));
    ASSERT_TRUE(manager->uploadFrame(frame(3), target(), id));
    // The destructor waits for the blocked conversion, which this thread has yet to release;
    // running it here would never end.
    auto destroying = std::async(std::launch::async, [&] { manager.reset(); });
    EXPECT_EQ(destroying.wait_for(100ms), std::future_status::timeout);
    engine.backend.unblock();
    destroying.get();
    // No wait is needed: once the destructor has returned, the queued release must already have
    // been dropped.
    ASSERT_TRUE(atEnd->isDestroyed());
    EXPECT_EQ(atEnd->destroyedOn(), renderThread(engine.backend));
    // Frame 3 was queued behind the release and is thrown away with it, never started.
    EXPECT_THAT(engine.backend.runs(), ElementsAre(1, 2));
    EXPECT_FALSE(refused->isDestroyed());
}

TEST(TaskManagerTest, ResourcesOfARemovedQueueGoOnTheTaskThread)
{
    TestEngine engine;
    RecordingCallback callback;
    TaskManager manager(&engine);
    // Keeps the release in the queue until the removal has been asked for, so the resource has to
    // go with the removed queue and not through an ordinary release.
    Held held(manager, engine);
    unsigned long const id = manager.prepareQueue(&callback);
    auto record = std::make_shared<ThreadNotingResource::Record>();
    std::shared_ptr<core::video::render::IResource> resource = std::make_shared<ThreadNotingResource>(record);
    ASSERT_TRUE(manager.releaseResourceAsync(std::move(resource), id));
    ASSERT_TRUE(manager.removeQueueAsync(id));
    held.release();
    ASSERT_TRUE(record->waitDestroyed());
    EXPECT_EQ(record->destroyedOn(), renderThread(engine.backend));
}

// The two ways a converter hands over its results: by itself inside run(), through the callback it was made with
// (software and Metal back-ends), or through checkUploaded() (OpenGL back-end).
enum class Delivery
{
    Direct,
    Collected,
};

class TaskManagerDeliveryTest : public ::testing::TestWithParam<Delivery>
{
protected:
    // Runs after the manager was made but before any frame is pushed, so no converter exists yet
    // when the way of delivery is chosen.
    TaskManagerDeliveryTest() { engine.backend.directDelivery = GetParam() == Delivery::Direct; }

    TestEngine engine;
    // Made after the engine it uses and destroyed before it. It outlives the callbacks that live
    // in the test bodies, so each test waits for its last event before it returns.
    TaskManager manager{&engine};
};

TEST_P(TaskManagerDeliveryTest, TellsOfACompletedQueueAfterEverythingQueuedBefore)
{
    RecordingCallback callback;
    Held held(manager, engine);
    unsigned long const id = manager.prepareQueue(&callback);
    for (int tag = 1; tag <= 3; ++tag)
        ASSERT_TRUE(manager.uploadFrame(frame(tag), target(), id));
    ASSERT_TRUE(manager.completeQueue(id));
    // A completion marks a place in the queue and does not close it: the frame after it is still
    // accepted and delivered.
    ASSERT_TRUE(manager.uploadFrame(frame(4), target(), id));
    held.release();
    ASSERT_TRUE(callback.waitForEvents(5));
    EXPECT_THAT(callback.events(), ElementsAre("s1", "s2", "s3", "done", "s4"));
}

TEST_P(TaskManagerDeliveryTest, ClearDropsTheResultsOfWhatWasQueuedBeforeIt)
{
    // "C" clears, a number queues that frame; the results expected are those of frames queued after the last clear
    // before them.
    struct Scenario
    {
        std::vector<std::string> steps;
        std::vector<int> delivered;
    };
    // Traced for the second entry: frame 1 lies before the first clear and frame 2 before the
    // second, so only 3 arrives. The last entry expects no sample, but the completion still comes.
    Scenario const scenarios[] = {
        {{"1", "2", "3", "C", "4", "5"}, {4, 5}},
        {{"1", "C", "2", "C", "3"}, {3}},
        {{"C", "1", "2"}, {1, 2}},
        {{"1", "2", "C"}, {}},
    };
    for (Scenario const& scenario : scenarios) {
        SCOPED_TRACE(::testing::PrintToString(scenario.steps));
        RecordingCallback callback;
        // Held so that the clears meet frames still in the queue. Declared after the callback, so
        // the thread is let go and the holding queue removed before the callback disappears.
        Held held(manager, engine);
        unsigned long const id = manager.prepareQueue(&callback);
        int frames = 0;
        for (std::string const& step : scenario.steps) {
            if (step == "C") {
                manager.clearQueueTasks(id);
            } else {
                ASSERT_TRUE(manager.uploadFrame(frame(std::stoi(step)), target(), id));
                ++frames;
            }
        }
        ASSERT_TRUE(manager.completeQueue(id));
        held.release();
        ASSERT_TRUE(callback.waitForDone());
        EXPECT_EQ(callback.tags(), scenario.delivered);
        // The back-end's list grows over all scenarios, so only the last runs count. For the first
        // scenario these are the five frames 1 to 5; a tag of 999 among them would mean that one
        // was skipped.
        std::vector<int> const runs = engine.backend.runs();
        // Every frame was still converted.
        EXPECT_EQ(std::count_if(runs.end() - frames, runs.end(), [](int tag) { return tag < 100; }), frames);
        // The callback ends with this round of the loop, while the manager goes on to the next, so
        // its queue may not outlive it.
        ASSERT_TRUE(manager.removeQueueAsync(id));
    }
    // Clearing an id without a queue does nothing.
    manager.clearQueueTasks(77);
}

TEST_P(TaskManagerDeliveryTest, DeliversNothingAfterRemovalReturns)
{
    RecordingCallback callback;
    unsigned long const id = manager.prepareQueue(&callback);
    // Stops the thread inside the conversion, which puts the removal between the start of the work
    // and its delivery.
    engine.backend.block(1);
    ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id));
    ASSERT_TRUE(manager.completeQueue(id));
    ASSERT_TRUE(engine.backend.waitBlocked());
    // The conversion is under way; its result must not arrive.
    ASSERT_TRUE(manager.removeQueueAsync(id));
    engine.backend.unblock();

    // A second queue's work passing through shows the thread has gone past the removed queue.
    RecordingCallback other;
    unsigned long const otherId = manager.prepareQueue(&other);
    ASSERT_TRUE(manager.uploadFrame(frame(2), target(), otherId));
    ASSERT_TRUE(manager.completeQueue(otherId));
    ASSERT_TRUE(other.waitForDone());
    // The second queue is still there with its converter, so the first one destroyed belongs to
    // the removed queue.
    ASSERT_TRUE(engine.backend.waitFor([&] { return engine.backend.convertersDestroyed >= 1; }));
    EXPECT_THAT(callback.events(), IsEmpty());
    EXPECT_THAT(other.events(), ElementsAre("s2", "done"));
}

TEST_P(TaskManagerDeliveryTest, RemovalWaitsForADeliveryInProgressThatMayPushMeanwhile)
{
    // A callback that stops inside its first delivery until told to go on, then pushes to another queue.
    class Blocking : public RecordingCallback
    {
    public:
        void onSampleConverted(std::shared_ptr<core::media::IVideoSample> const& sample) override
        {
            // A promise can be fulfilled only once, so this callback is good for a single
            // delivery.
            entered.set_value();
            goOn.get_future().wait();
            // Made while the removal waits in another thread. A removal that waited with the lock
            // for pushes held would leave both stuck.
            pushed = manager->uploadFrame(frame(50), target(), otherId);
            RecordingCallback::onSampleConverted(sample);
        }
        std::promise<void> entered;
        std::promise<void> goOn;
        TaskManager* manager = nullptr;
        unsigned long otherId = 0;
        bool pushed = false;
    } blocking;
    RecordingCallback other;
    blocking.manager = &manager;
    blocking.otherId = manager.prepareQueue(&other);
    unsigned long const id = manager.prepareQueue(&blocking);

    ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id));
    blocking.entered.get_future().wait();
    auto removal = std::async(std::launch::async, [&] { return manager.removeQueueAsync(id); });
    // The delivery is still in the callback, so the removal may not return yet: its caller would
    // be free to delete the callback under the running call.
    EXPECT_EQ(removal.wait_for(100ms), std::future_status::timeout);
    blocking.goOn.set_value();
    ASSERT_EQ(removal.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(removal.get());
    EXPECT_TRUE(blocking.pushed);
    EXPECT_TRUE(other.waitForEvents(1));
    EXPECT_THAT(blocking.events(), ElementsAre("s1"));
}

TEST_P(TaskManagerDeliveryTest, ACallbackMayRemoveItsOwnQueue)
{
    class Removing : public RecordingCallback
    {
    public:
        void onSampleConverted(std::shared_ptr<core::media::IVideoSample> const& sample) override
        {
            RecordingCallback::onSampleConverted(sample);
            // Called on the task thread from within the delivery. Waiting for that delivery to end
            // would mean waiting for itself, so the removal has to return at once here.
            removed = manager->removeQueueAsync(id);
        }
        TaskManager* manager = nullptr;
        unsigned long id = 0;
        std::atomic<bool> removed{false};
    } removing;
    removing.manager = &manager;
    // Puts all three frames in the queue before the first is delivered, so 2 and 3 are there to be
    // dropped when the callback removes the queue.
    Held held(manager, engine);
    removing.id = manager.prepareQueue(&removing);
    for (int tag = 1; tag <= 3; ++tag)
        ASSERT_TRUE(manager.uploadFrame(frame(tag), target(), removing.id));
    held.release();
    ASSERT_TRUE(removing.waitForEvents(1));
    // The holding queue keeps its converter until the end of the test, so this is the one of the
    // removed queue; after that, s2 and s3 can no longer come.
    ASSERT_TRUE(engine.backend.waitFor([&] { return engine.backend.convertersDestroyed >= 1; }));
    EXPECT_TRUE(removing.removed.load());
    EXPECT_THAT(removing.events(), ElementsAre("s1"));
}

TEST_P(TaskManagerDeliveryTest, KeepsServingWhenACallbackOrAConversionThrows)
{
    class Throwing : public RecordingCallback
    {
    public:
        void onSampleConverted(std::shared_ptr<core::media::IVideoSample> const& sample) override
        {
            // Recorded before the throw, so the test can see that the second frame arrived
            // although the first delivery had failed.
            RecordingCallback::onSampleConverted(sample);
            throw std::runtime_error("producer failure");
        }
    } throwing;
    RecordingCallback callback;
    unsigned long const id = manager.prepareQueue(&throwing);
    unsigned long const otherId = manager.prepareQueue(&callback);
    ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id));
    ASSERT_TRUE(manager.uploadFrame(frame(2), target(), id));
    // The test converter refuses a sample that is not an image sample.
    ASSERT_TRUE(manager.uploadFrame(frame(3), nullptr, otherId));
    ASSERT_TRUE(manager.uploadFrame(frame(4), target(), otherId));
    ASSERT_TRUE(throwing.waitForEvents(2));
    ASSERT_TRUE(callback.waitForEvents(1));
    // Frame 3 fails in its conversion and leaves no event; the frame behind it in the same queue
    // is still served.
    EXPECT_THAT(callback.events(), ElementsAre("s4"));
}

INSTANTIATE_TEST_SUITE_P(Converters, TaskManagerDeliveryTest, ::testing::Values(Delivery::Direct, Delivery::Collected),
                         [](auto const& info) {
                             return std::string(info.param == Delivery::Direct ? "Direct" : "Collected");
                         });

// Uses collected delivery alone: a result exists only once checkUploaded() finds it, so the thread
// has to come back and ask. The callback is a member declared before the manager and outlives it.
class TaskManagerInFlightTest : public ::testing::Test
{
protected:
    TaskManagerInFlightTest() { engine.backend.directDelivery = false; }

    // Counts the calls made within the period, so what came before does not matter.
    int checksDuring(std::chrono::milliseconds period)
    {
        int const before = engine.backend.checkUploadedCalls.load();
        std::this_thread::sleep_for(period);
        return engine.backend.checkUploadedCalls.load() - before;
    }

    TestEngine engine;
    RecordingCallback callback;
    TaskManager manager{&engine};
};

TEST_F(TaskManagerInFlightTest, PollsWhileUploadsArePendingAndSleepsOtherwise)
{
    unsigned long const id = manager.prepareQueue(&callback);
    engine.backend.set([](Backend& b) { b.holdUploads = true; });
    ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id));
    // The count starts only when the upload is in flight; before that, the thread might still be
    // asleep.
    ASSERT_TRUE(engine.backend.waitFor([&] { return engine.backend.runTags.size() == 1; }));

    // About every 2 ms, and not in a busy loop. The lower bound is loose: on a loaded machine the thread may get
    // the processor far less often than it asks for it.
    int const polls = checksDuring(200ms);
    EXPECT_GE(polls, 3);
    EXPECT_LE(polls, 1000);
    // Nothing is pushed, nothing wakes the thread: only the polling finds the result.
    engine.backend.releaseUploads();
    ASSERT_TRUE(callback.waitForEvents(1));

    // Nothing is pending after the delivery, so the thread sleeps until the next push; the margin
    // of 3 covers checks just finishing.
    EXPECT_LE(checksDuring(200ms), 3);
}

TEST_F(TaskManagerInFlightTest, ClearDropsUploadsStillInFlight)
{
    unsigned long const id = manager.prepareQueue(&callback);
    engine.backend.set([](Backend& b) { b.holdUploads = true; });
    ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id));
    ASSERT_TRUE(manager.uploadFrame(frame(2), target(), id));
    // Both conversions have run, so the clear meets uploads in flight and not tasks still in the
    // queue.
    ASSERT_TRUE(engine.backend.waitFor([&] { return engine.backend.runTags.size() == 2; }));
    manager.clearQueueTasks(id);
    ASSERT_TRUE(manager.uploadFrame(frame(3), target(), id));
    // Frame 3 is in flight too before the uploads are let go, so all three results become ready
    // together and only the clear separates them.
    ASSERT_TRUE(engine.backend.waitFor([&] { return engine.backend.runTags.size() == 3; }));
    engine.backend.releaseUploads();
    ASSERT_TRUE(callback.waitForEvents(1));
    ASSERT_TRUE(manager.completeQueue(id));
    ASSERT_TRUE(callback.waitForDone());
    // The completion was queued after s3 had arrived, so a late s1 or s2 would show up in this
    // list.
    EXPECT_THAT(callback.events(), ElementsAre("s3", "done"));
}

TEST_F(TaskManagerInFlightTest, WaitsWithoutSpinningWhileTheConverterIsFull)
{
    unsigned long const id = manager.prepareQueue(&callback);
    ASSERT_TRUE(manager.uploadFrame(frame(1), target(), id));
    // Makes sure that the converter exists before it reports itself full.
    ASSERT_TRUE(callback.waitForEvents(1));
    engine.backend.set([](Backend& b) { b.converterFull = true; });
    ASSERT_TRUE(manager.uploadFrame(frame(2), target(), id));
    ASSERT_TRUE(manager.completeQueue(id));

    int const before = engine.backend.canUploadMoreCalls.load();
    std::this_thread::sleep_for(200ms);
    int const asked = engine.backend.canUploadMoreCalls.load() - before;
    EXPECT_GE(asked, 3) << "the thread should keep asking while it waits";
    // A pause of 1 ms allows about 200 questions in 200 ms; without one the count would be far
    // higher.
    EXPECT_LE(asked, 250) << "the thread should pause about 1 ms each time";
    // Frame 2 waits for room and is not dropped: it runs once the converter has some again.
    EXPECT_THAT(engine.backend.runs(), ElementsAre(1));

    engine.backend.set([](Backend& b) { b.converterFull = false; });
    ASSERT_TRUE(callback.waitForDone());
    EXPECT_THAT(callback.events(), ElementsAre("s1", "s2", "done"));
}

// A kind of context, whether it reports itself healthy, and whether the manager is expected to
// take work on it. Health counts for OpenGL alone: the unhealthy Metal context still serves.
struct StartCase
{
    char const* name;
    core::video::render::Type type;
    bool healthy;
    bool serves;
};

class TaskManagerStartTest : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(TaskManagerStartTest, ServesOnlyWhenTheContextCan)
{
    TestEngine engine(GetParam().type, GetParam().healthy);
    RecordingCallback callback;
    TaskManager manager(&engine);
    unsigned long const id = manager.prepareQueue(&callback);
    // An id is handed out even when the thread does not serve; it is the pushes that are refused
    // then.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(manager.completeQueue(id), GetParam().serves);
    EXPECT_EQ(manager.uploadFrame(frame(1), target(), id), GetParam().serves);
    auto record = std::make_shared<ThreadNotingResource::Record>();
    std::shared_ptr<core::video::render::IResource> resource = std::make_shared<ThreadNotingResource>(record);
    EXPECT_EQ(manager.releaseResourceAsync(std::move(resource), id), GetParam().serves);
    // The reference is taken exactly when the release was accepted, so after a refusal the caller
    // still owns the resource.
    EXPECT_EQ(resource == nullptr, GetParam().serves);
    if (GetParam().serves) {
        // The completion and the sample. Where nothing is served there is no event to wait for.
        EXPECT_TRUE(callback.waitForEvents(2));
    }
}

// The test contexts make no OpenGL context current, so an OpenGL engine's thread finds no OpenGL 3.3 functions.
INSTANTIATE_TEST_SUITE_P(
    Contexts, TaskManagerStartTest,
    ::testing::Values(StartCase{"Software", core::video::render::Type::Software, true, true},
                      StartCase{"Metal", core::video::render::Type::Metal, true, true},
                      StartCase{"UnhealthyMetal", core::video::render::Type::Metal, false, true},
                      StartCase{"UnhealthyOpenGL", core::video::render::Type::OpenGL, false, false},
                      StartCase{"OpenGLWithoutFunctions", core::video::render::Type::OpenGL, true, false}),
    [](auto const& info) { return std::string(info.param.name); });
