// The settings' Mobile Device tab on a real engine root: Connect puts the marked phone on the selected layer of the
// live scene and hands back to the selector; a device-list change of the account refreshes the list while the tab
// is hidden.

#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/network/web/notification/client.h"
#include "tests/ui/dialogs/pocket_stage/pocket_stage_fixture.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/mobile_view.h"

#include <QSignalSpy>

namespace pocket_stage_test {

using core::video::source::info::Type;

// Builds the tab signed in and with its two rows already listed, so a test can mark the phone at
// once.
class MobileView : public PocketStage
{
protected:
    void SetUp() override
    {
        PocketStage::SetUp();
        signIn();
        header = std::make_unique<ui::settings::tab_bar::Header>();
        view = std::make_unique<ui::settings::view::Mobile>(&root->facades, header.get());
        view->resize(360, 560);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(waitUntil([this] { return devices()->rows().size() == 2; }));
    }

    // Reverse order of building: the view was given a raw pointer to the header, and both rest on
    // the root the base class set up, so the view goes first.
    void TearDown() override
    {
        view.reset();
        header.reset();
        PocketStage::TearDown();
    }

    DeviceListWidget* devices() { return view->findChild<DeviceListWidget*>(QStringLiteral("deviceListWidget")); }

    // Clicks row 1, the phone; row 0 is this computer. The wait in SetUp() guarantees that the row
    // exists.
    void markPhone()
    {
        auto* const rows = devices()->findChild<ui::controls::List*>(QStringLiteral("deviceList"));
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->item(1)->geometry().center());
        QApplication::processEvents();
    }

    std::unique_ptr<ui::settings::tab_bar::Header> header;
    std::unique_ptr<ui::settings::view::Mobile> view;
};

TEST_F(MobileView, ConnectPutsThePhoneOnTheSelectedLayer)
{
    int const layerId = root->facades.objects().selection().layerId;
    ASSERT_GT(layerId, 0) << "the live scene has no layer";
    QSignalSpy back(view.get(), &ui::settings::ViewWidget::backRequested);
    ASSERT_NO_FATAL_FAILURE(markPhone());
    click(button(*devices(), "connectButton"));
    // Checked right after the click with no wait: the tab must hand back while the click is being
    // handled, and only once.
    ASSERT_EQ(back.count(), 1);
    QList<core::facade::PlaylistItem> const items = root->facades.layers().playlist(layerId);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, Type::PocketStage);
    EXPECT_EQ(items[0].name, QStringLiteral("Ann's phone"));
    // The playlist shows that the phone was added; the layer's own kind shows that it is also the
    // current source, and it must not be left paused.
    std::optional<core::facade::LayerInfo> const layer = root->facades.layers().layer(layerId);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->kind, Type::PocketStage);
    EXPECT_FALSE(layer->paused);
}

TEST_F(MobileView, ADeviceListChangeRefreshesTheHiddenList)
{
    view->hide();
    QJsonObject answer = twoComputersAndAPhone();
    QJsonArray others = answer.value("devices").toArray();
    others.append(deviceRecord(QStringLiteral("New phone"), QStringLiteral("ph-3"), QStringLiteral("ios")));
    // toArray() returned a copy, so the longer array has to be put back. The tab then shows three
    // rows: this computer, the first phone and the new one; the other computer is left out.
    answer["devices"] = others;
    // The new answer must be in place before the signal below, or the refresh could fetch the old
    // list of two rows.
    server.setScript(QJsonArray{success(QStringLiteral("get_device_list"), answer)});
    // Emitting the client's signal takes the place of a push from the service.
    emit root->root->notificationClient()->updateDeviceList();
    EXPECT_TRUE(waitUntil([this] { return devices()->rows().size() == 3; }, 20000));
}

} // namespace pocket_stage_test
