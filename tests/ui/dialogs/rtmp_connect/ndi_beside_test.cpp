#include "core/core/sample_sender.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"
#include "platform/ndi/tools/counter_pattern.h"
#include "tests/support/background_process.h"
#include "tests/support/movie_probe.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_broadcast_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

// The NDI runtime announces its senders by multicast: the program runs again in a network namespace of its own with
// only lo up, where both nginx servers and the NDI receivers live too.
VZ_USE_TEST_MAIN(rows_ndi_network);

namespace ndi_beside_test {

using connect_dialog_test::ConnectDialogBroadcast;

// Sound for the broadcast beside the engine's own pictures: the test machine has no sound device, so the mixing
// thread sends nothing. A quiet 440 Hz tone goes in 10 ms blocks from a thread of its own, stamped with the monotonic
// clock's milliseconds as the composed pictures are.
class SoundFeed
{
public:
    explicit SoundFeed(core::media::rtmp::BroadcastManager* manager) : m_manager(manager)
    {
        m_sender.registerStealer(m_manager->getSampleStealer());
        m_thread = std::thread([this] {
            constexpr int rate = 44100;
            constexpr int frames = rate / 100;
            std::vector<float> block(frames * 2);
            auto const start = std::chrono::steady_clock::now();
            for (std::int64_t n = 0; !m_stop; ++n) {
                auto const at = start + std::chrono::milliseconds(n * 10);
                std::this_thread::sleep_until(at);
                for (int i = 0; i < frames; ++i)
                    block[2 * i] = block[2 * i + 1] =
                        0.1f * float(std::sin(2.0 * M_PI * 440.0 * double(n * frames + i) / rate));
                m_sender.sendAudioFrame(block.data(), frames,
                                        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()));
            }
        });
    }

    ~SoundFeed()
    {
        m_stop = true;
        m_thread.join();
        m_sender.unregisterStealer(m_manager->getSampleStealer());
    }

    SoundFeed(SoundFeed const&) = delete;
    SoundFeed& operator=(SoundFeed const&) = delete;

private:
    core::media::rtmp::BroadcastManager* const m_manager;
    core::SampleSender m_sender;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The dialog's NDI row and two custom rows on two nginx servers, all running at once. The program shows a counter
// picture on a layer of the live scene, and both the NDI output and the two streams carry the program, so what an
// NDI receiver and nginx's recordings read back is the program's own picture; the number is changed at each step
// and every reader has to show the new one, which only a running output delivers. With the main window hidden the
// engine composes only while an output runs, so stopping one output must not stop the pictures of the others.
class NdiBesideServers : public ConnectDialogBroadcast
{
public:
    void SetUp() override
    {
        ConnectDialogBroadcast::SetUp();
        // The broadcast takes the engine's own composed pictures (at the 240-line size the pattern feed set), the
        // program the NDI output sends too; only the sound comes from the test.
        feed.reset();
        root->root->enableStreaming(true);
        sound = std::make_unique<SoundFeed>(root->root->broadcaster());
        core::video::box::ICollection* const collection = root->video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        core::video::box::IBox* const scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        if (scene->layerCount() == 0)
            scene->createLayer();
        layer = scene->layers().first();
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    }

    void TearDown() override
    {
        receivers.clear();
        facades().outputs().stopNdi();
        sound.reset();
        layer.reset();
        ConnectDialogBroadcast::TearDown();
    }

    // The live layer shows the counter picture of that number, as large as the program's frame.
    void showNumber(int number)
    {
        QSize const size = root->video()->frameSize();
        ASSERT_FALSE(size.isEmpty());
        QImage picture(size, QImage::Format_RGB32);
        platform::ndi::counter::paint(platform::ndi::FourCC_BGRX, picture.width(), picture.height(),
                                      int(picture.bytesPerLine()), picture.bits(), number);
        QString const path = QDir::homePath() + QStringLiteral("/counter-%1.png").arg(number);
        ASSERT_TRUE(picture.save(path));
        auto const playlist = layer->player()->playlist();
        playlist->clear();
        ASSERT_TRUE(playlist->pushSource(QSharedPointer<core::video::source::info::ImageInfo>::create(path)));
        layer->player()->play();
    }

    // Two receivers of the runtime's peer program, watching the program's output by its source name.
    void watch()
    {
        char const* const peer = std::getenv("VZ_NDI_PEER");
        ASSERT_NE(peer, nullptr) << "VZ_NDI_PEER names the peer program";
        for (int i = 0; i < 2; ++i) {
            auto receiver = std::make_unique<test_support::BackgroundProcess>();
            receiver->start({peer, "receive", "--name", "Vezmora NDI"},
                            (QDir::homePath() + QStringLiteral("/ndi-receiver-%1.log").arg(i)).toStdString(), SIGTERM);
            receivers.push_back(std::move(receiver));
        }
    }

    // Whether every receiver has printed a line that starts with the text.
    bool everyReceiverPrinted(std::string const& start) const
    {
        for (auto const& receiver : receivers) {
            std::istringstream lines(receiver->log());
            bool found = false;
            for (std::string line; !found && std::getline(lines, line);)
                found = line.rfind(start, 0) == 0;
            if (!found)
                return false;
        }
        return true;
    }

    // The last "connections" line of each receiver says that count.
    bool everyReceiverConnected(int count) const
    {
        for (auto const& receiver : receivers) {
            std::istringstream lines(receiver->log());
            std::string last;
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("connections ", 0) == 0)
                    last = line;
            if (last != "connections " + std::to_string(count))
                return false;
        }
        return true;
    }

    // The number shown, then every receiver reading it back from the output's pictures.
    bool receiversRead(int number)
    {
        showNumber(number);
        return test_support::eventuallyRunningEvents(
            [&] { return everyReceiverPrinted("frame " + std::to_string(number) + " "); }, 15000);
    }

    std::string receiverLogs() const
    {
        std::string all;
        for (auto const& receiver : receivers)
            all += receiver->log() + "---\n";
        return all;
    }

    // The NDI row's button reads the two receivers' count once both have connected.
    testing::AssertionResult ndiRowCountsBothReceivers()
    {
        if (test_support::eventuallyRunningEvents([&] { return ndiText() == QStringLiteral("2 watcher(s)"); }, 15000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the NDI row reads " << ndiText().toStdString() << "\n" << receiverLogs();
    }

    QWidget* ndiRow() const { return servers()->ndiRow(); }
    QString ndiText() const { return streamButton(ndiRow())->text(); }

    void clickNdi()
    {
        QWidget* const row = ndiRow();
        ASSERT_NE(row, nullptr);
        row->setAttribute(Qt::WA_UnderMouse, true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(row, &enter);
        QApplication::processEvents();
        clickOn(streamButton(row));
    }

    // The number on the last picture nginx recorded of the stream; -1 when none reads.
    static int recordedNumber(test_support::NginxRtmpServer const& nginx, char const* key)
    {
        QString const png = QDir::homePath() + QStringLiteral("/last-%1.png").arg(QLatin1String(key));
        QFile::remove(png);
        test_support::runCommand({"ffmpeg", "-v", "error", "-sseof", "-0.5", "-i", nginx.recording(key).string(),
                                  "-frames:v", "1", "-y", png.toStdString()});
        QImage const picture = QImage(png).convertToFormat(QImage::Format_RGB32);
        if (picture.isNull())
            return -1;
        return platform::ndi::counter::read(platform::ndi::FourCC_BGRX, picture.width(), picture.height(),
                                            int(picture.bytesPerLine()), picture.constBits());
    }

    // The program's number reaches the recording of each server given.
    static bool recordingsShow(std::vector<std::pair<test_support::NginxRtmpServer const*, char const*>> const& servers,
                               int number)
    {
        return test_support::eventuallyRunningEvents(
            [&] {
                for (auto const& [nginx, key] : servers)
                    if (recordedNumber(*nginx, key) != number)
                        return false;
                return true;
            },
            15000);
    }

    // What ffprobe reads of a server's recording: H.264 pictures and AAC sound.
    static void expectVideoAndSound(test_support::NginxRtmpServer const& nginx, char const* key)
    {
        SCOPED_TRACE(key);
        test_support::movie::MovieInfo const info =
            test_support::movie::probe(QString::fromStdString(nginx.recording(key).string()));
        ASSERT_TRUE(info.readable) << info.error.toStdString();
        EXPECT_EQ(info.video.codec, QStringLiteral("h264"));
        EXPECT_EQ(info.audio.codec, QStringLiteral("aac"));
    }

    // The NDI row and both custom rows started from the dialog, two NDI receivers watching: both servers record
    // H.264 and AAC, the NDI row counts both receivers, and both read the program's pictures.
    void startAll()
    {
        ASSERT_TRUE(
            facades().settings().rtmpServers().setServers({server("srv-a", "First", first.url("live"), "key-a"),
                                                           server("srv-b", "Second", second.url("live"), "key-b")}));
        open();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return servers()->customServerRows().size() == 2; }));
        showNumber(1);
        clickNdi();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return facades().outputs().isNdiStarted(); }, 10000));
        watch();
        clickStream(0);
        clickStream(1);
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return showsRunningTime(row(0)) && showsRunningTime(row(1)); }, 20000))
            << first.errorLog() << second.errorLog();
        ASSERT_TRUE(ndiRowCountsBothReceivers());
        EXPECT_TRUE(receiversRead(2)) << receiverLogs();
        EXPECT_TRUE(recordingsShow({{&first, "key-a"}, {&second, "key-b"}}, 2));
        expectVideoAndSound(first, "key-a");
        expectVideoAndSound(second, "key-b");
        EXPECT_TRUE(showsRunningTime(row(0)) && showsRunningTime(row(1)));
    }

    test_support::NginxRtmpServer first;
    test_support::NginxRtmpServer second;
    core::video::box::IBox::LayerPtr layer;
    std::unique_ptr<SoundFeed> sound;
    std::vector<std::unique_ptr<test_support::BackgroundProcess>> receivers;
};

// Stopping the NDI row leaves both servers' streams live and carrying the program; the receivers lose the output.
// Started again beside the two streams, the output is watched by both receivers again and carries the program's new
// picture, as both streams do.
TEST_F(NdiBesideServers, StoppingTheNdiOutputLeavesBothStreamsRunning)
{
    ASSERT_NO_FATAL_FAILURE(startAll());

    clickNdi();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !facades().outputs().isNdiStarted(); }, 10000));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return ndiText() == QStringLiteral("Stream"); }));
    EXPECT_EQ(streamButton(ndiRow())->activatedStateId(), 0);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return everyReceiverConnected(0); }, 15000))
        << receiverLogs();
    showNumber(3);
    EXPECT_TRUE(recordingsShow({{&first, "key-a"}, {&second, "key-b"}}, 3));
    EXPECT_TRUE(showsRunningTime(row(0)));
    EXPECT_TRUE(showsRunningTime(row(1)));

    clickNdi();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return facades().outputs().isNdiStarted(); }, 10000));
    EXPECT_TRUE(ndiRowCountsBothReceivers());
    EXPECT_TRUE(receiversRead(4)) << receiverLogs();
    EXPECT_TRUE(recordingsShow({{&first, "key-a"}, {&second, "key-b"}}, 4));
}

// Stopping one server's row ends its publisher only: the other server's stream goes on carrying the program and the
// NDI output goes on with both receivers, also once the second server's row is stopped too.
TEST_F(NdiBesideServers, StoppingOneServerLeavesTheOtherAndTheNdiOutputRunning)
{
    ASSERT_NO_FATAL_FAILURE(startAll());

    clickStream(0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return streamButton(row(0))->text() == QStringLiteral("Stream"); }, 20000));
    EXPECT_TRUE(first.waitForPublisherGone("key-a")) << first.errorLog();
    EXPECT_TRUE(showsRunningTime(row(1)));
    EXPECT_TRUE(facades().outputs().isNdiStarted());
    EXPECT_EQ(ndiText(), QStringLiteral("2 watcher(s)"));
    EXPECT_TRUE(receiversRead(3)) << receiverLogs();
    EXPECT_TRUE(recordingsShow({{&second, "key-b"}}, 3));
    EXPECT_EQ(recordedNumber(first, "key-a"), 2) << "the stopped stream's recording ends at the picture before";

    clickStream(1);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return streamButton(row(1))->text() == QStringLiteral("Stream"); }, 20000));
    EXPECT_TRUE(second.waitForPublisherGone("key-b")) << second.errorLog();
    expectVideoAndSound(first, "key-a");
    expectVideoAndSound(second, "key-b");
    EXPECT_TRUE(facades().outputs().isNdiStarted());
    EXPECT_EQ(ndiText(), QStringLiteral("2 watcher(s)"));
    EXPECT_TRUE(receiversRead(4)) << receiverLogs();
}

// Closing the dialog stops none of the three: the receivers and both recordings go on showing the program's new
// picture. A new dialog shows both streams live and the NDI row in its stop state with both receivers counted, and
// stops the NDI output from there.
TEST_F(NdiBesideServers, ClosingTheDialogStopsNoneAndANewOneShowsAllThree)
{
    ASSERT_NO_FATAL_FAILURE(startAll());

    shownDialog->close();
    shownDialog.reset();
    settle();
    EXPECT_TRUE(facades().outputs().isNdiStarted());
    EXPECT_TRUE(receiversRead(3)) << receiverLogs();
    EXPECT_TRUE(recordingsShow({{&first, "key-a"}, {&second, "key-b"}}, 3));

    open();
    EXPECT_TRUE(
        test_support::eventuallyRunningEvents([&] { return showsRunningTime(row(0)) && showsRunningTime(row(1)); }));
    EXPECT_EQ(streamButton(ndiRow())->activatedStateId(), 1);
    EXPECT_EQ(ndiText(), QStringLiteral("2 watcher(s)"));
    clickNdi();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !facades().outputs().isNdiStarted(); }, 10000));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return everyReceiverConnected(0); }, 15000))
        << receiverLogs();
    showNumber(4);
    EXPECT_TRUE(recordingsShow({{&first, "key-a"}, {&second, "key-b"}}, 4));
}

} // namespace ndi_beside_test
