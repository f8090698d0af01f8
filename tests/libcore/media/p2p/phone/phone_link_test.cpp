// The phone link end to end: two scenes' clients of one phone through the factory, one hub and one real channel
// to the webrtcbin peer in Python playing the phone over a veth pair of a private network, with the web API and
// rendezvous stand-ins. The phone's counted pictures and its 1 kHz tone reach both clients, the phone is asked for
// 5 pictures a second only once both sources are inactive, and a phone that is killed fails both clients once.

#include "libcore/media/image_sample.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/media/p2p/phone/client.h"
#include "libcore/media/p2p/phone/factory.h"
#include "tests/libcore/media/p2p/channel/channel_link.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

VZ_USE_TEST_MAIN(core_application);

namespace p2p_channel_test {
namespace {

using core::media::ImageSample;
using core::media::p2p::Client;
using core::media::p2p::HubServices;
namespace factory = core::media::p2p::factory;

// The counter burnt into the client's current picture, or nothing before one came.
std::optional<unsigned> counterOf(Client& client)
{
    client.lockVideoFrame();
    auto const image = std::dynamic_pointer_cast<ImageSample>(client.currentVideoFrame());
    client.unlockVideoFrame();
    if (!image || image->image().width() < p2p_media_test::Bits * p2p_media_test::Block)
        return std::nullopt;
    return p2p_media_test::readCounter(image->image().constBits(), image->image().width());
}

// The audio thread's part: reads 20 ms of the client's sound every 20 ms, keeping the left channel.
class SoundReader
{
public:
    explicit SoundReader(Client& client)
        : thread_([this, &client] {
              std::vector<float> block(std::size_t(p2p_media_test::AudioBlock) * 2);
              auto next = std::chrono::steady_clock::now();
              while (running_) {
                  std::fill(block.begin(), block.end(), 0.0f);
                  client.readAudioFrame(block.data(), p2p_media_test::AudioBlock);
                  {
                      std::lock_guard<std::mutex> lock(mutex);
                      for (std::size_t i = 0; i < block.size(); i += 2)
                          left.push_back(int16_t(std::lround(block[i] * 32767.0f)));
                  }
                  next += std::chrono::milliseconds(20);
                  std::this_thread::sleep_until(next);
              }
          })
    {}
    ~SoundReader() { stop(); }
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

    std::mutex mutex;
    std::vector<int16_t> left;

private:
    std::atomic<bool> running_{true};
    std::thread thread_;
};

TEST(PhoneLink, TwoScenesShareOneChannelToThePhone)
{
    if (test_support::runInPrivateNetwork({false, 58000}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    Services services;
    ASSERT_TRUE(services.signIn());
    auto phone = startPhone(services);
    ASSERT_TRUE(phone);
    PhoneView view;
    factory::initialize(HubServices{&services.host, nullptr, {}});
    {
        QSharedPointer<Client> const scene1 = factory::createClient(kPhone, false, 15);
        QSharedPointer<Client> const scene2 = factory::createClient(kPhone, false, 15);
        QSignalSpy failed1(scene1.data(), &Client::didFail);
        QSignalSpy failed2(scene2.data(), &Client::didFail);
        scene1->setPreviewMode(true);
        factory::connectClient(scene1.data());
        factory::connectClient(scene2.data());

        // Both scenes show the phone's live pictures from the one channel.
        std::vector<unsigned> counters1;
        std::vector<unsigned> counters2;
        ASSERT_TRUE(
            phoneShows(view, *phone,
                       [&] {
                           if (auto const c = counterOf(*scene1); c && (counters1.empty() || counters1.back() != *c))
                               counters1.push_back(*c);
                           if (auto const c = counterOf(*scene2); c && (counters2.empty() || counters2.back() != *c))
                               counters2.push_back(*c);
                           return p2p_media_test::countsUp(counters1, 10) && p2p_media_test::countsUp(counters2, 10);
                       }))
            << "errors " << scene1->errorCode();
        EXPECT_EQ(scene1->state(), IClient::Connected);
        EXPECT_EQ(scene2->state(), IClient::Connected);
        std::vector<QString> const words = services.commands();
        EXPECT_EQ(std::count(words.begin(), words.end(), "create_channel"), 1) << "one channel for both scenes";
        std::vector<QJsonObject> const constraints = view.all("MediaConstraints");
        ASSERT_FALSE(constraints.empty());
        EXPECT_EQ(constraints.back()["data"].toObject()["optional"].toObject()["fps_limit"], 0)
            << "one active source keeps the full rate";

        // The first scene pulls the sound; its tone is the phone's.
        {
            SoundReader reader(*scene1);
            ASSERT_TRUE(test_support::eventually(
                [&] {
                    std::lock_guard<std::mutex> lock(reader.mutex);
                    return reader.left.size() >= std::size_t(p2p_media_test::Rate) * 3;
                },
                kPatienceMs));
            reader.stop();
            std::vector<int16_t> const steady(reader.left.end() - p2p_media_test::Rate, reader.left.end());
            EXPECT_NEAR(p2p_media_test::frequencyOf(steady), 1000.0, 10.0);
            EXPECT_GT(scene2->bufferedAudioFrames(), 0u) << "the second scene's buffer is filled as well";
        }

        // The pull handed from client to client while both pull: the transport hands the sound over inside the
        // pull, so a hub that took a client's reader lock under its own lock would wait for ever here.
        {
            std::shared_ptr<core::media::p2p::Hub> const hub = factory::hubOf(kPhone);
            ASSERT_TRUE(hub);
            SoundReader reader1(*scene1);
            SoundReader reader2(*scene2);
            for (int i = 0; i < 100; ++i) {
                Client* const moved = i % 2 ? scene2.data() : scene1.data();
                hub->removeClient(moved);
                hub->addClient(moved);
                QCoreApplication::processEvents();
            }
            reader1.stop();
            reader2.stop();
            EXPECT_FALSE(hub->isEmpty());
            EXPECT_EQ(scene1->errorCode(), IClient::NoError);
        }

        // Both sources inactive: the phone is asked for 5 pictures a second.
        scene2->setPreviewMode(true);
        ASSERT_TRUE(phoneShows(view, *phone, [&] {
            auto const all = view.all("MediaConstraints");
            return all.size() > constraints.size() &&
                   all.back()["data"].toObject()["optional"].toObject()["fps_limit"] == 5;
        }));

        // The phone killed: both scenes fail once; the rendezvous service tells of its departure first.
        phone.reset();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return failed1.count() == 1 && failed2.count() == 1; },
                                                          kPatienceMs));
        EXPECT_EQ(scene1->errorCode(), scene2->errorCode());
        EXPECT_EQ(scene1->errorCode(), IClient::RemoteLost);
        std::vector<float> out(20, 7.0f);
        scene1->readAudioFrame(out.data(), 10);
        EXPECT_EQ(out, std::vector<float>(20, 7.0f)) << "a failed client delivers no sound";

        // What the source does on didFail: take the hub down; the clients learn it is disconnected.
        factory::disconnectClient(scene1.data());
        EXPECT_FALSE(factory::hubOf(kPhone));
        EXPECT_EQ(scene1->state(), IClient::Disconnected);
        EXPECT_EQ(scene2->state(), IClient::Disconnected);
        test_support::eventuallyRunningEvents([] { return false; }, 200);
        EXPECT_EQ(failed1.count(), 1);
    }
    factory::deinitialize();
}

} // namespace
} // namespace p2p_channel_test
