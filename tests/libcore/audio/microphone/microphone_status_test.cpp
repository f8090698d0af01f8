/*
 * These tests check how an engine microphone follows the status of its capture. A status set on a
 * short-lived device thread is delivered when the test's thread processes its events; after that
 * the active state, the number of change signals and the global error queue are compared with a
 * table. A last test covers a capture that is already running when the microphone is made.
 */
#include "libcore/audio/microphone/microphone.h"

#include "libcore/media/microphones/mac/microphone.h"
#include "libcore/misc/error_queue/error.h"
#include "libcore/misc/error_queue/error_notification_queue.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

namespace microphone_status_test {

using core::media::microphones::Status;

// The queue is shared by the whole process, so records left from before would be taken for those
// of the first step. popError returns null once it is empty.
void drainErrors()
{
    while (core::error::ErrorNotificationQueue::instance().popError()) {
    }
}

// A capture microphone whose status a device thread changes, with the engine microphone on it.
struct Capture
{
    Capture() : capture(std::make_shared<core::media::microphones::Microphone>(name(), name())), microphone(capture) {}

    static QString name() { return QStringLiteral("Headset Microphone"); }

    // As a device does: from its own thread; the change reaches the microphone through its thread's events.
    void setStatusFromDevice(int status)
    {
        // Joining first means the status is already set when the events are processed, so the
        // caller sees its effect on return.
        std::thread device([&] { capture->setStatus(Status(status)); });
        device.join();
        QCoreApplication::processEvents();
    }

    // Must stay declared before microphone: members are initialised in declaration order, and the
    // microphone is built from it.
    std::shared_ptr<core::media::microphones::Microphone> capture;
    core::audio::microphone::Microphone microphone;
};

TEST(MicrophoneStatus, ActiveFollowsTheCaptureAndFailuresQueueTheirKind)
{
    // An empty error means that the step must leave the queue empty.
    struct Step
    {
        int status;
        bool active;
        std::optional<int> error;
    };
    drainErrors();
    Capture capture;
    EXPECT_FALSE(capture.microphone.isActive());
    int changes = 0;
    bool onOwnThread = true;
    // Connected without a context object, the lambda runs in whichever thread emits, so
    // currentThread shows where the signal came from.
    QObject::connect(&capture.microphone, &core::audio::microphone::IMicrophone::activeStateChanged, [&] {
        ++changes;
        onOwnThread = onOwnThread && QThread::currentThread() == capture.microphone.thread();
    });

    // Only status 1 is active. Statuses 2 to 8 queue errors 0 to 6, and 12 gives 6 as well; 9 and
    // 0 stop without an error.
    Step const steps[] = {{1, true, {}},  {9, false, {}}, {2, false, 0}, {1, true, {}}, {3, false, 1},
                          {4, false, 2},  {5, false, 3},  {6, false, 4}, {7, false, 5}, {8, false, 6},
                          {12, false, 6}, {1, true, {}},  {0, false, {}}};
    bool wasActive = false;
    for (Step const& step : steps) {
        SCOPED_TRACE(step.status);
        int const before = changes;
        capture.setStatusFromDevice(step.status);
        EXPECT_EQ(capture.microphone.isActive(), step.active);
        // Going from 3 to 4 stays inactive, so no signal is due, yet a new error is.
        EXPECT_EQ(changes - before, step.active != wasActive ? 1 : 0);
        wasActive = step.active;

        std::shared_ptr<core::error::IError> const error = core::error::ErrorNotificationQueue::instance().popError();
        if (!step.error) {
            EXPECT_FALSE(error);
            continue;
        }
        ASSERT_TRUE(error);
        // The static_cast below is valid only for this kind, so a mismatch has to end the test
        // here.
        ASSERT_EQ(error->kind(), core::error::Microphone::Kind);
        auto const& record = static_cast<core::error::Microphone const&>(*error);
        EXPECT_EQ(int(record.microphoneErrorType()), *step.error);
        EXPECT_EQ(record.name(), Capture::name());
        EXPECT_FALSE(record.platformError().isValid());
        EXPECT_FALSE(core::error::ErrorNotificationQueue::instance().popError()) << "one record per change";
    }
    EXPECT_TRUE(onOwnThread);
}

TEST(MicrophoneStatus, AMicrophoneOnARunningCaptureStartsActive)
{
    auto const capture = std::make_shared<core::media::microphones::Microphone>(Capture::name(), Capture::name());
    // Set before the microphone exists and with no events processed afterwards, so the microphone
    // has to take the state over as it is constructed.
    capture->setStatus(Status::Capturing);
    core::audio::microphone::Microphone microphone(capture);
    EXPECT_TRUE(microphone.isActive());
}

} // namespace microphone_status_test

VZ_USE_TEST_MAIN(core_application);
