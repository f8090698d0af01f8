// The phone link's clients, hub and factory without a network: the hub is handed pictures and sound as its
// channel hands them over, on a real sample pool and the real settings store of the test's private home.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/phone/client.h"
#include "libcore/media/p2p/phone/factory.h"
#include "libcore/media/p2p/phone/hub.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

// Drives clients and hubs in one process by calling the entry points a transport would call, then
// reads back what each client holds. A picture or a block of sound enters at the hub, which passes
// it to the clients added to it; state, errors, mute and preview mode are checked along the same
// path. Pictures sit in a fixed pool of frames, so a test that keeps samples alive decides whether
// the next picture finds room. The factory tests share process-wide state: each initialize() is
// paired with a deinitialize(), and the refusal test needs the factory to be down when it starts.
VZ_USE_TEST_MAIN(core_application);

namespace {

using core::media::ImageSample;
using core::media::IVideoSample;
using core::media::p2p::Client;
using core::media::p2p::Hub;
using core::media::p2p::HubServices;
using core::media::p2p::channel::IClient;
namespace factory = core::media::p2p::factory;

QString const kDevice = QStringLiteral("phone-a");

// A received picture: BGRA bytes of one value, with the frame's fields as the transport fills them.
struct Picture
{
    // Negative sizes count as 0 here, as casting -2 to size_t would ask for an enormous buffer.
    // The frame still carries the raw width and height, so the hub sees the bad value: 4 x -2
    // arrives with 0 bytes and height -2.
    Picture(int w, int h, uint8_t value = 0x40, int32_t format = PocketStageVideoFormatBGRA)
        : bytes(std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)) * 4, value)
    {
        // The frame points into this object's own vector, so a copied Picture would still point at
        // the original's bytes, and resizing the vector means setting the pointer again.
        frame.pixels = bytes.data();
        frame.byteCount = int32_t(bytes.size());
        frame.width = w;
        frame.height = h;
        frame.format = format;
        frame.timestampNs = 0;
    }
    std::vector<uint8_t> bytes;
    PocketStageVideoFrame frame{};
};

// Gives a null image both for a missing sample and for a sample of another type, so callers test
// isNull() before they trust a pixel.
QImage imageOf(std::shared_ptr<IVideoSample> const& sample)
{
    auto const image = std::dynamic_pointer_cast<ImageSample>(sample);
    return image ? image->image() : QImage();
}

// A hub of no engine and no web API: image frames, a channel that is never connected.
std::unique_ptr<Hub> makeHub()
{
    return std::make_unique<Hub>(HubServices{}, "desktop", kDevice, 15);
}

TEST(PhoneClient, ReadsConnectingUntilTheFirstPicture)
{
    Client client("desktop", kDevice, 15);
    QSignalSpy changed(&client, &Client::stateChanged);
    EXPECT_EQ(client.state(), IClient::Idle);
    // Set twice on purpose: the repeat must not signal again. With no picture yet the client reads
    // Connecting although Connected was stored.
    client.setState(IClient::Connected);
    client.setState(IClient::Connected);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(client.state(), IClient::Connecting);
    client.setCurrentVideoFrame(std::make_shared<ImageSample>(QImage(2, 2, QImage::Format_ARGB32_Premultiplied)));
    EXPECT_EQ(client.state(), IClient::Connected);
    // reset() drops the picture as well as the state; a kept picture would make the next
    // connection look connected before anything arrived.
    client.reset();
    EXPECT_EQ(client.state(), IClient::Idle);
    EXPECT_FALSE(client.currentVideoFrame());
}

TEST(PhoneClient, PauseFreezesTheFirstFrameAndDropsSound)
{
    Client client("desktop", kDevice, 15);
    // Both samples are empty, since the test compares only their addresses.
    auto const first = std::make_shared<ImageSample>();
    auto const second = std::make_shared<ImageSample>();
    client.setCurrentVideoFrame(first);
    client.pause();
    client.setCurrentVideoFrame(second);
    // The second pause() comes after a newer frame has arrived and must not move the freeze on to
    // it: the client still shows the first frame.
    client.pause();
    EXPECT_EQ(client.currentVideoFrame(), first);
    std::vector<float> const sound(2 * 100, 0.5f);
    client.pushAudioFrame(sound.data(), 100);
    EXPECT_EQ(client.bufferedAudioFrames(), 0u);
    // play() shows the newest frame received during the pause, without waiting for another. Sound
    // pushed during the pause is lost, not kept back: the count goes from 0 to 100 with the next
    // push alone.
    client.play();
    EXPECT_EQ(client.currentVideoFrame(), second);
    client.pushAudioFrame(sound.data(), 100);
    EXPECT_EQ(client.bufferedAudioFrames(), 100u);
}

TEST(PhoneClient, FailsOnceAndThenDeliversNoSound)
{
    Client client("desktop", kDevice, 15);
    QSignalSpy failed(&client, &Client::didFail);
    std::vector<float> const sound(2 * 10, 0.25f);
    // Pushed before the failure so that there is sound to withhold. The 20 floats are 10 frames of
    // interleaved stereo.
    client.pushAudioFrame(sound.data(), 10);
    client.setErrorCode(IClient::NetworkError);
    client.setErrorCode(IClient::RemoteLost);
    EXPECT_EQ(failed.count(), 0) << "didFail is queued";
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 1);
    // The 7.0 fill is a marker: a failed client must leave the caller's buffer untouched, not even
    // fill it with silence.
    std::vector<float> out(2 * 10, 7.0f);
    client.readAudioFrame(out.data(), 10);
    EXPECT_EQ(out, std::vector<float>(2 * 10, 7.0f));
    // reset() clears the failure but keeps the buffered sound: the 10 frames pushed before the
    // error are now read out unchanged.
    client.reset();
    client.readAudioFrame(out.data(), 10);
    EXPECT_EQ(out, sound);
    client.setErrorCode(IClient::NetworkError);
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.count(), 2) << "a new failure after reset() is told again";
}

TEST(PhoneClient, KeepsTheNewestTwoSecondsOfSound)
{
    Client client("desktop", kDevice, 15);
    // Both samples of a frame hold the frame's index (i / 2), so the first value read tells which
    // frame is the oldest one kept.
    std::vector<float> sound(2 * 100000);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = float(i / 2);
    client.pushAudioFrame(sound.data(), 100000);
    // Two seconds at 44100 Hz are 88200 frames. Of the 100000 pushed, the oldest 11800 go, so the
    // next read starts at frame 11800.
    EXPECT_EQ(client.bufferedAudioFrames(), 88200u);
    std::vector<float> out(2);
    client.readAudioFrame(out.data(), 1);
    EXPECT_EQ(out[0], float(100000 - 88200));
}

TEST(PhoneHub, TakesOnlyWholeBgraPictures)
{
    struct Case
    {
        char const* what;
        int width;
        int height;
        int32_t format;
        int byteDelta; // added to the frame's byte count
        bool taken;
    };
    // The cases with zero width or negative height carry a byte count of 0, so the size itself
    // must be refused. The two wrong formats have the right count of 32 bytes, so there only the
    // format can give them away.
    Case const cases[] = {
        {"BGRA of width x height x 4 bytes", 4, 2, PocketStageVideoFormatBGRA, 0, true},
        {"one byte short", 4, 2, PocketStageVideoFormatBGRA, -1, false},
        {"one byte over", 4, 2, PocketStageVideoFormatBGRA, 1, false},
        {"I420", 4, 2, PocketStageVideoFormatI420, 0, false},
        {"an unknown format", 4, 2, 7, 0, false},
        {"zero width", 0, 2, PocketStageVideoFormatBGRA, 0, false},
        {"negative height", 4, -2, PocketStageVideoFormatBGRA, 0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new hub and client for each case: a picture left from an earlier case would make a
        // refused one look taken.
        auto hub = makeHub();
        Client client("desktop", kDevice, 15);
        hub->addClient(&client);
        Picture picture(c.width, c.height, 0x40, c.format);
        // Eight spare bytes keep the "one byte over" case inside the buffer should the hub read
        // all it is told of. The byte count was set before this and stays at 32, so the deltas
        // give 31 and 33. The resize may move the bytes, hence the new pointer.
        picture.bytes.resize(picture.bytes.size() + 8);
        picture.frame.pixels = picture.bytes.data();
        picture.frame.byteCount += c.byteDelta;
        hub->onVideoFrame(&picture.frame);
        QImage const image = imageOf(client.currentVideoFrame());
        EXPECT_EQ(!image.isNull(), c.taken);
        if (c.taken) {
            EXPECT_EQ(image.size(), QSize(c.width, c.height));
            // Decoded video is opaque: taken as 32-bit RGB, the composition's opaque path, its alpha byte unused.
            EXPECT_EQ(image.format(), QImage::Format_RGB32);
            // The last pixel of the 4 x 2 picture. Its stored alpha byte is 0x40 as well, yet it
            // reads as opaque because the format ignores that byte.
            EXPECT_EQ(image.pixel(3, 1), qRgb(0x40, 0x40, 0x40));
        }
        // The hub was given a plain pointer, and the client, declared later, is destroyed first;
        // so it is taken out while both still exist.
        hub->removeClient(&client);
    }
}

TEST(PhoneHub, SharesEachPictureAndDropsWhenAllFourFramesAreHeld)
{
    auto hub = makeHub();
    Client first("desktop", kDevice, 15);
    Client second("desktop", kDevice, 15);
    hub->addClient(&first);
    hub->addClient(&second);
    // These references keep the pooled frames in use. Without them a frame would be free again
    // once both clients had moved on to the next picture.
    std::vector<std::shared_ptr<IVideoSample>> held;
    for (int i = 0; i < 4; ++i) {
        Picture picture(8, 4, uint8_t(i));
        hub->onVideoFrame(&picture.frame);
        held.push_back(first.currentVideoFrame());
        EXPECT_EQ(second.currentVideoFrame(), held.back());
    }
    std::vector<IVideoSample*> distinct;
    for (auto const& sample : held)
        distinct.push_back(sample.get());
    // std::unique only finds neighbouring duplicates, so the addresses are sorted first.
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "four pooled frames";

    Picture fifth(8, 4, 0x99);
    hub->onVideoFrame(&fifth.frame);
    EXPECT_EQ(first.currentVideoFrame(), held.back()) << "no free frame: the picture is dropped";

    // One frame back in the pool: a picture of another size gets a fresh image in it.
    held.erase(held.begin());
    // Erasing the first held sample really frees its frame, as both clients now show the fourth.
    // Pixel (15, 7), checked below, lies outside the old 8 x 4 size, so it can only come from a
    // new image.
    Picture larger(16, 8, 0x22);
    hub->onVideoFrame(&larger.frame);
    EXPECT_EQ(imageOf(first.currentVideoFrame()).size(), QSize(16, 8));
    EXPECT_EQ(imageOf(second.currentVideoFrame()).pixel(15, 7), qRgb(0x22, 0x22, 0x22));
    hub->removeClient(&first);
    hub->removeClient(&second);
}

TEST(PhoneHub, KeepsAPictureDecodedIntoItsOfferedFrame)
{
    struct Case
    {
        char const* what;
        bool intoOffered; // the transport decodes into the offered frame, else into a buffer of its own
        int unanswered;   // offers whose picture never came (dropped on the way) before this one
    };
    Case const cases[] = {
        {"decoded into the offered frame", true, 0},
        {"decoded into the transport's buffer", false, 0},
        {"after offers whose pictures were dropped", true, 2 * int(Hub::kPoolSize)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        auto hub = makeHub();
        Client client("desktop", kDevice, 15);
        hub->addClient(&client);
        // Twice as many offers as the pool has frames: if an unanswered offer kept its frame, the
        // pool would run dry halfway.
        for (int i = 0; i < c.unanswered; ++i)
            ASSERT_NE(hub->videoFrameBuffer(8, 4), nullptr) << "an offer left unanswered holds no frame";
        uint8_t* const offered = hub->videoFrameBuffer(8, 4);
        ASSERT_NE(offered, nullptr);
        Picture own(8, 4, 0x55);
        if (c.intoOffered)
            std::memcpy(offered, own.bytes.data(), own.bytes.size());
        // The pixel pointer is how the hub can tell the two ways apart: equal to the offered
        // address, the picture is already in the pooled frame; otherwise its bytes have to be
        // copied.
        own.frame.pixels = c.intoOffered ? offered : own.bytes.data();
        hub->onVideoFrame(&own.frame);
        QImage const image = imageOf(client.currentVideoFrame());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(image.pixel(7, 3), qRgb(0x55, 0x55, 0x55));
        // constBits() is needed here, since bits() would detach the shared image and return the
        // address of a fresh copy.
        if (c.intoOffered)
            EXPECT_EQ(image.constBits(), offered) << "kept without a copy";
        hub->removeClient(&client);
    }

    // Every frame held by the clients: nothing to offer, and the picture that comes anyway is dropped.
    auto hub = makeHub();
    Client client("desktop", kDevice, 15);
    hub->addClient(&client);
    std::vector<std::shared_ptr<IVideoSample>> held;
    for (unsigned long i = 0; i < Hub::kPoolSize; ++i) {
        Picture picture(8, 4, uint8_t(i));
        // The picture's own bytes are never copied into the offer. Only which frame is kept
        // matters in this loop, not its colours.
        picture.frame.pixels = hub->videoFrameBuffer(8, 4);
        ASSERT_NE(picture.frame.pixels, nullptr);
        hub->onVideoFrame(&picture.frame);
        held.push_back(client.currentVideoFrame());
    }
    EXPECT_EQ(hub->videoFrameBuffer(8, 4), nullptr);
    Picture late(8, 4, 0x77);
    hub->onVideoFrame(&late.frame);
    EXPECT_EQ(client.currentVideoFrame(), held.back());
    hub->removeClient(&client);
}

TEST(PhoneHub, GivesALateClientItsStateAndLatestPicture)
{
    auto hub = makeHub();
    Client first("desktop", kDevice, 15);
    hub->addClient(&first);
    // Both the state and the picture must reach the late client: with the state alone it would
    // still read Connecting.
    hub->setState(IClient::Connected);
    Picture picture(4, 4);
    hub->onVideoFrame(&picture.frame);
    Client late("desktop", kDevice, 15);
    hub->addClient(&late);
    EXPECT_EQ(late.state(), IClient::Connected);
    EXPECT_EQ(late.currentVideoFrame(), first.currentVideoFrame());
    hub->setErrorCode(IClient::NetworkError);
    EXPECT_EQ(first.errorCode(), IClient::NetworkError);
    EXPECT_EQ(late.errorCode(), IClient::NetworkError);
    hub->removeClient(&late);
    hub->removeClient(&first);
    EXPECT_TRUE(hub->isEmpty());
}

TEST(PhoneHub, HandsTheAudioReaderOnAndRoutesSoundToEveryUnpausedClient)
{
    auto hub = makeHub();
    Client first("desktop", kDevice, 15);
    Client second("desktop", kDevice, 15);
    hub->addClient(&first);
    hub->addClient(&second);
    std::vector<float> const sound(2 * 50, 0.1f);
    // Paused before the first block, so the sound must be held back for this client alone and not
    // for the whole hub.
    second.pause();
    hub->onAudioFrame(sound.data(), 50, 2, 44100);
    EXPECT_EQ(first.bufferedAudioFrames(), 50u);
    EXPECT_EQ(second.bufferedAudioFrames(), 0u);
    second.play();

    // Muting goes through the reader, which only the first client is.
    first.mutePlayout(true);
    hub->onAudioFrame(sound.data(), 50, 2, 44100);
    EXPECT_EQ(first.bufferedAudioFrames(), 50u) << "the first client is the reader and muted the sound";
    first.mutePlayout(false);
    // The second client has had three blocks sent its way: the first fell in its pause, the second
    // was muted by the reader, the third arrives. Hence 50 frames, which also shows that the
    // reader's mute silences the other clients.
    second.mutePlayout(true);
    hub->onAudioFrame(sound.data(), 50, 2, 44100);
    EXPECT_EQ(second.bufferedAudioFrames(), 50u) << "the second client is no reader";

    // Removing the reader passes its role to the remaining client, so the same mute call that did
    // nothing above now works.
    hub->removeClient(&first);
    second.mutePlayout(true);
    hub->onAudioFrame(sound.data(), 50, 2, 44100);
    EXPECT_EQ(second.bufferedAudioFrames(), 50u) << "the second client became the reader and muted the sound";
    EXPECT_EQ(first.bufferedAudioFrames(), 100u) << "a removed client gets nothing";
    second.mutePlayout(false);
    hub->onAudioFrame(sound.data(), 50, 2, 44100);
    EXPECT_EQ(second.bufferedAudioFrames(), 100u);

    // With no client left, muting from either side and incoming sound must still be harmless.
    hub->removeClient(&second);
    second.mutePlayout(true);
    hub->onAudioFrame(sound.data(), 50, 2, 44100);
    hub->mutePlayout(false);
    EXPECT_TRUE(hub->isEmpty());
    std::vector<float> out(2 * 10);
    second.readAudioFrame(out.data(), 10); // no reader left to call
}

TEST(PhoneHub, PreviewsOnlyWhileEveryClientPreviews)
{
    auto hub = makeHub();
    // An empty hub counts as previewing, as no client asks for more; one client out of preview is
    // enough to turn it off.
    EXPECT_TRUE(hub->isPreviewMode());
    Client previewing("desktop", kDevice, 15);
    Client active("desktop", kDevice, 15);
    previewing.setPreviewMode(true);
    hub->addClient(&previewing);
    EXPECT_TRUE(hub->isPreviewMode());
    hub->addClient(&active);
    EXPECT_FALSE(hub->isPreviewMode());
    // The mode is followed after joining too, so the hub's answer changes without the client being
    // added again.
    active.setPreviewMode(true);
    EXPECT_TRUE(hub->isPreviewMode());
    active.setPreviewMode(false);
    EXPECT_FALSE(hub->isPreviewMode());
    hub->removeClient(&active);
    EXPECT_TRUE(hub->isPreviewMode());
    active.setPreviewMode(true);
    previewing.setPreviewMode(false);
    EXPECT_FALSE(hub->isPreviewMode()) << "a removed client no longer counts, the remaining one does";
    hub->removeClient(&previewing);
}

TEST(PhoneHub, KeepsOnlyCropsOfSomeSize)
{
    QRectF const crop(0.1, 0.2, 0.5, 0.6);
    auto hub = makeHub();
    // This has to run before any accepted crop, because setCroppedRect() writes to the store at
    // once and the key would then exist.
    ASSERT_TRUE(hub->save(false));
    EXPECT_FALSE(hub->getValue(Hub::kCroppedRectKey).isValid()) << "saveToSettings(false) writes nothing";
    EXPECT_EQ(hub->croppedRect(), Hub::defaultCroppedRect());
    for (QRectF const& ignored : {QRectF(0, 0, 0, 1), QRectF(0, 0, 1, 0), QRectF(0, 0, -1, 1)})
        hub->setCroppedRect(ignored);
    EXPECT_EQ(hub->croppedRect(), Hub::defaultCroppedRect());
    EXPECT_FALSE(hub->getValue(Hub::kCroppedRectKey).isValid());
    hub->setCroppedRect(crop);
    EXPECT_EQ(hub->getValue(Hub::kCroppedRectKey).toRectF(), crop) << "stored at once";

    auto loaded = makeHub();
    loaded->load(hub->ID());
    EXPECT_EQ(loaded->croppedRect(), crop);
    // Written straight to the store, past the check in setCroppedRect(), so that loading has to
    // refuse the flat crop by itself.
    ASSERT_TRUE(hub->setValue(Hub::kCroppedRectKey, QRectF(0, 0, 0, 1)));
    auto flat = makeHub();
    flat->load(hub->ID());
    EXPECT_EQ(flat->croppedRect(), Hub::defaultCroppedRect()) << "a stored crop of width 0 is not taken";
    // The first hub still holds the good crop in memory, and a forced save puts it back over the
    // flat one.
    EXPECT_TRUE(hub->saveToSettings(true));
    EXPECT_EQ(hub->getValue(Hub::kCroppedRectKey).toRectF(), crop);
}

TEST(PhoneFactory, RefusesClientsBeforeItExists)
{
    ASSERT_FALSE(factory::isInitialized());
    EXPECT_THROW(factory::createClient(kDevice, false, 15), std::runtime_error);
    Client client("desktop", kDevice, 15);
    EXPECT_THROW(factory::connectClient(&client), std::runtime_error);
    // Unlike the two calls above, disconnecting must not throw without a factory, so a client can
    // still be let go after the factory is gone.
    factory::disconnectClient(&client);
}

TEST(PhoneFactory, SharesOneHubPerDeviceAndKeepsItsCrop)
{
    QRectF const crop(0.25, 0.25, 0.5, 0.5);
    factory::initialize(HubServices{});
    {
        QSharedPointer<Client> const scene1 = factory::createClient(kDevice, false, 15);
        QSharedPointer<Client> scene2 = factory::createClient(kDevice, false, 15);
        QSharedPointer<Client> const other = factory::createClient("phone-b", false, 12);
        EXPECT_FALSE(scene1->fromDeviceId().isEmpty());
        EXPECT_EQ(other->toDeviceApiVersion(), 12);
        EXPECT_EQ(scene1->croppedRect(), Hub::defaultCroppedRect()) << "no hub yet";
        scene1->setCroppedRect(crop);
        factory::connectClient(scene1.data());
        factory::connectClient(scene2.data());
        factory::connectClient(other.data());
        // This reference is declared last in the block and so released first; after that only the
        // clients decide how long the hub lives.
        std::shared_ptr<Hub> const hub = factory::hubOf(kDevice);
        ASSERT_TRUE(hub);
        EXPECT_NE(hub, factory::hubOf("phone-b"));
        // Set through one client and read through the other: once connected, both see the crop of
        // the hub they share.
        scene2->setCroppedRect(crop);
        EXPECT_EQ(scene1->croppedRect(), crop);
        // Without a web API the channel fails at once, and each client is told.
        EXPECT_EQ(scene1->errorCode(), IClient::SystemError);
        EXPECT_EQ(scene2->errorCode(), IClient::SystemError);

        scene2.reset();
        EXPECT_EQ(factory::hubOf(kDevice), hub) << "the other scene's client keeps the hub";
        factory::disconnectClient(other.data());
        EXPECT_FALSE(factory::hubOf("phone-b"));
        // A second disconnect of the same client must do nothing.
        factory::disconnectClient(other.data());
    }
    EXPECT_FALSE(factory::hubOf(kDevice)) << "the last client took its hub down";
    factory::deinitialize();

    // The crop is the device's, under mobile_settings/devices/<device id>.
    struct Node : core::AppSettingsObject
    {
        // The stubs make a bare settings node, so the crop is read from the store itself with no
        // hub involved.
        void loadFromSettings() override {}
        bool saveToSettings(bool) override { return true; }
    } node;
    node.initFromRootTree({factory::kSettingsRoot, "devices", kDevice});
    EXPECT_EQ(node.getValue(Hub::kCroppedRectKey).toRectF(), crop);

    // A second start in the same process: the new hub has to take the crop from the store, as the
    // old hub is gone.
    factory::initialize(HubServices{});
    QSharedPointer<Client> const again = factory::createClient(kDevice, false, 15);
    factory::connectClient(again.data());
    EXPECT_EQ(again->croppedRect(), crop);
    // Never connected, and destroyed only after deinitialize(), so its end must not need a
    // factory.
    QSharedPointer<Client> const outlives = factory::createClient(kDevice, false, 15);
    factory::deinitialize();
    EXPECT_EQ(again->croppedRect(), Hub::defaultCroppedRect()) << "clients hold their hub only weakly";
}

} // namespace
