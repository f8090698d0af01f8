#pragma once

// B as a real WebRTC peer for the messaging fixture (messaging_fixture.h): tests/support/webrtc_call_peer.py on the
// messaging stand-in's folder with B's user id, which answers the calls placed to B. It finds candidates only inside
// a private network with a veth pair (test_support::runInPrivateNetwork, p2p_media_test::makeVethPair).

#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/ui/im/messaging_fixture.h"

#include <QFileInfo>

#include <memory>
#include <string>
#include <vector>

namespace im_test {

// Inside the private network, with the veth pair made: get_stun_hosts answered with a STUN host on 127.0.0.1, the
// fixture signed in, and B started with those further arguments of its script. Null, with a failure added, when
// either fails.
inline std::unique_ptr<p2p_media_test::Peer> signInWithAnsweringB(MessagingFixture& fixture,
                                                                  std::vector<std::string> const& arguments = {})
{
    fixture.addRules(QJsonArray{
        call_test::rule("get_stun_hosts",
                        call_test::success(QJsonObject{
                            {"hosts", QJsonArray{QJsonObject{{"type", "stun"}, {"host", "stun:127.0.0.1:3478"}}}}}))});
    if (!fixture.signIn()) {
        ADD_FAILURE() << "the fixture did not sign in";
        return nullptr;
    }
    std::vector<std::string> all{QFileInfo(fixture.messagingServer().outbox()).path().toStdString(), kBUserId};
    all.insert(all.end(), arguments.begin(), arguments.end());
    auto peer = std::make_unique<p2p_media_test::Peer>("webrtc_call_peer.py", all);
    if (peer->next(std::chrono::seconds(20)).isEmpty()) {
        ADD_FAILURE() << "the peer did not start";
        return nullptr;
    }
    return peer;
}

} // namespace im_test
