// The phone source over a real client of the phone link's factory whose channel fails at once (no web API): the
// failure's text over the layer, three automatic reconnections each 10 s after a failure on a wait the test runs
// out itself, then the text alone; the preview mode following the layer's active flag.

#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/phone/client.h"
#include "libcore/media/p2p/phone/factory.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/pocket_stage_source.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::media::p2p::channel::IClient;
using core::video::source::PocketStage;
using core::video::source::Source;
using core::video::source::info::PocketStageInfo;
namespace factory = core::media::p2p::factory;

// The reconnect wait, run out by the test.
class ManualTimer : public PocketStage::Timer
{
public:
    // The timer is handed over to the source as a unique_ptr, so it passes its own address out for
    // the test to keep. That pointer is valid only as long as the source owns the timer.
    explicit ManualTimer(ManualTimer** self) { *self = this; }
    void start(int ms) override
    {
        active = true;
        remaining = ms;
        ++starts;
    }
    // The remaining time is left as it was, so isActive alone tells whether a wait runs.
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    int remainingMs() const override { return remaining; }
    // Plays the end of the wait. The flag is cleared before the callback, as for a single-shot
    // timer that has expired; clearing it afterwards would wipe out a wait that the callback
    // itself had started.
    void fire()
    {
        active = false;
        onTimeout();
    }

    bool active = false;
    int remaining = 0;
    // Counts the waits over the timer's whole life, so a retry too many shows up even after it has
    // ended.
    int starts = 0;
};

// The factory is set up before the test body and torn down after it, so sources that are locals of
// the body are gone before deinitialize runs.
class PocketStageTest : public ::testing::Test
{
protected:
    void SetUp() override { factory::initialize({}); }
    void TearDown() override { factory::deinitialize(); }
};

TEST_F(PocketStageTest, RetriesThreeTimesThenShowsTheFailureAlone)
{
    QSharedPointer<PocketStageInfo> const info(new PocketStageInfo("Phone", "phone-guid", 15));
    ManualTimer* timer = nullptr;
    std::unique_ptr<PocketStage> source;
    // The source is made inside the captured section so that the log records of its first failure
    // are collected too.
    auto const records = test_support::recordsLoggedBy([&] {
        source = std::make_unique<PocketStage>(nullptr, info, 7, std::make_unique<ManualTimer>(&timer));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(attempt);
            // A failed ASSERT here leaves the lambda, not the test, so the checks after the
            // capture still run.
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return timer->isActive(); }, 5000));
            // The count has already gone up when the wait starts: it reads 1 during the wait that
            // follows the first failure.
            EXPECT_EQ(source->reconnectAttempts(), attempt);
            EXPECT_EQ(source->state(), Source::Failed);
            EXPECT_TRUE(info->hasError());
            EXPECT_EQ(source->client()->state(), IClient::Disconnected);
            // The countdown shows whole seconds, rounded down: 7900 ms reads as 7.
            timer->remaining = 7900;
            EXPECT_EQ(source->userMessage(), "Connection failed. System error.\nReconnect in 7...");
            EXPECT_FALSE(source->currentFrame());
            // Ends the wait, which makes the source connect again; that attempt fails like the one
            // before and leads to the next round of the loop.
            timer->fire();
        }
        // The fourth failure: no more waits.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return info->hasError(); }, 5000));
        // The condition can't come true, so this simply runs events for 100 ms, time in which a
        // fourth wait would show itself.
        test_support::eventuallyRunningEvents([] { return false; }, 100);
    });
    EXPECT_EQ(timer->starts, 3);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(source->userMessage(), "Connection failed. System error.");
    std::vector<std::string> restarts;
    for (auto const& record : records) {
        // rfind with position 0 can match only at the start of the text, so this is a prefix test.
        if (record.text.rfind("Restart in ", 0) == 0)
            restarts.push_back(record.text);
    }
    EXPECT_EQ(restarts, (std::vector<std::string>{"Restart in 10 attempt:1", "Restart in 10 attempt:2",
                                                  "Restart in 10 attempt:3"}));

    // A reconnection by the user counts from 0 again.
    source->restart(false);
    // The count stood at 3 with no wait left. After restart the next failure starts a wait again,
    // as attempt 1.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return timer->isActive(); }, 5000));
    EXPECT_EQ(source->reconnectAttempts(), 1);
}

TEST_F(PocketStageTest, TellsEachFailureAndTheCountdown)
{
    struct Case
    {
        // Held as a number and cast to the client's error code when it is set.
        int code;
        bool waiting;
        char const* text;
    };
    // Several codes share a text: 3 and 11, 6 and 8, 7 and 9. Codes 0 and 12 have none of their
    // own, so code 12 with a wait gives the countdown alone, without a leading line break.
    Case const cases[] = {
        {0, false, ""},
        {1, false, "Connection failed. System error."},
        {2, false, "Connection failed. Invalid format."},
        {3, false, "Connection failed. Network error."},
        {11, false, "Connection failed. Network error."},
        {4, false, "Connection failed. Access denied."},
        {5, false, "Connection failed. Back/cyclic connection is not allowed"},
        {6, false, "Connection failed. No remote device or expired channel."},
        {8, false, "Connection failed. No remote device or expired channel."},
        {7, false, "Connection closed by remote device."},
        {9, false, "Connection closed by remote device."},
        {10, false, "Connection failed. Device limit exceeded."},
        {12, true, "Reconnect in 3..."},
        {3, true, "Connection failed. Network error.\nReconnect in 3..."},
    };
    QSharedPointer<PocketStageInfo> const info(new PocketStageInfo("Phone", "phone-codes", 15));
    ManualTimer* timer = nullptr;
    PocketStage source(nullptr, info, 8, std::make_unique<ManualTimer>(&timer));
    // The failure of the channel itself first, so that the codes below are the only ones.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return timer->isActive(); }, 5000));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.code);
        // The fields are set directly instead of through start, so the message can be checked with
        // and without a wait while no real time passes. 3999 ms must read as 3, not 4.
        timer->active = c.waiting;
        timer->remaining = 3999;
        // Resetting first keeps the code of one case from carrying over into the next.
        source.client()->reset();
        source.client()->setErrorCode(IClient::ErrorCode(c.code));
        EXPECT_EQ(source.userMessage().toStdString(), c.text);
    }
    // Lets whatever the calls above have queued run while the source and its client still exist.
    QCoreApplication::processEvents();
}

TEST_F(PocketStageTest, AnInactiveLayerPreviews)
{
    QSharedPointer<PocketStageInfo> const info(new PocketStageInfo("Phone", "phone-active", 15));
    ManualTimer* timer = nullptr;
    PocketStage source(nullptr, info, 9, std::make_unique<ManualTimer>(&timer));
    bool const previewAtStart = source.client()->isPreviewMode();
    // The starting value of the active flag is not fixed here, only that preview is its opposite.
    EXPECT_EQ(previewAtStart, !source.isActive());
    source.setActive(false);
    EXPECT_TRUE(source.client()->isPreviewMode());
    source.setActive(true);
    EXPECT_FALSE(source.client()->isPreviewMode());
    EXPECT_TRUE(source.isCroppedAtHubLevel());
    EXPECT_TRUE(source.hasAudio());
}

TEST_F(PocketStageTest, DrawsThroughTheDevicesCrop)
{
    QSharedPointer<PocketStageInfo> const info(new PocketStageInfo("Phone", "phone-crop", 15));
    ManualTimer* timer = nullptr;
    PocketStage source(nullptr, info, 11, std::make_unique<ManualTimer>(&timer));
    // The channel's failure is still queued: the client is attached to its device's hub.
    source.setCroppedRect(QRectF(0.5, 0, 0.5, 0.5));
    EXPECT_EQ(source.croppedRect(), QRectF(0.5, 0, 0.5, 0.5));
    source.client()->reset();
    source.client()->setState(IClient::Connected);
    EXPECT_FALSE(source.currentFrame()) << "no picture yet";
    // Connected without a picture counts as loading; the first frame set below is what makes the
    // source ready.
    EXPECT_EQ(source.state(), Source::Loading);
    QImage picture(800, 600, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    source.client()->setCurrentVideoFrame(std::make_shared<core::media::ImageSample>(picture));
    EXPECT_EQ(source.state(), Source::Ready);
    QSizeF size;
    source.draw(nullptr, QRectF(0, 0, 100, 100), &size, nullptr);
    // The crop is half the width and half the height of the 800 by 600 picture, so 400 by 300 is
    // reported. The null painter shows that the size can be had without drawing.
    EXPECT_EQ(size, QSizeF(400, 300));
    source.client()->setErrorCode(IClient::NetworkError);
    EXPECT_FALSE(source.currentFrame()) << "no picture with a failure";
    QCoreApplication::processEvents();
}

// A plain TEST without the fixture, so factory::initialize is not called here and the source ends
// up with no client.
TEST(PocketStageWithoutFactory, ShowsASystemError)
{
    QSharedPointer<PocketStageInfo> const info(new PocketStageInfo("Phone", "phone-none", 15));
    PocketStage source(nullptr, info, 10);
    EXPECT_FALSE(source.client());
    EXPECT_EQ(source.state(), Source::Failed);
    EXPECT_TRUE(info->hasError());
    EXPECT_EQ(source.userMessage(), "Connection failed. System error.");
    std::vector<float> out(4, 7.0f);
    // Two frames of two values fill the four floats. They must keep their 7, so a source without a
    // client leaves the buffer alone instead of writing silence.
    source.readAudio(out.data(), 2);
    EXPECT_EQ(out, std::vector<float>(4, 7.0f));
}

} // namespace
