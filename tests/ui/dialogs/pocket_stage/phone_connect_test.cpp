// The phone end to end through the settings' Mobile Device tab on a real engine root: the account's device list
// names the phone, the user marks it and presses Connect, the phone (the webrtcbin peer in Python, over a veth pair
// of a private network) streams its counted pictures into the selected layer, and an application reading the
// virtual camera with pipewiresrc sees the phone's counter rise in the composed frames.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/misc/identity.h"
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

// The account lists this computer, another computer and the phone the peer plays.
QJsonArray phoneListed()
{
    auto const device = [](QString const& name, QString const& id, QString const& type) {
        return QJsonObject{{"device_name", name}, {"device_id", id}, {"device_type", type}, {"api_version", "15"}};
    };
    QJsonObject const data{{"my_device", device(QStringLiteral("Studio"), core::misc::userId(), "mac")},
                           {"devices", QJsonArray{device(QStringLiteral("Office"), "pc-1", "win"),
                                                  device(QStringLiteral("Phone"), phone_camera::kPhone, "android")}}};
    return QJsonArray{
        QJsonObject{{"command", "get_device_list"}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}}};
}

TEST(PhoneConnect, ConnectInTheMobileTabStreamsThePhoneIntoTheLayer)
{
    if (test_support::runInPrivateNetwork({false, 58100}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    ui::common::initSvgIconRendererChacher();
    {
        phone_camera::PhoneOnCamera stage(qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"), false, phoneListed());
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
