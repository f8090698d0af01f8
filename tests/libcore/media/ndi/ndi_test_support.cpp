/*
 * Gives the NDI tests their two ends of a connection and the means to read what came through. The
 * two cores keep a set of renderers behind a mutex and hand frames or sound to the active ones. A
 * source is either a sender in this process, going straight to the runtime's table, or a peer
 * process whose log is read back as text. Received samples become images, and the number drawn in
 * a counter picture is decoded from those.
 */
#include "tests/libcore/media/ndi/ndi_test_support.h"

#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/ndi/common/runtime.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "tests/support/eventually.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace ndi_test {

void SoftwareCore::registerRenderer(core::video::ICustomVideoRender* renderer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_renderers.insert(renderer);
}

void SoftwareCore::deleteRenderer(core::video::ICustomVideoRender* renderer)
{
    // render holds this mutex through its whole loop, so once this returns no call into the
    // renderer is running. A renderer must therefore not register or delete from within its own
    // render: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_renderers.erase(renderer);
}

bool SoftwareCore::isRegistered(core::video::ICustomVideoRender* renderer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_renderers.count(renderer) != 0;
}

int SoftwareCore::render(std::shared_ptr<core::media::ImageSample> const& frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int taken = 0;
    for (core::video::ICustomVideoRender* renderer : m_renderers) {
        // An inactive renderer is not called at all, and an active one counts only if its render
        // returns true.
        if (renderer->isActive() && renderer->render(frame))
            ++taken;
    }
    return taken;
}

void AudioCore::registerRenderer(core::audio::ICustomAudioRender* renderer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_renderers.insert(renderer);
}

void AudioCore::deleteRenderer(core::audio::ICustomAudioRender* renderer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_renderers.erase(renderer);
}

bool AudioCore::isRegistered(core::audio::ICustomAudioRender* renderer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_renderers.count(renderer) != 0;
}

void AudioCore::render(float const* samples, unsigned int frames, long long timestamp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (core::audio::ICustomAudioRender* renderer : m_renderers) {
        if (renderer->isActive())
            renderer->render(samples, frames, timestamp);
    }
}

platform::ndi::Runtime const& runtime()
{
    platform::ndi::Runtime const* const table = core::media::ndi::runtime();
    if (!table) {
        // ADD_FAILURE lets the test go on, and a reference cannot stand for a missing table, so
        // the process ends here.
        ADD_FAILURE() << "no NDI runtime at " << core::media::ndi::runtimeLibraryPath().toStdString();
        std::abort();
    }
    return *table;
}

LocalSender::LocalSender(std::string const& name)
{
    platform::ndi::SendSettings const settings{name.c_str(), nullptr, false, false};
    m_sender = runtime().NDIlib_send_create(&settings);
    // The test continues after this failure, which is why the other methods check m_sender for
    // null.
    EXPECT_NE(m_sender, nullptr) << name;
}

LocalSender::~LocalSender()
{
    if (m_sender) {
        // A send without a frame makes the runtime finish with the last one. It has to come before
        // m_bytes is destroyed, which happens after this body.
        runtime().NDIlib_send_send_video_async_v2(m_sender, nullptr);
        runtime().NDIlib_send_destroy(m_sender);
    }
}

void LocalSender::send(std::uint32_t fourCC, int width, int height, int lineStride, std::vector<std::uint8_t> bytes)
{
    if (!m_sender)
        return;
    // The runtime may still read the last frame's bytes until this call returns.
    std::vector<std::uint8_t> const previous = std::move(m_bytes);
    // The move above keeps the old storage at its address, and previous is freed only on return,
    // after the send below.
    m_bytes = std::move(bytes);
    platform::ndi::VideoFrame frame{};
    frame.width = width;
    frame.height = height;
    frame.fourCC = fourCC;
    frame.frameRateN = 30000;
    frame.frameRateD = 1000;
    frame.frameFormat = platform::ndi::FrameFormatProgressive;
    frame.timecode = platform::ndi::TimecodeSynthesize;
    frame.data = m_bytes.data();
    // No size is checked here: bytes must cover every line and plane, such as 128 * 32 = 4096
    // bytes for 64x32 UYVY without padding.
    frame.lineStride = lineStride;
    runtime().NDIlib_send_send_video_async_v2(m_sender, &frame);
}

int LocalSender::connections() const
{
    return m_sender ? runtime().NDIlib_send_get_no_connections(m_sender, 0) : 0;
}

Peer::Peer(std::vector<std::string> const& arguments)
{
    std::vector<std::string> command{VZ_NDI_PEER_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The peer gets the path of the runtime this process uses, so both ends run the same library.
    // m_folder is declared before m_process and so outlives it.
    m_process.start(command, (m_folder.path() / "peer.log").string(), SIGKILL,
                    {{"VEZMORA_NDI_RUNTIME", core::media::ndi::runtimeLibraryPath().toStdString()}});
}

Peer::~Peer()
{
    stop();
}

std::vector<std::string> Peer::lines() const
{
    std::vector<std::string> result;
    std::istringstream in(m_process.log());
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

std::string Peer::waitForLine(std::string const& prefix, int timeoutMs) const
{
    std::string found;
    test_support::eventually(
        [&] {
            for (std::string const& line : lines()) {
                // Matches only at the start of the line, and as a prefix: "connections 4" would
                // also accept "connections 40".
                if (line.rfind(prefix, 0) == 0) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

void Peer::stop()
{
    m_process.stop(3000);
}

std::string Peer::log() const
{
    return m_process.log();
}

std::string uniqueName(std::string const& base)
{
    // The process id separates programs running at once, the counter the names within one.
    static std::atomic<int> counter{0};
    return base + " " + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

QImage imageOf(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const* const image = dynamic_cast<core::media::ImageSample const*>(sample.get());
    // A null sample or one of another type fails the cast and gives a null image. The deep copy
    // stays valid after the sample is gone.
    return image ? image->image().copy() : QImage();
}

int counterOf(QImage const& image)
{
    // The picture is read as 20 cells side by side, so a narrower one has less than a pixel for
    // each.
    if (image.isNull() || image.width() < 20)
        return -1;
    int const y = image.height() / 2;
    auto white = [&](int cell) -> int {
        // The middle of the cell: at width 1280 a cell is 64 wide, and cell 2 is read at 5 * 1280
        // / 40 = 160.
        int const x = (2 * cell + 1) * image.width() / 40;
        int const grey = qGray(image.pixel(x, y));
        // Greys from 60 to 190 count as neither, so a blurred cell rejects the picture instead of
        // giving a wrong number.
        return grey > 190 ? 1 : grey < 60 ? 0 : -1;
    };
    // White then black at both edges marks a counter picture; a plain white or black one fails
    // here.
    if (white(0) != 1 || white(19) != 1 || white(1) != 0 || white(18) != 0)
        return -1;
    int number = 0;
    for (int cell = 2; cell < 18; ++cell) {
        int const bit = white(cell);
        if (bit < 0)
            return -1;
        // Sixteen bits, highest first, so 0 to 65535: cells ending in 1, 0, 1 after zeros build 1,
        // 2, 5.
        number = number << 1 | bit;
    }
    return number;
}

} // namespace ndi_test

// Multicast must not leave the machine: the program starts itself again in a network namespace of its own, with
// only lo up, and everything it starts (the peers) inherits it.
VZ_TEST_MAIN(ndi_network)
{
    if (!test_support::enterPrivateNetwork(argc, argv))
        return 1;
    // Has to be set before QGuiApplication is constructed, which picks its platform then. A value
    // already in the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
