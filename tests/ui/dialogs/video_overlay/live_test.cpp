// The strip's buttons and streaming list with broadcasts and sound for real: a custom server's stream started from
// the list reaches nginx on loopback, shows live in a second list too, and holds the stream button red whatever its
// flag; the audio button follows a fake microphone on a private sound server, crossed while it is muted, its meter
// following a tone.

#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/movie_probe.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/rows_feed.h"
#include "tests/ui/dialogs/video_overlay/buttons_fixture.h"
#include "ui/dialogs/rtmp_connect/custom_server_item.h"
#include "ui/dialogs/video_overlay/buttons/audio_button.h"
#include "ui/dialogs/video_overlay/buttons/stream_button.h"
#include "ui/dialogs/video_overlay/rtmp_list.h"

#include <QRegularExpression>

VZ_USE_TEST_MAIN(interface_application);

namespace overlay_buttons_test {

using ui::dialogs::rtmp_connect::CustomServerItem;
using ui::dialogs::video_overlay::RtmpList;
using ui::dialogs::video_overlay::buttons::AudioButton;
using ui::dialogs::video_overlay::buttons::StreamButton;

class OverlayBroadcast : public OverlayTest
{
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        feed = std::make_unique<rtmp_rows_test::BroadcastFeed>(*root->root);
    }

    void TearDown() override
    {
        widgets.clear();
        outputs().stopAllBroadcasts();
        until([&] { return !rtmp().isLock(); }, 20000);
        feed.reset();
        OverlayTest::TearDown();
    }

    static ui::controls::FlatButton* streamButtonOf(QWidget* row)
    {
        return row->findChild<ui::controls::FlatButton*>(QStringLiteral("streamButton"));
    }

    static bool showsRunningTime(QWidget* row)
    {
        static QRegularExpression const time(QStringLiteral("^\\d\\d+:\\d\\d:\\d\\d$"));
        return time.match(streamButtonOf(row)->text()).hasMatch();
    }

    std::unique_ptr<rtmp_rows_test::BroadcastFeed> feed;
};

// The list's row starts the stream; nginx gets it, the other list's row shows it live, the stream button is red
// highlighted or not, and returns to the flag's id once the stream has closed.
TEST_F(OverlayBroadcast, AStreamFromTheListReachesNginxAndHoldsTheStreamButtonRed)
{
    test_support::NginxRtmpServer nginx;
    ASSERT_TRUE(servers().setServers(
        {server(QStringLiteral("studio"), QStringLiteral("Studio"), QString::fromStdString(nginx.url("live")))}));
    ASSERT_TRUE(until([&] { return outputs().broadcastStreams().size() == 1; }));
    RtmpList* const popup = shown(std::make_unique<RtmpList>(core(), services()));
    RtmpList* const other = shown(std::make_unique<RtmpList>(core(), services()));
    auto* const stream = shown(std::make_unique<StreamButton>(core()));
    ASSERT_EQ(popup->customRows().size(), 1);
    CustomServerItem* const row = popup->customRows().front();
    EXPECT_EQ(stream->activatedStateId(), 0);
    stream->setHighlighted(true);
    EXPECT_EQ(stream->activatedStateId(), 1);

    test_support::moveCursorTo(row);
    test_support::pointerClick(streamButtonOf(row));
    ASSERT_TRUE(until([&] { return stream->activatedStateId() == 2; })) << "red from the opening on";
    ASSERT_TRUE(until([&] { return showsRunningTime(row); }, 20000)) << nginx.errorLog();
    EXPECT_TRUE(stream->isLive());
    ASSERT_TRUE(until([&] { return showsRunningTime(other->customRows().front()); }));
    for (bool const highlighted : {false, true}) {
        stream->setHighlighted(highlighted);
        EXPECT_EQ(stream->activatedStateId(), 2) << highlighted;
    }
    settle(1500);

    test_support::moveCursorTo(row);
    test_support::pointerClick(streamButtonOf(row));
    ASSERT_TRUE(until([&] { return outputs().broadcastState() == core::facade::BroadcastState::Closed; }, 20000));
    ASSERT_TRUE(until([&] { return stream->activatedStateId() == 1; }));
    stream->setHighlighted(false);
    EXPECT_EQ(stream->activatedStateId(), 0);

    ASSERT_TRUE(nginx.waitForPublisherGone("key-studio")) << nginx.errorLog();
    test_support::movie::MovieInfo const info =
        test_support::movie::probe(QString::fromStdString(nginx.recording("key-studio").string()));
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_EQ(info.video.codec, QStringLiteral("h264"));
}

class OverlayMicrophone : public OverlayTest
{
protected:
    void SetUp() override
    {
        stack = std::make_unique<test_support::PulseStack>();
        OverlayTest::SetUp();
        for (core::facade::MicrophoneInfo const& microphone : core()->audio().microphones())
            core()->audio().removeMicrophone(microphone.id);
    }

    void TearDown() override
    {
        widgets.clear();
        OverlayTest::TearDown();
        feeds.clear();
        stack.reset();
    }

    std::unique_ptr<test_support::PulseStack> stack;
    std::vector<std::unique_ptr<capture_test::FakeMicrophone>> feeds;
};

// A microphone comes into the mix while the button shows: the plain microphone, the meter rising with a tone; muted,
// the crossed one with the meter stopped (highlighted: 3); unmuted again, 0; removed, crossed.
TEST_F(OverlayMicrophone, TheMicrophoneIsCrossedWhileAllAreMutedAndItsMeterFollowsATone)
{
    core::facade::Audio& audio = core()->audio();
    auto* const button = shown(std::make_unique<AudioButton>(core()));
    EXPECT_EQ(button->stateId(), 2);
    feeds.push_back(std::make_unique<capture_test::FakeMicrophone>("Overlay Mic", "vz-overlay-mic"));
    QString const id = QStringLiteral("Overlay Mic");
    ASSERT_TRUE(until([&] { return audio.availableMicrophones().contains(id); }));
    ASSERT_TRUE(audio.addMicrophone(id));
    ASSERT_TRUE(audio.setMicrophoneMuted(id, false));
    ASSERT_TRUE(audio.setMicrophoneVolume(id, 1.0f));
    ASSERT_TRUE(until([&] { return button->stateId() == 0; }));
    EXPECT_TRUE(button->isMeterRunning());

    std::string const tone = capture_test::scratchFolder() + "/overlay-tone.wav";
    capture_test::writeToneWav(tone, 1000.0, 300.0, 48000, 2);
    feeds.back()->play(tone);
    ASSERT_TRUE(until([&] { return button->level() > 0.05; }, 20000));
    EXPECT_LE(button->level(), 1.0);

    ASSERT_TRUE(audio.setMicrophoneMuted(id, true));
    ASSERT_TRUE(until([&] { return button->stateId() == 2; }));
    EXPECT_FALSE(button->isMeterRunning());
    button->setHighlighting(true);
    EXPECT_EQ(button->stateId(), 3);
    button->setHighlighting(false);

    ASSERT_TRUE(audio.setMicrophoneMuted(id, false));
    ASSERT_TRUE(until([&] { return button->stateId() == 0; }));
    EXPECT_TRUE(button->isMeterRunning());

    ASSERT_TRUE(audio.removeMicrophone(id));
    ASSERT_TRUE(until([&] { return button->stateId() == 2; }));
    EXPECT_FALSE(button->isMeterRunning());
}

} // namespace overlay_buttons_test
