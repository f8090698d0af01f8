// The program's output: sent only while somebody watches, half the connections shown as viewers, the product
// metadata every receiver gets, the time base of the pictures, and stops while the video thread sends.

#include "libcore/feature/feature_manager.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/ndi/broadcaster.h"
#include "libcore/media/ndi/common/runtime.h"
#include "libcore/misc/version.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "platform/ndi/tools/counter_pattern.h"
#include "tests/libcore/media/ndi/ndi_test_support.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <future>
#include <thread>

VZ_USE_TEST_MAIN(ndi_network);

namespace ndi_output_test {

using core::media::ndi::Broadcaster;

// A composed frame showing the counter, stamped with its time in the engine's milliseconds.
std::shared_ptr<core::media::ImageSample> composedFrame(int number, std::int64_t startMs)
{
    QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
    platform::ndi::counter::paint(platform::ndi::FourCC_BGRX, image.width(), image.height(), int(image.bytesPerLine()),
                                  image.bits(), number);
    auto frame = std::make_shared<core::media::ImageSample>(image);
    frame->m_startTime = std::chrono::milliseconds(startMs);
    return frame;
}

TEST(NdiOutputMetadata, TheProductElementReadsAsGiven)
{
    QString const gap(14, QLatin1Char(' '));
    EXPECT_EQ(core::media::ndi::productMetadata("ACME", "1.2.3"),
              "<ndi_product long_name=\"Vezmora NDI stream\"" + gap + "short_name=\"Vezmora NDI\"" + gap +
                  "manufacturer=\"ACME\"" + gap + "version=\"1.2.3\"" + gap + "session=\"default\"" + gap +
                  "model_name=\"\"" + gap + "serial=\"\"/>");
    EXPECT_EQ(core::media::ndi::productMetadata("A \"B\" & C", "1"),
              "<ndi_product long_name=\"Vezmora NDI stream\"" + gap + "short_name=\"Vezmora NDI\"" + gap +
                  "manufacturer=\"A &quot;B&quot; &amp; C\"" + gap + "version=\"1\"" + gap + "session=\"default\"" +
                  gap + "model_name=\"\"" + gap + "serial=\"\"/>")
        << "a name cannot break the element";
}

TEST(NdiOutputLifecycle, SendsNothingWithoutViewersAndStopsCleanly)
{
    ndi_test::SoftwareCore video;
    ndi_test::AudioCore audio;
    Broadcaster output(&video, &audio);
    QSignalSpy begins(&output, &Broadcaster::broadcastingBegins);
    QSignalSpy ends(&output, &Broadcaster::broadcastingEnds);
    QSignalSpy counts(&output, &Broadcaster::connectionsCountChanged);
    QSignalSpy errors(&output, &Broadcaster::errorBeginningBroadcasting);

    std::string const name = ndi_test::uniqueName("Unwatched");
    output.startBroadcast({QString::fromStdString(name)});
    ASSERT_TRUE(output.isStarted());
    ASSERT_EQ(begins.count(), 1);
    EXPECT_EQ(begins.at(0).at(0).value<Broadcaster::ServerInfo>().name.toStdString(), name);
    EXPECT_TRUE(video.isRegistered(output.videoRenderer()));
    EXPECT_TRUE(audio.isRegistered(output.audioRenderer()));
    EXPECT_TRUE(output.videoRenderer()->isActive());

    output.startBroadcast({QStringLiteral("Another")});
    EXPECT_EQ(begins.count(), 1) << "a running output ignores a start";
    EXPECT_EQ(errors.count(), 0);

    std::vector<float> const block(882 * 2, 0.25f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(video.render(composedFrame(i, i * 33)), 0) << "nobody watches";
        EXPECT_FALSE(output.sendAudio(block.data(), 882, i * 20));
    }
    EXPECT_FALSE(output.sendVideo(std::make_shared<core::media::ImageSample>(QImage()))) << "an invalid frame";
    EXPECT_EQ(output.connectionsCount(), 0);
    EXPECT_EQ(counts.count(), 0);

    output.stopBroadcast();
    EXPECT_FALSE(output.isStarted());
    EXPECT_EQ(ends.count(), 1);
    ASSERT_EQ(counts.count(), 1) << "told 0 even when it was 0";
    EXPECT_EQ(counts.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(video.isRegistered(output.videoRenderer()));
    EXPECT_FALSE(audio.isRegistered(output.audioRenderer()));
    output.stopBroadcast();
    EXPECT_EQ(ends.count(), 1) << "a stopped output ignores a stop";
}

// Feeds composed frames to the video engine's renderers at 30 a second, as the video thread does, until it goes.
class VideoThread
{
public:
    explicit VideoThread(ndi_test::SoftwareCore& core)
        : m_thread([this, &core] {
              for (int frame = 0; !m_stop; ++frame) {
                  if (core.render(composedFrame(frame, frame * 33)) > 0)
                      ++m_sent;
                  std::this_thread::sleep_for(std::chrono::milliseconds(33));
              }
          })
    {}
    ~VideoThread()
    {
        m_stop = true;
        m_thread.join();
    }
    int sent() const { return m_sent; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::thread m_thread;
};

// Receivers of other processes: one shows one viewer, two show two, each gets the product metadata first and the
// composed frames as BGRX.
TEST(NdiOutputViewers, OneViewerPerReceiverProcessWithTheProductMetadata)
{
    ndi_test::SoftwareCore video;
    ndi_test::AudioCore audio;
    Broadcaster output(&video, &audio);
    std::vector<int> counts;
    QObject::connect(&output, &Broadcaster::connectionsCountChanged, [&counts](int count) { counts.push_back(count); });
    std::string const name = ndi_test::uniqueName("Watched");
    output.startBroadcast({QString::fromStdString(name)});
    ASSERT_TRUE(output.isStarted());
    VideoThread thread(video);

    core::feature::FeatureManager* const features = core::feature::manager();
    std::string const metadata =
        "metadata " + core::media::ndi::productMetadata(QString::fromStdWString(features->companyNameSystem()),
                                                        core::misc::applicationVersion())
                          .toStdString();
    {
        ndi_test::Peer first({"receive", "--name", name});
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return output.connectionsCount() == 1; }, 8000))
            << first.log();
        EXPECT_EQ(first.waitForLine("metadata"), metadata);
        EXPECT_NE(first.waitForLine("frame"), "") << first.log();
        EXPECT_NE(first.waitForLine("frame").find(" BGRX 320x180"), std::string::npos) << first.log();
        // The feeding thread counts a frame once render() has returned, which on a loaded machine can come after
        // the receiver has printed it.
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return thread.sent() > 0; }, 5000))
            << "frames went out";
        {
            ndi_test::Peer second({"receive", "--name", name});
            EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return output.connectionsCount() == 2; }, 8000))
                << second.log();
            EXPECT_EQ(second.waitForLine("metadata"), metadata);
        }
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return output.connectionsCount() == 1; }, 8000));
    }
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return output.connectionsCount() == 0; }, 8000));
    int const sentBefore = thread.sent();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(thread.sent(), sentBefore) << "nothing goes out once nobody watches";
    output.stopBroadcast();
    QCoreApplication::processEvents();
    ASSERT_GE(counts.size(), 4u);
    EXPECT_EQ(std::vector<int>(counts.begin(), counts.begin() + 4), (std::vector<int>{1, 2, 1, 0}));
}

// The first frame after a start carries timecode 0 and the engine's rate as thousandths; later frames their time
// since the first, in 100 ns.
TEST(NdiOutputTimebase, FirstFrameAtZeroAndTheRateInThousandths)
{
    ndi_test::SoftwareCore video;
    video.setFps(30);
    Broadcaster output(&video, nullptr);
    std::string const name = ndi_test::uniqueName("Timebase");
    platform::ndi::Runtime const& ndi = ndi_test::runtime();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        output.startBroadcast({QString::fromStdString(name)});
        ASSERT_TRUE(output.isStarted());
        platform::ndi::RecvSettings const settings{name.c_str(), platform::ndi::ColorFormatFastest,
                                                   platform::ndi::RecvBandwidthHighest, true, "Test"};
        platform::ndi::Receiver* const receiver = ndi.NDIlib_recv_create_v3(&settings);
        ASSERT_NE(receiver, nullptr);
        platform::ndi::FrameSync* const sync = ndi.NDIlib_framesync_create(receiver);

        // Frames go out once the receiver is counted; the first one sent is the time base.
        std::int64_t const base = 100000 + run * 5000;
        int tries = 0;
        while (!output.sendVideo(composedFrame(1, base)) && tries++ < 400)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto capture = [&](platform::ndi::VideoFrame& frame, std::int64_t timecode) {
            return test_support::eventually([&] {
                ndi.NDIlib_framesync_capture_video(sync, &frame, platform::ndi::FrameFormatProgressive);
                bool const arrived = frame.data != nullptr && frame.timecode == timecode;
                if (!arrived)
                    ndi.NDIlib_framesync_free_video(sync, &frame);
                return arrived;
            });
        };
        platform::ndi::VideoFrame frame{};
        ASSERT_TRUE(capture(frame, 0)) << "last timecode " << frame.timecode;
        EXPECT_EQ(frame.frameRateN, 30000);
        EXPECT_EQ(frame.frameRateD, 1000);
        EXPECT_EQ(frame.fourCC, platform::ndi::FourCC_BGRX);
        EXPECT_EQ(frame.width, 320);
        EXPECT_EQ(frame.height, 180);
        ndi.NDIlib_framesync_free_video(sync, &frame);

        ASSERT_TRUE(output.sendVideo(composedFrame(2, base + 100)));
        ASSERT_TRUE(capture(frame, 100 * 10000));
        ndi.NDIlib_framesync_free_video(sync, &frame);

        ndi.NDIlib_framesync_destroy(sync);
        ndi.NDIlib_recv_destroy(receiver);
        output.stopBroadcast();
    }
}

// The first picture's time in the engine's milliseconds on the steady clock, as the video engine stamps frames.
std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A flash and a beep the engines hand over at the same moment carry the same time, also when the sound began later
// than the pictures: both are timed from the first picture sent.
TEST(NdiOutputTimebase, AFlashAndABeepSentTogetherCarryTheSameTime)
{
    std::string const realRuntime = core::media::ndi::runtimeLibraryPath().toStdString();
    test_support::EnvironmentChange const real("VZ_NDI_REAL_RUNTIME", realRuntime);
    test_support::EnvironmentChange const recording("VEZMORA_NDI_RUNTIME", VZ_NDI_RECORDING_RUNTIME);
    ASSERT_NE(core::media::ndi::runtime(), nullptr);
    void* const library = dlopen(VZ_NDI_RECORDING_RUNTIME, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    using Sent = std::size_t (*)(bool*, std::int64_t*, float*, std::size_t);
    auto const sentSoFar = reinterpret_cast<Sent>(dlsym(library, "vz_ndi_test_sent"));
    ASSERT_NE(sentSoFar, nullptr);

    ndi_test::SoftwareCore video;
    ndi_test::AudioCore audio;
    Broadcaster output(&video, &audio);
    std::string const name = ndi_test::uniqueName("Flash");
    output.startBroadcast({QString::fromStdString(name)});
    ASSERT_TRUE(output.isStarted());
    ndi_test::Peer watcher({"receive", "--name", name});

    QImage dark(64, 36, QImage::Format_ARGB32_Premultiplied);
    dark.fill(Qt::black);
    QImage white = dark;
    white.fill(Qt::white);
    auto frameOf = [](QImage const& image) {
        auto frame = std::make_shared<core::media::ImageSample>(image);
        frame->m_startTime = std::chrono::milliseconds(steadyMs());
        return frame;
    };
    std::vector<float> const silence(882 * 2, 0.0f);
    std::vector<float> const beep(882 * 2, 0.8f);

    // Pictures until somebody watches and the first one is sent; the sound joins 300 ms later, then a flash and a
    // beep go out in the same moment, as the engines hand over what they made for one instant.
    ASSERT_TRUE(test_support::eventually([&] { return video.render(frameOf(dark)) > 0; }, 8000)) << watcher.log();
    auto const firstPicture = std::chrono::steady_clock::now();
    auto nextBlock = firstPicture + std::chrono::milliseconds(300);
    auto nextFrame = firstPicture;
    auto const flashAt = firstPicture + std::chrono::milliseconds(900);
    bool flashed = false;
    while (std::chrono::steady_clock::now() < flashAt + std::chrono::milliseconds(200)) {
        auto const now = std::chrono::steady_clock::now();
        bool const flashNow = !flashed && now >= flashAt;
        if (flashNow) {
            video.render(frameOf(white));
            audio.render(beep.data(), 882, 0);
            flashed = true;
        }
        if (now >= nextFrame) {
            video.render(frameOf(dark));
            nextFrame += std::chrono::milliseconds(33);
        }
        if (now >= nextBlock) {
            audio.render(silence.data(), 882, 0);
            nextBlock += std::chrono::milliseconds(20);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    output.stopBroadcast();

    std::vector<char> videoFlags(4096);
    std::vector<std::int64_t> timecodes(4096);
    std::vector<float> levels(4096);
    std::size_t const count = std::min<std::size_t>(
        4096, sentSoFar(reinterpret_cast<bool*>(videoFlags.data()), timecodes.data(), levels.data(), 4096));
    std::int64_t flash = -1;
    std::int64_t sound = -1;
    bool firstSeen = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (videoFlags[i] && !firstSeen) {
            firstSeen = true;
            EXPECT_EQ(timecodes[i], 0) << "the first picture sent";
        }
        if (videoFlags[i] && levels[i] > 0.9f && flash < 0)
            flash = timecodes[i];
        if (!videoFlags[i] && levels[i] > 0.5f && sound < 0)
            sound = timecodes[i];
    }
    ASSERT_GE(flash, 0) << "no flash was sent";
    ASSERT_GE(sound, 0) << "no beep was sent";
    EXPECT_NEAR(double(flash), 9000000.0, 1000000.0) << "the flash came 900 ms after the first picture";
    EXPECT_LT(std::abs(flash - sound), 400000)
        << "flash at " << flash / 10000 << " ms, beep at " << sound / 10000 << " ms";
}

// Starts and stops on this thread while the video and mixing threads send: a stop waits for a send under way and
// nothing is sent into a destroyed instance.
TEST(NdiOutputThreads, StopsWhileTheEnginesSend)
{
    ndi_test::SoftwareCore video;
    ndi_test::AudioCore audio;
    Broadcaster output(&video, &audio);
    std::string const name = ndi_test::uniqueName("Threads");
    ndi_test::Peer watcher({"receive", "--name", name});
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        std::vector<float> const block(882 * 2, 0.1f);
        for (long long block_time = 0; !stop; block_time += 20) {
            audio.render(block.data(), 882, block_time);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    {
        VideoThread thread(video);
        for (int run = 0; run < 4; ++run) {
            output.startBroadcast({QString::fromStdString(name)});
            ASSERT_TRUE(output.isStarted());
            test_support::eventually([&] { return output.connectionsCount() == 1; }, 4000);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            output.stopBroadcast();
        }
    }
    stop = true;
    mixer.join();
    EXPECT_FALSE(output.isStarted());
}

// A picture send that waits for the runtime (held at the recording runtime's gate, as a network thread slow to take
// the previous picture holds it) holds up neither the sound nor a stop: the mixing thread's send returns at once, and
// the instance goes once the picture send is through.
TEST(NdiOutputThreads, TheSoundGoesOnWhileAPictureSendWaits)
{
    std::string const realRuntime = core::media::ndi::runtimeLibraryPath().toStdString();
    test_support::EnvironmentChange const real("VZ_NDI_REAL_RUNTIME", realRuntime);
    test_support::EnvironmentChange const recording("VEZMORA_NDI_RUNTIME", VZ_NDI_RECORDING_RUNTIME);
    ASSERT_NE(core::media::ndi::runtime(), nullptr);
    void* const library = dlopen(VZ_NDI_RECORDING_RUNTIME, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto const hold = reinterpret_cast<void (*)(bool)>(dlsym(library, "vz_ndi_test_hold_video"));
    auto const held = reinterpret_cast<bool (*)(int)>(dlsym(library, "vz_ndi_test_video_held"));
    ASSERT_TRUE(hold && held);

    ndi_test::SoftwareCore video;
    ndi_test::AudioCore audio;
    Broadcaster output(&video, &audio);
    std::string const name = ndi_test::uniqueName("Held");
    output.startBroadcast({QString::fromStdString(name)});
    ASSERT_TRUE(output.isStarted());
    ndi_test::Peer watcher({"receive", "--name", name});
    ASSERT_TRUE(test_support::eventually([&] { return output.sendVideo(composedFrame(0, 0)); }, 8000)) << watcher.log();

    hold(true);
    std::thread pictures([&] { output.sendVideo(composedFrame(1, 33)); });
    // Whatever happens below, the gate opens before the picture thread is waited for.
    struct OpenAtExit
    {
        void (*hold)(bool);
        std::thread& pictures;
        ~OpenAtExit()
        {
            hold(false);
            pictures.join();
        }
    } const openAtExit{hold, pictures};
    ASSERT_TRUE(held(8000));

    std::vector<float> const block(882 * 2, 0.1f);
    std::future<bool> sound = std::async(std::launch::async, [&] { return output.sendAudio(block.data(), 882, 0); });
    // A send of a block into the runtime's queue takes microseconds, also under ThreadSanitizer on a busy machine.
    ASSERT_EQ(sound.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    EXPECT_TRUE(sound.get());
    EXPECT_EQ(output.connectionsCount(), 1);

    // A stop takes the instance away at once; it goes when the picture send is through.
    std::future<void> stopped = std::async(std::launch::async, [&] { output.stopBroadcast(); });
    EXPECT_TRUE(test_support::eventually([&] { return !output.isStarted(); }, 1000));
    EXPECT_FALSE(output.sendAudio(block.data(), 882, 0)) << "nothing goes into an instance a stop took";
    hold(false);
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace ndi_output_test
