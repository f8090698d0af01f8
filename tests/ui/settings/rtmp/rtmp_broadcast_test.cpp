/*
 * Streams a synthetic pattern to a local nginx through the outputs facade, then measures the
 * recording with ffprobe, once for each row of bit rates. The rates and the server are typed into
 * the view, so the check spans the widgets, the stored settings, the encoder and the publishing.
 * The fixture keeps one sample sender joined to the broadcast manager's stealer from set-up to
 * tear-down. Within a row the order matters: settings and server, opening, feeding once the
 * stealer takes frames, closing, and reading the file only after the publisher has left.
 */
#include "core/core/sample_sender.h"
#include "core/facade/outputs.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/sample_stealer.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/core/media/rtmp/pattern_feed.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/rtmp/rtmp_view_fixture.h"

#include <csignal>
#include <map>
#include <sstream>

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_settings_test {

using namespace std::chrono_literals;

// What each stream of a recording weighs, by its kind ("video", "audio"): its bytes over its time, in kbit/s.
std::map<std::string, double> kilobitsPerSecond(std::filesystem::path const& file, std::filesystem::path const& log)
{
    std::string streams;
    test_support::runCommand(
        {"ffprobe", "-v", "error", "-show_entries", "stream=index,codec_type", "-of", "csv=p=0", file.string()},
        log.string(), 30000, &streams);
    std::map<int, std::string> kinds;
    std::istringstream list(streams);
    for (std::string entry; std::getline(list, entry);) {
        // A line without a comma, such as an empty one, must not reach std::stoi, which throws
        // when it finds no number. "0,video" gives kinds[0] = "video".
        auto const comma = entry.find(',');
        if (comma != std::string::npos)
            kinds[std::stoi(entry.substr(0, comma))] = entry.substr(comma + 1);
    }
    std::string packets;
    test_support::runCommand({"ffprobe", "-v", "error", "-show_entries", "packet=stream_index,size,pts_time", "-of",
                              "csv=p=0", file.string()},
                             log.string(), 30000, &packets);
    std::map<int, double> bytes;
    std::map<int, std::pair<double, double>> span;
    std::istringstream in(packets);
    std::string line;
    while (std::getline(in, line)) {
        int index = 0;
        double time = 0;
        long size = 0;
        // ffprobe prints the fields in its own order, not in the order of the request, so the time
        // comes before the size. A packet without a time reads "N/A", fails the scan and adds no
        // bytes.
        if (std::sscanf(line.c_str(), "%d,%lf,%ld", &index, &time, &size) != 3)
            continue;
        bytes[index] += double(size);
        auto [it, fresh] = span.try_emplace(index, time, time);
        // Both ends are compared for each packet because packets come in decoding order, in which
        // presentation times can step back.
        it->second.first = std::min(it->second.first, time);
        it->second.second = std::max(it->second.second, time);
    }
    std::map<std::string, double> rates;
    for (auto const& [index, total] : bytes) {
        double const seconds = span[index].second - span[index].first;
        // A stream with a single packet spans no time and gets no rate, which avoids a division by
        // zero. 350000 bytes over 4 s give 350000 * 8 / 4 / 1000 = 700 kbit/s.
        if (seconds > 0)
            rates[kinds[index]] = total * 8 / seconds / 1000;
    }
    return rates;
}

// A server added in the RTMP view and a broadcast opened to it through the outputs facade, as the streaming dialog
// opens one: nginx receives it at the stored address and key, at the bit rates typed into the encoder block.
// Meanwhile the rows are dimmed, the bar's button is off and an open form has returned to the list.
class RtmpBroadcast : public RtmpView
{
protected:
    void SetUp() override
    {
        RtmpView::SetUp();
        // A write to a connection that the other end has closed would otherwise end the whole test
        // program; ignored, the signal leaves a failed write instead.
        std::signal(SIGPIPE, SIG_IGN);
        manager = root->root->broadcaster();
        // The engine's own frames and sound stay out; the test's noisy pattern, which keeps the encoder at its rate,
        // goes to the broadcast alone.
        root->root->enableStreaming(false);
        sender.registerStealer(manager->getSampleStealer());
        // The pattern later takes its frame size from the video core, so this choice sets the size
        // of the fed frames too.
        root->root->settings()->video()->setResolutionEnabled(core::video::resolution::Type::P240, true);
        root->root->videoCore()->setResolutionType(core::video::resolution::Type::P240);
    }

    void TearDown() override
    {
        // A failed assertion can leave the test with its broadcast still open, so it is stopped
        // here. The lock goes only as events run, and the stealer is unregistered before the base
        // tear-down, while the manager is still there to ask for it.
        root->facades.outputs().stopAllBroadcasts();
        test_support::eventuallyRunningEvents([&] { return !rtmp().isLock(); });
        sender.unregisterStealer(manager->getSampleStealer());
        RtmpView::TearDown();
    }

    // Borrowed from the engine root in SetUp; not to be used once the root is reset.
    core::media::rtmp::BroadcastManager* manager = nullptr;
    core::SampleSender sender;
};

TEST_F(RtmpBroadcast, ReachesNginxAtTheTypedBitrates)
{
    // The video rate is text because it is typed into a field. audioIndex is the entry's position
    // in the combo box and audio the kbit/s expected from it: entry 3 should give 192.
    struct Row
    {
        char const* key;
        char const* video;
        int audioIndex;
        double audio;
    } const rows[] = {
        {"first-Key-81", "700", 0, 96},
        {"second-Key-82", "2000", 3, 192},
    };
    test_support::NginxRtmpServer nginx;
    for (Row const& bitrates : rows) {
        SCOPED_TRACE(bitrates.key);
        // Each pass gets a new view on an empty list, so row 0 and the first stored server are the
        // ones this pass adds.
        frame.reset();
        rtmp().setServers({});
        view();
        retype(part<LineEdit>(listPage(), "videoBitrate"), QString::fromLatin1(bitrates.video));
        choose(part<ComboBox>(listPage(), "audioBitrate"), bitrates.audioIndex);
        // Confirms that the typed rate reached the encoder settings before the slow part begins.
        ASSERT_EQ(rtmpEncoder().videoBitrate(), QString::fromLatin1(bitrates.video).toUInt());

        openAddForm();
        fillForm(QStringLiteral("Local nginx"), QString::fromStdString(nginx.url("live")),
                 QString::fromLatin1(bitrates.key));
        click(action());
        settle();
        ASSERT_EQ(rtmp().servers().size(), 1);
        QString const uid = rtmp().servers().first().uid;

        // The form is open on the server when the broadcast begins.
        clickRowButton(0, "serverRowEdit");
        ASSERT_EQ(view().currentPage(), Rtmp::FormPage);
        ASSERT_TRUE(root->facades.outputs().openBroadcast(uid));
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return root->facades.outputs().broadcastState() == core::facade::BroadcastState::Opened; }, 20000))
            << nginx.errorLog();
        settle();
        EXPECT_EQ(view().currentPage(), Rtmp::ListPage);
        EXPECT_FALSE(action()->isEnabled());
        EXPECT_FALSE(row(0)->isEnabled());
        EXPECT_NEAR(part<ui::controls::PlainText>(row(0), "serverRowName")->textColor().alphaF(), 0.5, 0.01);

        // The opened state alone does not start the feed: the stealer must also report that it
        // takes a frame.
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return manager->getSampleStealer()->canReceiveNextVideoFrame(); }));
        broadcast_tests::PatternFeed feed(sender, true, root->root->videoCore()->frameSize(), true);
        feed.run(4000ms);
        ASSERT_TRUE(root->facades.outputs().closeBroadcast(uid));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !rtmp().isLock(); }, 20000));
        settle();
        EXPECT_TRUE(action()->isEnabled());
        EXPECT_TRUE(row(0)->isEnabled());

        // nginx outlives the pass, so the end of the publishing is awaited before the recording is
        // looked up by its key and measured.
        ASSERT_TRUE(nginx.waitForPublisherGone(bitrates.key)) << nginx.errorLog();
        auto const file = nginx.recording(bitrates.key);
        ASSERT_TRUE(std::filesystem::exists(file)) << nginx.errorLog();
        std::map<std::string, double> const rates = kilobitsPerSecond(file, file.parent_path() / "ffprobe.log");
        ASSERT_EQ(rates.size(), 2u);
        double const video = QString::fromLatin1(bitrates.video).toDouble();
        // A fifth either way: 700 allows 560 to 840 and 2000 allows 1600 to 2400. The two ranges
        // do not meet, so an encoder stuck at one rate fails in one of the rows.
        EXPECT_NEAR(rates.at("video"), video, video * 0.2);
        EXPECT_NEAR(rates.at("audio"), bitrates.audio, bitrates.audio * 0.2);
    }
}

} // namespace rtmp_settings_test
