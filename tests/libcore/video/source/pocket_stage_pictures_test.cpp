// Pictures of the phone layer's texts, drawn by the source over the layer as the live view shows them, under Xvfb
// with the fonts of the desktop: a network failure alone, the same while the next attempt counts down, and a phone
// that closed the connection.

#include "libcore/media/p2p/phone/client.h"
#include "libcore/media/p2p/phone/factory.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "libcore/video/source/pocket_stage_source.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::media::p2p::channel::IClient;
using core::video::source::PocketStage;
using core::video::source::info::PocketStageInfo;
namespace factory = core::media::p2p::factory;

// The reconnect wait, held by the test at the remaining time it sets.
class HeldTimer : public PocketStage::Timer
{
public:
    explicit HeldTimer(HeldTimer** self) { *self = this; }
    void start(int ms) override
    {
        active = true;
        remaining = ms;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    int remainingMs() const override { return remaining; }

    bool active = false;
    int remaining = 0;
};

// The rows of the picture that hold anything but the ground: where the text is.
int rowsWithInk(QImage const& image, QRgb ground)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        rows += std::any_of(line, line + image.width(), [&](QRgb pixel) { return pixel != ground; }) ? 1 : 0;
    }
    return rows;
}

TEST(PocketStagePictures, TheLayerTellsTheFailureAndTheCountdown)
{
    struct Case
    {
        char const* name;
        IClient::ErrorCode code;
        int waitingMs; // 0: no wait runs
        char const* text;
    };
    Case const cases[] = {
        {"phone_network_error", IClient::NetworkError, 0, "Connection failed. Network error."},
        {"phone_network_error_reconnect", IClient::NetworkError, 7900,
         "Connection failed. Network error.\nReconnect in 7..."},
        {"phone_closed_by_remote", IClient::RemoteLost, 0, "Connection closed by remote device."},
    };
    factory::initialize({});
    {
        QSharedPointer<PocketStageInfo> const info(new PocketStageInfo("Phone", "phone-pictures", 15));
        HeldTimer* timer = nullptr;
        PocketStage source(nullptr, info, 12, std::make_unique<HeldTimer>(&timer));
        // The channel's own failure (no web API) first, so that the codes below are the only ones.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return timer->isActive(); }, 5000));
        QRgb const ground = qRgb(32, 32, 32);
        int lines = 0;
        for (Case const& c : cases) {
            SCOPED_TRACE(c.name);
            timer->active = c.waitingMs > 0;
            timer->remaining = c.waitingMs;
            source.client()->reset();
            source.client()->setErrorCode(c.code);
            EXPECT_EQ(source.userMessage().toStdString(), c.text);

            QImage picture(640, 360, QImage::Format_RGB32);
            picture.fill(ground);
            {
                QPainter painter(&picture);
                source.drawForUser(&painter, QRectF(picture.rect()));
            }
            test_support::keepPicture(picture, QString::fromLatin1(c.name));
            int const inked = rowsWithInk(picture, ground);
            EXPECT_GT(inked, 5) << "no text drawn";
            if (c.waitingMs > 0)
                EXPECT_GT(inked, lines) << "the countdown adds a line under the failure";
            lines = inked;
        }
        QCoreApplication::processEvents();
    }
    factory::deinitialize();
}

} // namespace
