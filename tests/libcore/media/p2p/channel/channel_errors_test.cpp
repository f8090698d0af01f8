// What each failure of the transport, the web API and the rendezvous service means for the channel's owner, and the
// protocol version a channel starts with.

#include "libcore/media/p2p/channel/channel.h"
#include "libcore/network/web/api/base_command.h"

#include <gtest/gtest.h>

namespace {

namespace channel = core::media::p2p::channel;
namespace api = core::network::web::api;
namespace rendezvous = core::network::p2p;
using channel::IClient;

// The three error tests walk a table that pairs an incoming error with the code expected for the
// owner, calling the mapping function directly, so no channel, server or event loop is needed.
// EXPECT_EQ lets the loop go on after a wrong row, and the error streamed behind it names that
// row.
TEST(ChannelErrors, TransportErrors)
{
    struct Case
    {
        // Unsigned, so the last row is the largest value the type holds, far beyond the kinds 1 to
        // 5.
        unsigned error;
        IClient::ErrorCode code;
    } const cases[] = {
        {1, IClient::SystemError},
        {2, IClient::InvalidFormat},
        {3, IClient::InvalidFormat},
        {4, IClient::InvalidFormat},
        {5, IClient::NetworkError},
        // An error of no known kind is still a failure, never NoError.
        {0, IClient::SystemError},
        {6, IClient::SystemError},
        {7, IClient::SystemError},
        {0xffffffffu, IClient::SystemError},
    };
    for (auto const& c : cases)
        EXPECT_EQ(channel::errorCodeForTransportError(c.error), c.code) << c.error;
}

TEST(ChannelErrors, WebApiErrors)
{
    struct Case
    {
        // A plain int, so that a row can hold a bare number such as -1 beside the api constants.
        int error;
        IClient::ErrorCode code;
    } const cases[] = {
        {api::NetworkError, IClient::NetworkError},
        {api::AccessDenied, IClient::AccessDenied},
        {api::InvalidCommand, IClient::InvalidFormat},
        {api::CyclicConnection, IClient::CyclicConnection},
        {api::ChannelExpired, IClient::ChannelExpired},
        {api::ErrorToken, IClient::InvalidFormat},
        {api::InvalidServerResponse, IClient::InvalidFormat},
        {api::NotAuthorized, IClient::InvalidFormat},
        {-1, IClient::InvalidFormat},
    };
    for (auto const& c : cases)
        EXPECT_EQ(channel::errorCodeForWebApiError(c.error), c.code) << c.error;
}

// Success is expected to give InvalidFormat, not NoError, so a caller must not use this mapping to
// find out whether a command succeeded.
TEST(ChannelErrors, RendezvousErrors)
{
    struct Case
    {
        rendezvous::CommandError error;
        IClient::ErrorCode code;
    } const cases[] = {
        {rendezvous::Unknown, IClient::SystemError},
        {rendezvous::NetworkProblems, IClient::RemoteLost},
        {rendezvous::UserClosed, IClient::ClosedByRemote},
        {rendezvous::InactivityClient, IClient::RemoteLost},
        {rendezvous::InvalidCommand, IClient::InvalidFormat},
        {rendezvous::LimitExceededConnections, IClient::DeviceLimitExceeded},
        {rendezvous::NoSecondDevice, IClient::NoSecondDevice},
        {rendezvous::AuthorizationFailed, IClient::AccessDenied},
        {rendezvous::SocketFailed, IClient::SocketFailed},
        {rendezvous::Success, IClient::InvalidFormat},
        {rendezvous::CommandError(42), IClient::InvalidFormat},
    };
    // The cast to int prints a number for every row, also for 42, which is built by a cast.
    for (auto const& c : cases)
        EXPECT_EQ(channel::errorCodeForRendezvousError(c.error), c.code) << int(c.error);
}

// The device's version is held between 2 and 15: 0 is raised to 2, 3 and 15 pass unchanged, and 99
// is lowered to 15.
TEST(ChannelErrors, ProtocolVersionFromTheDevicesApiVersion)
{
    EXPECT_EQ(channel::initialProtocolVersion(0), 2);
    EXPECT_EQ(channel::initialProtocolVersion(3), 3);
    EXPECT_EQ(channel::initialProtocolVersion(15), 15);
    // Raising the highest version changes this expectation.
    EXPECT_EQ(channel::initialProtocolVersion(99), 15);
}

} // namespace
