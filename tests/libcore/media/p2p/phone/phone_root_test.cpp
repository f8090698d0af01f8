// The engine root brings the phone link's factory up with its services and takes it down before them: a phone
// layer's client made on a running root gets its hub (image frames on the software back-end, which has no task
// thread to upload textures), and the root's teardown leaves the client without a hub.

#include "libcore/media/p2p/phone/client.h"
#include "libcore/media/p2p/phone/factory.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

namespace factory = core::media::p2p::factory;
using core::media::p2p::Client;
using core::media::p2p::Hub;

TEST(PhoneRoot, TheEngineRootBringsTheFactoryUpAndDown)
{
    ASSERT_FALSE(factory::isInitialized());
    QSharedPointer<Client> client;
    {
        test_support::Root root;
        ASSERT_TRUE(factory::isInitialized());
        client = factory::createClient(QStringLiteral("phone-root"), false, 15);
        factory::connectClient(client.data());
        std::shared_ptr<Hub> const hub = factory::hubOf(QStringLiteral("phone-root"));
        ASSERT_TRUE(hub);
        if (root.video()->renderType() == core::video::RenderType::Software)
            EXPECT_FALSE(hub->usesTextures());
        client->setCroppedRect(QRectF(0, 0, 0.5, 0.5));
        EXPECT_EQ(client->croppedRect(), QRectF(0, 0, 0.5, 0.5));
    }
    EXPECT_FALSE(factory::isInitialized());
    EXPECT_EQ(client->state(), core::media::p2p::channel::IClient::Disconnected);
    EXPECT_EQ(client->croppedRect(), Hub::defaultCroppedRect());
    client.reset(); // deleted with a warning: the factory is gone
}

} // namespace
