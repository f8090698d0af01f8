/*
 * Checks how TaskQueue limits, orders, hands out and drops tasks, and how its callback is switched
 * on and off, with the test itself as both producer and consumer on one thread. The helpers build
 * tasks whose frame start time serves as an identity, so a task taken out can be matched with the
 * one pushed. The last test looks at the task classes alone, without a queue.
 */
#include "libcore/video/render/task_queue.h"
#include "libcore/video/render/tasks.h"

#include "tests/libcore/video/render/task_test_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace task_test;
using core::video::render::ClearQueueTask;
using core::video::render::ColorConversionTask;
using core::video::render::FlushQueueTask;
using core::video::render::ITask;
using core::video::render::ReleaseResourceTask;
using core::video::render::TaskQueue;

namespace {

QSharedPointer<ITask> conversion(int tag)
{
    return QSharedPointer<ITask>(new ColorConversionTask(frame(tag), target(), 0));
}

QSharedPointer<ITask> transfer()
{
    return QSharedPointer<ITask>(new ITask(ITask::Transfer, nullptr, nullptr, 0));
}

// Gives -1 for a null task. A task without a frame, such as one from transfer(), must not be
// passed, since frame() is dereferenced.
int tagOfTask(QSharedPointer<ITask> const& task)
{
    return task ? int(task->frame()->startTime().count()) : -1;
}

} // namespace

TEST(TaskQueueTest, BoundsTransfersOnlyCountingEveryHeldTask)
{
    TaskQueue queue(nullptr, 3);
    int pushed = 0;
    // Without a context object the functor runs inside the emitting call, so the count is up to
    // date as soon as pushTask() returns.
    QObject::connect(&queue, &TaskQueue::taskPushed, [&] { ++pushed; });

    EXPECT_TRUE(queue.pushTask(conversion(1)));
    EXPECT_TRUE(queue.pushTask(QSharedPointer<ITask>(new FlushQueueTask(0))));
    EXPECT_TRUE(queue.pushTask(transfer()));
    // Three held, of which one is a flush: no more transfers of either kind.
    EXPECT_FALSE(queue.pushTask(conversion(2)));
    EXPECT_FALSE(queue.pushTask(transfer()));
    // Clear and release tasks get in although the limit of three is reached. With the conversion,
    // flush and transfer that makes five held; the three refused pushes, the null one included,
    // must not emit taskPushed.
    EXPECT_TRUE(queue.pushTask(QSharedPointer<ITask>(new ClearQueueTask(0, false))));
    EXPECT_TRUE(queue.pushTask(QSharedPointer<ITask>(new ReleaseResourceTask(nullptr, 0))));
    EXPECT_FALSE(queue.pushTask(QSharedPointer<ITask>()));
    EXPECT_EQ(queue.size(), 5u);
    EXPECT_EQ(pushed, 5);

    // Zero means no limit: 50 more conversions join the five already held, giving 55.
    queue.setMaxSize(0);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(queue.pushTask(conversion(i)));
    EXPECT_EQ(queue.size(), 55u);
}

TEST(TaskQueueTest, GivesOutTasksOldestFirstUntilMarkedForRemoval)
{
    TaskQueue queue(nullptr, 0);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_FALSE(queue.frontTask());
    EXPECT_FALSE(queue.popTask());
    for (int tag = 1; tag <= 3; ++tag)
        queue.pushTask(conversion(tag));

    EXPECT_EQ(tagOfTask(queue.frontTask()), 1);
    EXPECT_EQ(tagOfTask(queue.popTask()), 1);
    EXPECT_EQ(tagOfTask(queue.frontTask()), 2);
    EXPECT_EQ(queue.size(), 2u);

    // Tasks 2 and 3 stay in the queue and in its size, but can no longer be had; clear() is what
    // drops them.
    queue.markForRemove();
    EXPECT_TRUE(queue.isMarkedForRemove());
    EXPECT_FALSE(queue.frontTask());
    EXPECT_FALSE(queue.popTask());
    EXPECT_EQ(queue.size(), 2u);

    queue.clear();
    EXPECT_TRUE(queue.isEmpty());
}

TEST(TaskQueueTest, TakesAMovedTaskOnlyWhenAccepted)
{
    TaskQueue queue(nullptr, 1);
    QSharedPointer<ITask> first = conversion(1);
    EXPECT_TRUE(queue.pushTask(std::move(first)));
    EXPECT_FALSE(first);
    // The single place is taken by the first task. A refused push must leave the caller's pointer
    // filled, or the task would be lost.
    QSharedPointer<ITask> second = conversion(2);
    EXPECT_FALSE(queue.pushTask(std::move(second)));
    EXPECT_EQ(tagOfTask(second), 2);
}

TEST(TaskQueueTest, ClearingDropsWhatTheTasksHold)
{
    auto record = std::make_shared<ThreadNotingResource::Record>();
    TaskQueue queue(nullptr, 0);
    // The task holds the sole reference to the resource, so dropping the task destroys it. The
    // record is shared separately and can still be read afterwards.
    queue.pushTask(QSharedPointer<ITask>(new ReleaseResourceTask(std::make_shared<ThreadNotingResource>(record), 0)));
    EXPECT_FALSE(record->isDestroyed());
    queue.clear();
    EXPECT_TRUE(record->isDestroyed());
}

TEST(TaskQueueTest, CallbackSwitchesNestAndRemovalClearsIt)
{
    RecordingCallback callback;
    TaskQueue queue(&callback, 0);
    queue.lockCallback();
    EXPECT_EQ(queue.callback(), &callback);
    // Switching off is counted: after two calls, the first switch on leaves one outstanding and
    // the callback stays hidden.
    queue.setCallbackEnabled(false);
    queue.setCallbackEnabled(false);
    EXPECT_EQ(queue.callback(), nullptr);
    queue.setCallbackEnabled(true);
    EXPECT_EQ(queue.callback(), nullptr);
    queue.setCallbackEnabled(true);
    EXPECT_EQ(queue.callback(), &callback);
    // Switching on what is on changes nothing.
    queue.setCallbackEnabled(true);
    // Had the surplus switch on been counted, this one switch off would not be enough to hide the
    // callback.
    queue.setCallbackEnabled(false);
    EXPECT_EQ(queue.callback(), nullptr);
    queue.setCallbackEnabled(true);
    queue.setCallback(nullptr);
    EXPECT_EQ(queue.callback(), nullptr);
    queue.unlockCallback();
}

TEST(TaskQueueTest, TasksCarryWhatTheyWereMadeWith)
{
    auto const converted = frame(5);
    auto const into = target();
    ColorConversionTask const conversionTask(converted, into, 7);
    EXPECT_EQ(conversionTask.type(), ITask::ColorConversion);
    EXPECT_EQ(conversionTask.frame(), converted);
    EXPECT_EQ(conversionTask.sample(), into);
    EXPECT_EQ(conversionTask.queueId(), 7u);

    FlushQueueTask const flush(2);
    EXPECT_EQ(flush.type(), ITask::FlushQueue);
    EXPECT_FALSE(flush.frame());
    EXPECT_FALSE(flush.sample());

    ClearQueueTask const clear(3, true);
    EXPECT_EQ(clear.type(), ITask::ClearQueue);
    EXPECT_TRUE(clear.keepCallbackOff());
    EXPECT_EQ(clear.queueId(), 3u);

    auto record = std::make_shared<ThreadNotingResource::Record>();
    ReleaseResourceTask release(std::make_shared<ThreadNotingResource>(record), 4);
    EXPECT_EQ(release.type(), ITask::ReleaseResource);
    EXPECT_TRUE(release.resource());
    // The result is not kept, so the last reference goes here and the resource is destroyed before
    // the next check.
    release.takeResource();
    EXPECT_TRUE(record->isDestroyed());
    EXPECT_FALSE(release.resource());
}
