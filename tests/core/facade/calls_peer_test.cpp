// The calls facade against contact B as the real WebRTC peer (tests/support/webrtc_call_peer.py) over a veth pair
// of a private network, as the call factory's own tests run it: the call placed by the call button connects, told
// to the view in order and by the call manager's callConnected; B's pictures, their counter rising, come to the view
// as frames and CPU pictures; the view hangs up, B sees the desktop leave the call's channel, and the view holds no
// picture any more.

#include "tests/core/facade/calls_fixture.h"

#include "libcore/media/image_sample.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <optional>

VZ_USE_TEST_MAIN(gui_application);

namespace calls_facade_test {

using im_test::kB;

namespace {

// B's frame counter in a CPU picture of B's size.
std::optional<unsigned> counterOf(std::shared_ptr<core::media::ImageSample> const& image)
{
    if (!image || image->image().width() < p2p_media_test::Bits * p2p_media_test::Block ||
        image->image().height() < p2p_media_test::Block)
        return std::nullopt;
    return p2p_media_test::readCounter(image->image().constBits(), image->image().width());
}

} // namespace

class CallsFacadeWithPeer : public ::testing::Test, protected CallsFixture
{
protected:
    // Runs the event loop, keeping what B says, until the condition holds; false after 30 s.
    bool spinUntil(p2p_media_test::Peer& peer, std::function<bool()> const& done)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents();
            for (QJsonObject line = peer.next(std::chrono::milliseconds(2)); !line.isEmpty();
                 line = peer.next(std::chrono::milliseconds(0)))
                said.push_back(line);
        }
        return true;
    }
    bool bSaw(QString const& key, QString const& value) const
    {
        return std::any_of(said.begin(), said.end(),
                           [&](QJsonObject const& line) { return line.value(key).toString() == value; });
    }

    std::vector<QJsonObject> said;
};

TEST_F(CallsFacadeWithPeer, APlacedCallConnectsShowsBsPicturesAndEndsForB)
{
    if (test_support::runInPrivateNetwork({false, 90000}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    addRules(QJsonArray{
        call_test::rule("get_stun_hosts",
                        call_test::success(QJsonObject{
                            {"hosts", QJsonArray{QJsonObject{{"type", "stun"}, {"host", "stun:127.0.0.1:3478"}}}}}))});
    ASSERT_TRUE(signIn());
    p2p_media_test::Peer peer("webrtc_call_peer.py", {QFileInfo(messagingServer().outbox()).path().toStdString(),
                                                      std::string(im_test::kBUserId)});
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";

    std::unique_ptr<CallView> const view = calls().attach(kB);
    ASSERT_NE(view, nullptr);
    view->setNeedImage(true);
    StateLog log(*view);
    int connected = 0;
    QObject::connect(&calls(), &core::facade::Calls::callConnected, &calls(), [&] { ++connected; });

    ASSERT_TRUE(calls().toggleCall(kB));
    ASSERT_TRUE(spinUntil(peer, [&] {
        return view->state() == CallView::Connected && !log.reports.empty() &&
               log.reports.back().first == CallView::Connected;
    })) << "the call did not connect";
    EXPECT_EQ(log.reports, (std::vector<StateReport>{{CallView::Connecting, CallView::NoError},
                                                     {CallView::Connected, CallView::NoError}}));
    EXPECT_EQ(connected, 1);

    // B's pictures, as the engine made them and as CPU pictures, the counter rising.
    std::vector<unsigned> counters;
    ASSERT_TRUE(spinUntil(peer,
                          [&] {
                              if (std::optional<unsigned> const counter = counterOf(view->currentImage()))
                                  if (counters.empty() || counters.back() != *counter)
                                      counters.push_back(*counter);
                              return p2p_media_test::countsUp(counters, 10);
                          }))
        << "the view got " << counters.size() << " counters";
    std::shared_ptr<core::media::IVideoSample> const frame = view->currentFrame();
    ASSERT_NE(frame, nullptr);
    auto const image = std::dynamic_pointer_cast<core::media::ImageSample>(frame);
    ASSERT_NE(image, nullptr) << "the software back-end's frame is the CPU picture";
    EXPECT_EQ(image->image().size(), QSize(p2p_media_test::Width, p2p_media_test::Height));

    // Hung up through the view: B sees the desktop leave, and the view holds no picture.
    view->stopCall();
    ASSERT_TRUE(spinUntil(peer, [&] { return bSaw("left", "call-b-1"); })) << "B did not see the call end";
    ASSERT_TRUE(spinUntil(peer, [&] { return log.reports.back() == StateReport{CallView::Ended, CallView::NoError}; }));
    EXPECT_FALSE(view->isRunning());
    EXPECT_FALSE(view->currentFrame());
    EXPECT_FALSE(view->currentImage());
}

} // namespace calls_facade_test
