/*
 * Runs the shared connected-call scenario in a private network; the 200 passed in only labels the
 * kept pictures.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/fullscreen/fullscreen_peer.h"

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

class FullscreenPeerCall200 : public FullscreenPeerCall
{
};

TEST_F(FullscreenPeerCall200, ConnectedShowsBAndHidesTheBarAndPointerInFullScreen)
{
    // On false, this process is already inside that network.
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    runConnectedCall(QStringLiteral("200"));
}

} // namespace
} // namespace im_test
