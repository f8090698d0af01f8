// The call factory of a real engine root against contact B, the webrtcbin peer in Python
// (tests/support/webrtc_call_peer.py) over a veth pair of a private network, the root signed in to the web API and
// messaging stand-ins, the calls' waits and clock the test's own. A call layer for B added to the live scene places
// the call; B's pictures, their counter rising, are in the composed live frames; paused, the layer holds its
// picture; after 75 s B hangs up and the layer says "Call Ended (00:01:15)" (kept as a picture), the record goes to
// end_video_call, and the line is idle 30 s later. B calls, and the answered call connects. With the root's own
// virtual camera on a PipeWire session of the test's own, an application reading it with pipewiresrc sees B's
// counter rise in a call layer filling the live scene. The root makes the factory and ends its calls first at
// teardown.

#include "core/core/core.h"
#include "libcore/im/contact.h"
#include "libcore/im/core.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/media/video_call/handler_client.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/i_custom_video_render.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/video_call_source.h"
#include "tests/libcore/media/p2p/camera_on_pipewire.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/media/video_call/call_stand_ins.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/libcore/media/video_call/stepped_time.h"
#include "tests/libcore/network/webSocket/messaging_server.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/netns.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPainter>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

VZ_USE_TEST_MAIN(gui_application);

using namespace call_test;
using namespace p2p_media_test;
using core::video::source::Source;
using core::video::source::VideoCall;
using core::video::source::info::VideoCallInfo;

namespace {

// The composed live frames, as the video thread hands them to a custom renderer; registered with the video core
// for the object's life.
class LiveFrames : public core::video::ICustomVideoRender
{
public:
    explicit LiveFrames(core::video::ICore* video) : m_video(video) { m_video->registerRenderer(this); }
    ~LiveFrames() override { m_video->deleteRenderer(this); }
    bool render(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        last = frame;
        return true;
    }
    bool isActive() const override { return true; }
    // B's counter in the newest frame, read inside the layer's rectangle (fractions of the frame, or pixels) at
    // B's size.
    std::optional<unsigned> counter(QRectF const& geometry)
    {
        std::shared_ptr<core::media::ImageSample> frame;
        {
            std::lock_guard<std::mutex> lock(mutex);
            frame = last;
        }
        if (!frame || frame->image().isNull())
            return std::nullopt;
        QImage const& whole = frame->image();
        QRectF area = geometry;
        if (area.width() <= 1.0001 && area.height() <= 1.0001)
            area = QRectF(area.x() * whole.width(), area.y() * whole.height(), area.width() * whole.width(),
                          area.height() * whole.height());
        QRect const inside = area.toAlignedRect().intersected(whole.rect());
        if (inside.width() < 16 || inside.height() < 9)
            return std::nullopt;
        QImage const picture = whole.copy(inside)
                                   .scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        return readCounter(picture.constBits(), picture.width());
    }

    std::mutex mutex;
    std::shared_ptr<core::media::ImageSample> last;

private:
    core::video::ICore* const m_video;
};

class CallsOfTheRoot : public ::testing::Test
{
protected:
    CallsOfTheRoot()
    {
        web_test::forgetSignIn();
        web_test::quickMessagingSocket();
        QJsonObject const me{{"contact_id", 1}, {"user_id", "me-1"}, {"username", "ann"}, {"status", "linked"}};
        QJsonObject const b = contactOf(7, kPeer, "linked");
        api_.setScript(QJsonArray{
            rule("authorize", success(QJsonObject{{"access_token", "TOKEN-ROOT-CALL"}})),
            rule("ws_authorize", success(QJsonObject{{"url", messaging_.url()}, {"cookie", "COOKIE-ROOT-CALL"}})),
            rule("get_contact_list",
                 success(QJsonObject{{"revision", 1}, {"my_contact", me}, {"contact_list", QJsonArray{b}}})),
            rule("get_stun_hosts",
                 success(QJsonObject{
                     {"hosts", QJsonArray{QJsonObject{{"type", "stun"}, {"host", "stun:127.0.0.1:3478"}}}}})),
            rule("create_video_call", success(QJsonObject{{"channel", kChannel}})),
            rule("end_video_call", success(QJsonObject{{"id", "9002"}, {"time", "2026-06-01T11:00:01Z"}})),
        });
    }
    ~CallsOfTheRoot() override { core::network::web::setDelayFilter({}); }

    // Inside the private network: the veth pair, a root whose factory runs again on the test's waits and clock,
    // signed in. Call it with ASSERT_NO_FATAL_FAILURE.
    void startRoot()
    {
        ASSERT_TRUE(makeVethPair());
        root_ = std::make_unique<test_support::Root>();
        core::Core& engine = *root_->root;
        video_call::Factory::initialize(engine.videoCore(), engine.audioCore(), engine.webClient(), engine.imCore(),
                                        engine.imCore(), time_.timing());
        ASSERT_TRUE(signIn(engine));
    }

    bool signIn(core::Core& root)
    {
        core::im::Core* const im = root.imCore();
        return root.webClient()->pushCommand(new core::network::web::api::LoginCommand("ann@example.com", "pw")) &&
               test_support::eventuallyRunningEvents([&] { return im->getStatus() == 1 && im->getContact(7); }, 10000);
    }

    std::vector<QJsonObject> callRecords() const { return callRecordsOf(api_); }

    // Runs the event loop, reading away what B says, until the condition holds; false after the time.
    static bool spinUntil(Peer& peer, std::function<bool()> const& done)
    {
        auto const deadline = std::chrono::steady_clock::now() + Patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents();
            for (QJsonObject line = peer.next(std::chrono::milliseconds(2)); !line.isEmpty();
                 line = peer.next(std::chrono::milliseconds(0))) {
            }
        }
        return true;
    }

    // B's frame counter in a picture of the call, when it is a CPU image of B's size.
    static std::optional<unsigned> counterOf(std::shared_ptr<core::media::IVideoSample> const& sample)
    {
        auto const image = std::dynamic_pointer_cast<core::media::ImageSample>(sample);
        if (!image || image->image().width() < Bits * Block || image->image().height() < Block)
            return std::nullopt;
        return readCounter(image->image().constBits(), image->image().width());
    }

    test_support::WebApiServer api_;
    test_support::MessagingServer messaging_;
    SteppedTime time_;
    std::unique_ptr<test_support::Root> root_;
};

// The root's virtual camera on a PipeWire session of the test's own, with the camera-extension program the root
// starts, instead of a driver of the test's own.
class CallsOnTheCamera : public CallsOfTheRoot
{
protected:
    ~CallsOnTheCamera() override
    {
        engine_.reset();
        camera_.reset();
    }

    // Inside the private network: the veth pair, the camera's session, a root at 1280 x 720 and 30 frames a second
    // whose factory runs on the test's waits and clock, signed in. Call it with ASSERT_NO_FATAL_FAILURE.
    void startRootOnCamera()
    {
        ASSERT_TRUE(makeVethPair());
        camera_ =
            std::make_unique<p2p_camera::CameraOnPipeWire>(qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"), "call");
        engine_ = std::make_unique<core::Core>();
        engine_->settings()->video()->setFps(30);
        ASSERT_TRUE(engine_->videoCore()->setResolutionType(core::video::resolution::Type::P720));
        video_call::Factory::initialize(engine_->videoCore(), engine_->audioCore(), engine_->webClient(),
                                        engine_->imCore(), engine_->imCore(), time_.timing());
        ASSERT_TRUE(signIn(*engine_));
    }

    std::unique_ptr<p2p_camera::CameraOnPipeWire> camera_;
    std::unique_ptr<core::Core> engine_;
};

} // namespace

TEST_F(CallsOfTheRoot, CallsTheContactShowsItInALayerAndRecordsTheCallAfterItsHangUp)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_NO_FATAL_FAILURE(startRoot());
    core::Core& engine = *root_->root;
    Peer peer("webrtc_call_peer.py", {QFileInfo(messaging_.outbox()).path().toStdString(), kPeer.toStdString()});
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";

    std::shared_ptr<core::im::Contact> const contact = engine.imCore()->getContact(7);
    messaging_.act(QJsonArray{
        QJsonObject{{"send", QJsonObject{{"command", "contact_status"},
                                         {"data", QJsonObject{{"user_id", kPeer}, {"status", "online"}}}}}}});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return contact->isOnline(); }, 10000));
    LiveFrames live(engine.videoCore());

    // The call layer added to the live scene places the call.
    core::video::box::ICollection* const scenes = engine.videoCore()->boxCollection();
    core::video::box::IBox* const scene = scenes->boxByID(scenes->liveBoxID());
    ASSERT_NE(scene, nullptr);
    QSharedPointer<core::video::layer::ILayer> const callLayer = scene->createLayer();
    ASSERT_TRUE(callLayer->player()->playlist()->pushSource(QSharedPointer<VideoCallInfo>::create(contact)));
    QSharedPointer<video_call::Handler> const handler = video_call::Factory::getInstance()->getCallForContact(contact);
    EXPECT_TRUE(handler->isRunning()) << "adding the layer placed no call";
    callLayer->player()->activateItem(callLayer->player()->playlist()->orderedIdentifiers().front());
    callLayer->player()->play();
    VideoCall* layer = nullptr;
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            layer = qobject_cast<VideoCall*>(callLayer->player()->currentSource().data());
            return layer != nullptr;
        },
        10000))
        << "the layer made no call source";
    auto const viewer = std::make_shared<video_call::HandlerClient>(handler);
    viewer->setNeedImageSample(true);
    ASSERT_TRUE(spinUntil(peer, [&] { return layer->state() == Source::Ready; })) << "the call did not connect";

    // B's pictures in the layer and in the composed live frames, the counter rising.
    std::vector<unsigned> counters;
    std::vector<unsigned> composed;
    bool const shown = spinUntil(peer, [&] {
        if (std::optional<unsigned> const counter = counterOf(layer->currentFrame()))
            if (counters.empty() || counters.back() != *counter)
                counters.push_back(*counter);
        if (std::optional<unsigned> const counter = live.counter(callLayer->geometry()))
            if (composed.empty() || composed.back() != *counter)
                composed.push_back(*counter);
        return countsUp(counters, 10) && countsUp(composed, 10);
    });
    {
        // What the live view showed, for a person to look at.
        std::lock_guard<std::mutex> lock(live.mutex);
        if (live.last)
            test_support::keepPicture(live.last->image(), QStringLiteral("video_call_live_frame"));
    }
    ASSERT_TRUE(shown) << "the layer showed " << counters.size() << " counters, the live frames " << composed.size();
    EXPECT_EQ(layer->frameSize(), QSize(Width, Height));

    // Paused, the layer holds the picture of its next draw while B's go on; played, it follows them again.
    layer->pause();
    std::shared_ptr<core::media::IVideoSample> const held = layer->currentFrame();
    ASSERT_TRUE(held);
    ASSERT_TRUE(spinUntil(peer, [&] { return viewer->currentVideoSample() && viewer->currentVideoSample() != held; }));
    EXPECT_EQ(layer->currentFrame(), held);
    layer->play();
    EXPECT_NE(layer->currentFrame(), held);

    // 75 s connected, then B hangs up: a normal end, its length over the layer and in the record.
    time_.advance(std::chrono::seconds(75));
    EXPECT_EQ(handler->duration(), 75u);
    peer.send({{"leave", "hangup"}});
    ASSERT_TRUE(spinUntil(peer, [&] { return handler->state() == video_call::Disconnected; }));
    EXPECT_EQ(handler->error(), video_call::NoError);
    EXPECT_EQ(layer->state(), Source::Failed);
    EXPECT_EQ(layer->userMessage(), "Call Ended (00:01:15)");
    EXPECT_FALSE(layer->currentFrame());
    QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        layer->drawForUser(&painter, QRectF(picture.rect()));
    }
    test_support::keepPicture(picture, QStringLiteral("video_call_layer_call_ended"));
    ASSERT_TRUE(spinUntil(peer, [&] { return !callRecords().empty(); }));
    ASSERT_EQ(callRecords().size(), 1u);
    EXPECT_EQ(callRecords()[0]["duration"].toInt(), 75);
    EXPECT_EQ(callRecords()[0]["status"], "ended");
    EXPECT_EQ(callRecords()[0]["channel"], "chat-7");

    time_.advance(std::chrono::seconds(30));
    EXPECT_EQ(handler->state(), video_call::Idle);
    EXPECT_EQ(viewer->connectionState(), video_call::Idle);
    EXPECT_EQ(layer->userMessage(), "Please start a new call.");
}

// The call layer in the live scene's own layer, which fills the picture: what pipewiresrc reads of the virtual camera
// shows B's counter rising, at B's size.
TEST_F(CallsOnTheCamera, TheVirtualCameraShowsTheContactsCounterRising)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_NO_FATAL_FAILURE(startRootOnCamera());
    Peer peer("webrtc_call_peer.py", {QFileInfo(messaging_.outbox()).path().toStdString(), kPeer.toStdString()});
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";
    std::shared_ptr<core::im::Contact> const contact = engine_->imCore()->getContact(7);
    messaging_.act(QJsonArray{
        QJsonObject{{"send", QJsonObject{{"command", "contact_status"},
                                         {"data", QJsonObject{{"user_id", kPeer}, {"status", "online"}}}}}}});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return contact->isOnline(); }, 10000));

    core::video::box::ICollection* const scenes = engine_->videoCore()->boxCollection();
    core::video::box::IBox* const scene = scenes->boxByID(scenes->liveBoxID());
    ASSERT_NE(scene, nullptr);
    QSharedPointer<core::video::layer::ILayer> const callLayer = scene->activeLayer();
    ASSERT_TRUE(callLayer);
    core::video::player::Player* const player = callLayer->player();
    ASSERT_TRUE(player->playlist()->pushSource(QSharedPointer<VideoCallInfo>::create(contact)));
    player->activateItem(player->playlist()->orderedIdentifiers().back());
    player->play();
    VideoCall* layer = nullptr;
    ASSERT_TRUE(spinUntil(peer, [&] {
        layer = qobject_cast<VideoCall*>(player->currentSource().data());
        return layer && layer->state() == Source::Ready;
    })) << "the call did not connect";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return camera_->nodePublished(); }, 20000))
        << "the camera's node never appeared";

    p2p_camera::CounterRun const run = p2p_camera::readRisingCounter(camera_->nodeName);
    ASSERT_FALSE(run.frames.frames.empty()) << run.frames.log;
    test_support::keepPicture(run.frames.frames.back().convertToFormat(QImage::Format_RGB32),
                              QStringLiteral("video_call_on_virtual_camera"));
    ASSERT_TRUE(run.rising) << "counters " << ::testing::PrintToString(run.counters);
    EXPECT_EQ(run.frames.width, Width);
    EXPECT_EQ(run.frames.height, Height);
    EXPECT_EQ(layer->frameSize(), QSize(Width, Height));
}

// B calls: the invitation rings, is answered through the factory and the call connects with B's pictures at the
// line's viewer; when B hangs up, the callee writes no record.
TEST_F(CallsOfTheRoot, AnswersTheContactsCallAndLeavesTheRecordToTheCaller)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_NO_FATAL_FAILURE(startRoot());
    core::Core& engine = *root_->root;
    video_call::Factory* const factory = video_call::Factory::getInstance();
    Peer peer("webrtc_call_peer.py",
              {QFileInfo(messaging_.outbox()).path().toStdString(), kPeer.toStdString(), "--calls"});
    ASSERT_FALSE(peer.next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";

    std::vector<int> rung;
    QObject::connect(factory, &video_call::Factory::incomingCallRequested, factory,
                     [&](std::shared_ptr<core::im::Contact> const& contact) { rung.push_back(contact->id()); });
    messaging_.act(QJsonArray{QJsonObject{
        {"send",
         QJsonObject{{"command", "video_call_invitation"},
                     {"data", QJsonObject{{"channel", kChannel}, {"from", QJsonObject{{"user_id", kPeer}}}}}}}}});
    ASSERT_TRUE(spinUntil(peer, [&] { return !rung.empty(); })) << "the invitation did not ring";
    EXPECT_EQ(rung, std::vector<int>{7});
    QSharedPointer<video_call::Handler> const handler = factory->getCallForContact(engine.imCore()->getContact(7));
    auto const viewer = std::make_shared<video_call::HandlerClient>(handler);
    factory->acceptIncomingCall(7);
    EXPECT_TRUE(handler->isIncoming());
    ASSERT_TRUE(spinUntil(peer, [&] { return handler->state() == video_call::Connected; })) << "no connection";
    std::vector<unsigned> counters;
    EXPECT_TRUE(spinUntil(peer,
                          [&] {
                              if (std::optional<unsigned> const counter = counterOf(viewer->currentVideoSample()))
                                  if (counters.empty() || counters.back() != *counter)
                                      counters.push_back(*counter);
                              return countsUp(counters, 10);
                          }))
        << "the viewer got " << counters.size() << " counters";

    time_.advance(std::chrono::seconds(20));
    peer.send({{"leave", "hangup"}});
    ASSERT_TRUE(spinUntil(peer, [&] { return handler->state() == video_call::Disconnected; }));
    EXPECT_EQ(handler->duration(), 20u);
    test_support::eventuallyRunningEvents([] { return false; }, 300);
    EXPECT_TRUE(callRecords().empty()) << "the callee wrote a record";
}

// The root makes the factory after the phone link and ends it first: a call line held past the root's end is idle
// and starts nothing.
TEST(CallsOfTheRootLife, TheRootMakesTheFactoryAndEndsItFirst)
{
    QSharedPointer<video_call::Handler> kept;
    {
        test_support::Root root;
        video_call::Factory* const factory = video_call::Factory::getInstance();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(factory->imCore(), root.root->imCore());
        kept = factory->getCallForContact(std::make_shared<core::im::Contact>(7, "B"));
    }
    EXPECT_EQ(video_call::Factory::getInstance(), nullptr);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->startNewCall());
    EXPECT_EQ(kept->state(), video_call::Idle);
}
