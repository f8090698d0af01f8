// Producers pushing from several threads while queues are removed and made again: nothing may reach a callback
// once removeQueueAsync() has returned, and the callback objects are destroyed right after it.

#include "libcore/video/render/cpu_engine.h"
#include "libcore/video/render/queue_thread.h"
#include "libcore/video/render/task_manager.h"
#include "libcore/video/render/tasks.h"

#include "tests/libcore/video/render/task_test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <set>

using namespace task_test;
using core::video::render::ColorConversionTask;
using core::video::render::ITask;
using core::video::render::QueueThread;
using core::video::render::TaskManager;
using ::testing::ElementsAre;

namespace {

// Lives as long as the test; the callback that reports into it does not.
struct Generation
{
    // Numbered from 1 in the order the generations are made. Frames carry this number, which shows
    // whose queue a delivered sample came from.
    int tag = 0;
    // Set once removeQueueAsync() has returned and before the callback is deleted; a call that
    // finds it set came too late.
    std::atomic<bool> removed{false};
    std::atomic<int> late{0};
    std::atomic<int> wrongQueue{0};
    std::atomic<int> delivered{0};
};

// Collects the distinct threads something happened on. ids() returns a copy made under the lock,
// so the caller can compare it while other threads still add to the set.
class Threads
{
public:
    void note(std::thread::id id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.insert(id);
    }
    std::set<std::thread::id> ids() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }

private:
    mutable std::mutex m_mutex;
    std::set<std::thread::id> m_ids;
};

class GenerationCallback : public media::IVideoSampleCallback
{
public:
    GenerationCallback(Generation& generation, Threads& threads) : m_generation(generation), m_threads(threads) {}
    ~GenerationCallback() override { m_alive = 0; }

    // Ids are used again for later queues, so a sample could end up with the callback of another
    // generation; comparing the tags would show that.
    void onSampleConverted(std::shared_ptr<media::IVideoSample> const& sample) override
    {
        check();
        if (tagOf(*sample) != m_generation.tag)
            ++m_generation.wrongQueue;
        ++m_generation.delivered;
        m_threads.note(std::this_thread::get_id());
    }
    void onQueueCompleted() override { check(); }

private:
    // Shared by both kinds of notification, because a completion that arrives after the removal is
    // as wrong as a sample.
    void check()
    {
        if (m_alive != AliveMark || m_generation.removed.load())
            ++m_generation.late;
    }

    static constexpr unsigned AliveMark = 0x5eed;
    unsigned m_alive = AliveMark;
    Generation& m_generation;
    Threads& m_threads;
};

// A resource that notes where it went, unless it was refused and dropped by its producer.
class NotingResource : public render::IResource
{
public:
    NotingResource(Threads& threads, std::atomic<int>& alive) : m_threads(threads), m_alive(alive) { ++m_alive; }
    // A refused resource dies on the producer's thread, which must not be noted or the final
    // comparison with the delivery threads would fail. It still counts down m_alive, so a leak
    // shows either way.
    ~NotingResource() override
    {
        if (!refused)
            m_threads.note(std::this_thread::get_id());
        --m_alive;
    }

    bool refused = false;

private:
    Threads& m_threads;
    std::atomic<int>& m_alive;
};

enum class Engine
{
    // The test engine delivers from inside run() in the first case and through checkUploaded() in
    // the second; the third uses the software engine.
    TestDirect,
    TestCollected,
    Cpu,
};

class TaskManagerStressTest : public ::testing::TestWithParam<Engine>
{
};

TEST_P(TaskManagerStressTest, NothingReachesACallbackAfterItsQueueIsRemoved)
{
    TestEngine testEngine;
    testEngine.backend.directDelivery = GetParam() == Engine::TestDirect;
    core::video::render::CpuEngine cpuEngine;
    render::IEngine* const engine = GetParam() == Engine::Cpu ? static_cast<render::IEngine*>(&cpuEngine) : &testEngine;

    std::mutex generationsMutex;
    // A deque leaves its elements where they are when it grows at the end. Callbacks and pushers
    // hold on to their generation while other owners add more, which a vector would not allow.
    std::deque<Generation> generations;
    Threads deliveryThreads;
    Threads releaseThreads;
    std::atomic<int> resourcesAlive{0};
    std::atomic<int> removalsRefused{0};
    std::atomic<int> generationCount{0};

    {
        // Declared after the counters and destroyed before they are read: the task thread has then
        // ended, so no delivery or release can still change a number.
        TaskManager manager(engine);
        auto const deadline = std::chrono::steady_clock::now() + 600ms;
        // Each owner goes on until the deadline, and through two generations at least, so that a slow machine
        // still stresses queues coming and going.
        auto owner = [&](int ownerIndex) {
            // When the deadline has passed during the first generation, made is 1 and the loop
            // still runs once more; with three owners that gives at least six generations.
            for (int made = 0; made < 2 || std::chrono::steady_clock::now() < deadline; ++made) {
                Generation* generation = nullptr;
                {
                    std::lock_guard<std::mutex> lock(generationsMutex);
                    generations.emplace_back();
                    generation = &generations.back();
                    generation->tag = int(generations.size());
                }
                ++generationCount;
                auto* const callback = new GenerationCallback(*generation, deliveryThreads);
                // The first owner asks for room for 16 tasks; the others pass 0 and get the
                // default bound, so pushes are refused sooner there.
                unsigned long const id = manager.prepareQueue(callback, ownerIndex == 0 ? 16 : 0);

                // The id and the generation are captured by value, the rest by reference; that
                // holds because the owner joins both pushers before its locals go.
                auto pusher = [&, id, generation](int pusherIndex) {
                    for (int i = 0; i < 12; ++i) {
                        manager.uploadFrame(frame(generation->tag), target(), id);
                        // Completions at i = 0, 5 and 10 from pusher 0 and at 1, 6 and 11 from
                        // pusher 1, so they fall between the other's frames.
                        if (i % 5 == pusherIndex)
                            manager.completeQueue(id);
                        // Every third generation is cleared once, in the middle of the pushing.
                        if (i == 7 && pusherIndex == 1 && generation->tag % 3 == 0)
                            manager.clearQueueTasks(id);
                        if (i % 4 == pusherIndex) {
                            auto* const noting = new NotingResource(releaseThreads, resourcesAlive);
                            std::shared_ptr<render::IResource> resource(noting);
                            // After an accepted release the task thread may already have destroyed
                            // the resource, so noting is touched only on refusal, when the
                            // reference is still held here. The mark has to be set before reset()
                            // runs the destructor.
                            if (!manager.releaseResourceAsync(std::move(resource), id)) {
                                noting->refused = true;
                                resource.reset();
                            }
                        }
                        if (i % 3 == 0)
                            std::this_thread::yield();
                    }
                };
                std::thread first(pusher, 0);
                std::thread second(pusher, 1);
                first.join();
                second.join();

                // Both producers are joined first, so nobody pushes to this id after the removal,
                // when another owner may be given it.
                if (!manager.removeQueueAsync(id))
                    ++removalsRefused;
                // The order matters: the flag turns any further call into a late one, and only
                // then does the callback go.
                generation->removed.store(true);
                delete callback;
            }
        };
        std::vector<std::thread> owners;
        for (int i = 0; i < 3; ++i)
            owners.emplace_back(owner, i);
        for (auto& thread : owners)
            thread.join();
    }

    int late = 0;
    int wrongQueue = 0;
    int delivered = 0;
    for (Generation const& generation : generations) {
        late += generation.late.load();
        wrongQueue += generation.wrongQueue.load();
        delivered += generation.delivered.load();
    }
    RecordProperty("generations", generationCount.load());
    RecordProperty("delivered", delivered);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(wrongQueue, 0);
    EXPECT_EQ(removalsRefused.load(), 0);
    // The loop above guarantees six, so this fails only if owners stopped early.
    EXPECT_GT(generationCount.load(), 3);
    EXPECT_GT(delivered, 0);
    EXPECT_EQ(resourcesAlive.load(), 0);
    // Every delivery and every queued release happened on the one task thread.
    EXPECT_EQ(deliveryThreads.ids().size(), 1u);
    std::set<std::thread::id> const released = releaseThreads.ids();
    // Every release may have been refused, in which case no thread was noted; otherwise it has to
    // be the delivering thread alone.
    EXPECT_TRUE(released.empty() || released == deliveryThreads.ids());
}

INSTANTIATE_TEST_SUITE_P(Engines, TaskManagerStressTest,
                         ::testing::Values(Engine::TestDirect, Engine::TestCollected, Engine::Cpu),
                         [](auto const& info) {
                             switch (info.param) {
                             case Engine::TestDirect:
                                 return std::string("TestDirect");
                             case Engine::TestCollected:
                                 return std::string("TestCollected");
                             case Engine::Cpu:
                                 // Leaves the switch for the return below it, which gives every
                                 // path a name. GoogleTest accepts only letters, digits and
                                 // underscores here.
                                 break;
                             }
                             return std::string("Cpu");
                         });

} // namespace

TEST(QueueThreadStopTest, RefusesPushesOnceStoppedAndFinishesTheCurrentTaskFirst)
{
    TestEngine engine;
    RecordingCallback callback;
    QueueThread thread(&engine);
    thread.startAndWait();
    ASSERT_TRUE(thread.isServing());
    unsigned long const id = thread.createQueue(&callback, 0);

    // Armed before the push, so the thread cannot run through the conversion before the block is
    // in place.
    engine.backend.block(1);
    ASSERT_TRUE(thread.pushTask(QSharedPointer<ITask>(new ColorConversionTask(frame(1), target(), id)), id));
    ASSERT_TRUE(engine.backend.waitBlocked());

    std::atomic<bool> stopped{false};
    std::atomic<int> acceptedAfterStop{0};
    std::atomic<int> refusedAfterStop{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < 3; ++p) {
        producers.emplace_back([&] {
            // On until well after stop() has returned.
            auto const deadline = std::chrono::steady_clock::now() + 10s;
            int afterStop = 0;
            while (afterStop < 50 && std::chrono::steady_clock::now() < deadline) {
                // Read before the push and not after it: a push that overlaps the end of stop()
                // may rightly be accepted, so only those begun after stop() returned are counted.
                bool const after = stopped.load();
                bool const accepted =
                    thread.pushTask(QSharedPointer<ITask>(new ColorConversionTask(frame(2), target(), id)), id);
                if (after) {
                    ++afterStop;
                    ++(accepted ? acceptedAfterStop : refusedAfterStop);
                }
                std::this_thread::sleep_for(100us);
            }
        });
    }

    // stop() waits for the blocked conversion, which this thread has yet to release, so it has to
    // run on another one.
    auto stopping = std::async(std::launch::async, [&] {
        thread.stop();
        stopped.store(true);
    });
    // The current task is released only once stop() has taken effect: on a loaded machine the stopping thread may
    // start late, and tasks released before it would rightly run.
    auto const stopDeadline = std::chrono::steady_clock::now() + 10s;
    // isServing() turns false while the conversion is still blocked, which tells that stop() has
    // been entered and takes effect before it returns.
    while (thread.isServing() && std::chrono::steady_clock::now() < stopDeadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(thread.isServing());
    EXPECT_EQ(stopping.wait_for(100ms), std::future_status::timeout) << "stop() did not wait for the current task";
    engine.backend.unblock();
    stopping.get();
    for (auto& producer : producers)
        producer.join();

    EXPECT_FALSE(thread.isServing());
    EXPECT_EQ(acceptedAfterStop.load(), 0);
    EXPECT_GT(refusedAfterStop.load(), 0);
    // The conversion under way was finished and delivered; nothing queued behind it was started.
    EXPECT_THAT(engine.backend.runs(), ElementsAre(1));
    EXPECT_TRUE(callback.waitForEvents(1));
    EXPECT_FALSE(thread.removeQueueAsync(id + 1));
}
