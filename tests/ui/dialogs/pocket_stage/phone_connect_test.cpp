// The phone end to end through the settings' Mobile Device tab on a real engine root: the account's device list
// names the phone, the user marks it and presses Connect, the phone (the webrtcbin peer in Python, over a veth pair
// of a private network) streams its counted pictures into the selected layer, and an application reading the
// virtual camera with pipewiresrc sees the phone's counter rise in the composed frames.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "tests/libcore/media/p2p/phone/phone_on_camera.h"
#include "tests/support/netns.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/list.h"
#include "ui/dialogs/pocket_stage/device_list.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/mobile_view.h"

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using phone_camera::kChannelName;
using phone_camera::kPhone;

// The engine root of the phone's end-to-end test with nothing on the layer yet: the account lists the phone.
class PhoneStage : public p2p_camera::CameraOnPipeWire
{
public:
    explicit PhoneStage(QString const& extensionProgram) : CameraOnPipeWire(extensionProgram, "phone-ui")
    {
        web_test::forgetSignIn();
        auto const rule = [](QString const& command, QJsonObject const& data) {
            return QJsonObject{{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
        };
        auto const device = [](QString const& name, QString const& id, QString const& type) {
            return QJsonObject{{"device_name", name}, {"device_id", id}, {"device_type", type}, {"api_version", "15"}};
        };
        QJsonArray const hosts{QJsonObject{{"type", "stun"}, {"host", "stun:10.203.0.2:3478"}}};
        api.setScript(QJsonArray{
            rule("authorize", QJsonObject{{"access_token", "TOKEN-PHONE"}}),
            rule("get_stun_hosts", QJsonObject{{"hosts", hosts}}),
            rule("create_channel", QJsonObject{{"host", rendezvous.url()}, {"channel", kChannelName}, {"number", 1}}),
            rule("get_auth_invite_qr",
                 QJsonObject{{"invite_token", "INVITE-PHONE"}, {"expires", "2099-01-01T00:00:00Z"}}),
            rule("get_device_list",
                 QJsonObject{{"my_device", device(QStringLiteral("Studio"), core::misc::userId(), "mac")},
                             {"devices", QJsonArray{device(QStringLiteral("Office"), "pc-1", "win"),
                                                    device(QStringLiteral("Phone"), kPhone, "android")}}}),
        });
        rendezvous.tellDepartures();
        root = std::make_unique<core::Core>();
        root->settings()->video()->setFps(30);
        if (!root->videoCore()->setResolutionType(core::video::resolution::Type::P720))
            throw std::runtime_error("the engine refused 720p");
        auto* const client = root->webClient();
        if (!client->pushCommand(new core::network::web::api::LoginCommand("ann@example.com", "pw")) ||
            !test_support::eventuallyRunningEvents(
                [&] { return client->status() == core::network::web::api::Client::Authorized; }, 10000))
            throw std::runtime_error("the root's web API client did not sign in");
    }

    ~PhoneStage()
    {
        root.reset();
        web_test::forgetSignIn();
    }

    std::unique_ptr<p2p_media_test::Peer> startPhone() const
    {
        auto peer = std::make_unique<p2p_media_test::Peer>(
            "webrtc_rendezvous_peer.py",
            std::vector<std::string>{rendezvous.url().toStdString(), kChannelName.toStdString(), kPhone.toStdString()});
        if (peer->next(std::chrono::seconds(20)).isEmpty())
            return nullptr;
        return peer;
    }

    test_support::WebApiServer api;
    test_support::RendezvousServer rendezvous;
    std::unique_ptr<core::Core> root;
};

TEST(PhoneConnect, ConnectInTheMobileTabStreamsThePhoneIntoTheLayer)
{
    if (test_support::runInPrivateNetwork({false, 58100}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    ui::common::initSvgIconRendererChacher();
    {
        PhoneStage stage(qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"));
        ui::Application application;
        core::facade::Facades facades(*stage.root);
        int const layerId = facades.objects().selection().layerId;
        ASSERT_GT(layerId, 0) << "the live scene has no selected layer";

        ui::settings::tab_bar::Header header;
        ui::settings::view::Mobile view(&facades, &header);
        view.resize(360, 560);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        auto* const devices = view.findChild<ui::dialogs::pocket_stage::DeviceListWidget*>();
        ASSERT_NE(devices, nullptr);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return devices->rows().size() == 2; }, 20000))
            << "the phone was not listed";
        auto* const rows = devices->findChild<ui::controls::List*>(QStringLiteral("deviceList"));
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->item(1)->geometry().center());
        QApplication::processEvents();
        auto* const connect = devices->findChild<ui::controls::FlatButton*>(QStringLiteral("connectButton"));
        ASSERT_TRUE(connect->isEnabled());
        QSignalSpy back(&view, &ui::settings::ViewWidget::backRequested);
        QPoint const centre = connect->rect().center();
        QCursor::setPos(connect->mapToGlobal(centre));
        QTest::mouseClick(connect, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
        ASSERT_EQ(back.count(), 1) << "the layer did not take the phone";
        std::optional<core::facade::LayerInfo> const layer = facades.layers().layer(layerId);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->kind, core::video::source::info::Type::PocketStage);

        auto const phone = stage.startPhone();
        ASSERT_TRUE(phone) << "the phone did not start";
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return stage.nodePublished(); }, 20000))
            << "the camera's node never appeared";
        p2p_camera::CounterRun const run = p2p_camera::readRisingCounter(stage.nodeName);
        ASSERT_FALSE(run.frames.frames.empty()) << run.frames.log;
        test_support::keepPicture(run.frames.frames.back().convertToFormat(QImage::Format_RGB32),
                                  QStringLiteral("pocket_stage_phone_on_virtual_camera"));
        EXPECT_TRUE(run.rising) << "counters " << ::testing::PrintToString(run.counters);
    }
    ui::common::deinitSvgIconRendererChacher();
}

} // namespace
