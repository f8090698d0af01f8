// A capture session is stopped, restarted and destroyed while frames arrive and while other threads still hold and
// release frames: once stopRunning returns no callback runs, and buffers released later go back safely.

#include "capture_test_helpers.h"

#include <linux/videodev2.h>

#include <atomic>
#include <deque>
#include <thread>

using namespace capture_test;
namespace pf = media::pixel_format;

namespace {

#ifdef VZ_TSAN
constexpr int kRounds = 6;
#else
constexpr int kRounds = 20;
#endif

// Takes frames from the capture thread and lets go of them on a thread of its own, as the render thread does.
class Releaser
{
public:
    Releaser()
        : m_thread([this] {
              while (!m_stop) {
                  std::deque<media::Ref<media::SampleBuffer>> batch;
                  {
                      std::lock_guard<std::mutex> lock(m_mutex);
                      batch.swap(m_held);
                  }
                  for (auto& frame : batch) {
                      // Reading the pixels while the session may be stopping.
                      if (auto* pixels = frame->pixelBuffer()) {
                          if (pixels->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly)) {
                              volatile std::uint8_t first = pixels->baseAddress()[0];
                              (void)first;
                              pixels->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
                          }
                      }
                  }
                  batch.clear();
                  std::this_thread::sleep_for(2ms);
              }
          })
    {}
    ~Releaser()
    {
        m_stop = true;
        m_thread.join();
    }
    void hold(media::SampleBuffer* sample)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_held.size() < 6) {
            m_held.push_back(media::Ref<media::SampleBuffer>::retain(sample));
        }
    }

private:
    std::mutex m_mutex;
    std::deque<media::Ref<media::SampleBuffer>> m_held;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

using CaptureSessionConcurrency = SyntheticCameraTest;

TEST_F(CaptureSessionConcurrency, NoCallbackAfterStopWhileFramesArrive)
{
    auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
    auto format = formatOf(*device, V4L2_PIX_FMT_NV12, 640, 480);
    ASSERT_TRUE(format);
    Releaser releaser;
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    FrameSink sink;
    RunningSession running;
    running.onSample = [&](media::SampleBuffer* sample) {
        if (stopped) {
            ++late;
        }
        releaser.hold(sample);
        sink.receive(sample);
    };
    // Converted frames, so that the pool and the device ring are both in play.
    ASSERT_TRUE(running.start(synthetic::defaultDeviceUniqueID, *format, sink, {pf::BGRA, 320, 240},
                              media::MediaTime::make(1, 60)));
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(sink.waitForFrames(sink.count() + 2, 20s)) << "round " << round;
        running.session.stopRunning();
        stopped = true;
        std::this_thread::sleep_for(5ms);
        EXPECT_FALSE(running.session.isRunning());
        stopped = false;
        running.session.startRunning();
    }
    running.session.stopRunning();
    stopped = true;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(late, 0);
}

TEST_F(CaptureSessionConcurrency, FramesOutliveTheirSessionAndUnplugRacesStop)
{
    for (int round = 0; round < kRounds; ++round) {
        synthetic::reset();
        auto device = deviceWithID(synthetic::defaultDeviceUniqueID);
        auto format = formatOf(*device, V4L2_PIX_FMT_YUYV, 640, 480);
        ASSERT_TRUE(format);
        auto releaser = std::make_unique<Releaser>();
        FrameSink sink(3);
        {
            RunningSession running;
            running.onSample = [&](media::SampleBuffer* sample) {
                releaser->hold(sample);
                sink.receive(sample);
            };
            ASSERT_TRUE(
                running.start(synthetic::defaultDeviceUniqueID, *format, sink, {}, media::MediaTime::make(1, 60)));
            ASSERT_TRUE(sink.waitForFrames(3, 20s))
                << "round " << round << ", produced " << synthetic::framesProduced(synthetic::defaultDeviceUniqueID)
                << ", dropped " << synthetic::framesDropped(synthetic::defaultDeviceUniqueID) << ", received "
                << sink.count() << ", errors " << sink.errors().size();
            // The device goes away from another thread while the session is being stopped and destroyed.
            std::thread unplug([] { synthetic::unplug(synthetic::defaultDeviceUniqueID); });
            if (round % 2) {
                running.session.stopRunning();
            }
            unplug.join();
        }
        EXPECT_LE(sink.errors().size(), 1u);
        // The kept frames are still whole after their session and device are gone, and go back on release.
        for (auto const& frame : sink.frames()) {
            EXPECT_TRUE(counterOf(frame.sample.get()));
        }
        sink.clearFrames();
        releaser.reset();
    }
}
