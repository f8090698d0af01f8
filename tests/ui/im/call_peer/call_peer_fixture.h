#pragma once

// B's call connected against B as a real WebRTC peer (tests/support/webrtc_call_peer.py) inside a private network
// with a veth pair, on the engine's software renderers: what B receives of the program, read from B's lines.

#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/support/netns.h"
#include "tests/ui/im/fullscreen/fullscreen_fixture.h"
#include "tests/ui/im/messaging_fixture_calls.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace im_test {

class CallPeerFixture : public FullscreenFixture
{
protected:
    void TearDown() override
    {
        peer.reset();
        FullscreenFixture::TearDown();
    }

    // Inside the private network: signed in, B started, B's call placed and connected.
    void connectBsCall(std::vector<std::string> const& bArguments = {})
    {
        ASSERT_TRUE(p2p_media_test::makeVethPair());
        peer = signInWithAnsweringB(*this, bArguments);
        ASSERT_TRUE(peer);
        ASSERT_TRUE(placeCallToB());
        ASSERT_TRUE(spin([&] { return messaging().callState(kB) == core::facade::Messaging::CallConnected; }))
            << "the call did not connect";
    }

    // Runs the event loop until the condition holds, handing each of B's lines to it first.
    bool spinOnLines(std::function<bool(QJsonObject const&)> const& line, int timeoutMs = 30000)
    {
        return test_support::eventuallyRunningEvents(
            [&] {
                for (QJsonObject said = peer->next(std::chrono::milliseconds(0)); !said.isEmpty();
                     said = peer->next(std::chrono::milliseconds(0)))
                    if (line(said))
                        return true;
                return false;
            },
            timeoutMs);
    }

    // Runs the event loop until the condition holds; B's lines meanwhile are dropped.
    bool spin(std::function<bool()> const& done, int timeoutMs = 30000)
    {
        return test_support::eventuallyRunningEvents(
            [&] {
                drain();
                return done();
            },
            timeoutMs);
    }

    // B's lines read and dropped, so that the next wait sees only what comes after.
    void drain()
    {
        while (!peer->next(std::chrono::milliseconds(0)).isEmpty()) {
        }
    }

    // Whether one of B's lines is a received picture whose mean colour is that colour (H.264 and the colour
    // conversions leave a few steps either way).
    static bool receivedColour(QJsonObject const& line, QColor const& colour)
    {
        QJsonArray const mean =
            line.value(QStringLiteral("video")).toObject().value(QStringLiteral("colour")).toArray();
        if (mean.size() != 3)
            return false;
        return std::abs(mean.at(0).toInt() - colour.red()) < 24 && std::abs(mean.at(1).toInt() - colour.green()) < 24 &&
               std::abs(mean.at(2).toInt() - colour.blue()) < 24;
    }

    std::unique_ptr<p2p_media_test::Peer> peer;
};

} // namespace im_test
