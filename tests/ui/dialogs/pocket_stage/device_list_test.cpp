// The phone-app device list against the web API stand-in: which devices are listed and how, marking a row and
// Connect, Refresh while an answer is out, a device-list push refreshing the rows, signing out and in, and answers
// no service should send.

#include "tests/ui/dialogs/pocket_stage/pocket_stage_fixture.h"

#include "ui/controls/plain_text.h"

namespace pocket_stage_test {

class DeviceList : public PocketStage
{
protected:
    void SetUp() override
    {
        PocketStage::SetUp();
        signIn();
    }
};

// Only this computer (greyed, named as this device) and the phone are listed, in the service's order.
TEST_F(DeviceList, ListsThisComputerGreyedAndThePhones)
{
    ASSERT_NO_FATAL_FAILURE(showList(twoComputersAndAPhone()));
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Studio (This Device)"), QStringLiteral("Ann's phone")}));
    QList<Device*> const rows = listWidget().rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0]->isEnabled());
    EXPECT_TRUE(rows[0]->isThisDevice());
    EXPECT_TRUE(rows[0]->isDesktopDevice());
    EXPECT_EQ(rows[0]->iconPath(), QStringLiteral("settings/devices/mac_hover"));
    EXPECT_TRUE(rows[1]->isEnabled());
    EXPECT_EQ(rows[1]->iconPath(), QStringLiteral("settings/devices/mobile_hover"));
    EXPECT_FALSE(connectButton()->isEnabled());
    EXPECT_FALSE(listWidget().selectedDevice());
}

// Marking: the greyed row cannot be marked; a phone can, Connect follows; clicking the marked row keeps it, another
// phone takes the mark over; Connect hands out the marked phone's whole record.
TEST_F(DeviceList, MarkingAPhoneEnablesConnect)
{
    QJsonObject answer = twoComputersAndAPhone();
    QJsonArray others = answer.value("devices").toArray();
    others.append(deviceRecord(QStringLiteral("Pad"), QStringLiteral("ph-2"), QStringLiteral("ios"), 9));
    answer["devices"] = others;
    ASSERT_NO_FATAL_FAILURE(showList(answer));
    ASSERT_EQ(listWidget().rows().size(), 3);
    QSignalSpy connects(&listWidget(), &DeviceListWidget::connectButtonClicked);

    struct Step
    {
        int row;
        int marked; // -1: none
    };
    for (Step const step : {Step{0, -1}, Step{1, 1}, Step{1, 1}, Step{2, 2}, Step{0, 2}}) {
        SCOPED_TRACE(step.row);
        ASSERT_NO_FATAL_FAILURE(clickRow(step.row));
        QList<Device*> const rows = listWidget().rows();
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i]->isChecked(), i == step.marked) << i;
        EXPECT_EQ(connectButton()->isEnabled(), step.marked >= 0);
    }
    std::optional<AccountDevice> const chosen = listWidget().selectedDevice();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, QStringLiteral("ph-2"));
    EXPECT_EQ(chosen->name, QStringLiteral("Pad"));
    EXPECT_EQ(chosen->kind, AccountDevice::Kind::Ios);
    EXPECT_EQ(chosen->apiVersion, 9);
    click(connectButton());
    EXPECT_EQ(connects.count(), 1);
}

// While an answer is out Refresh is off: pressing it twice sends one request; the answer turns it on again with
// Connect off until a row is marked.
TEST_F(DeviceList, RefreshTwiceSendsOneRequest)
{
    ASSERT_NO_FATAL_FAILURE(showList(twoComputersAndAPhone()));
    ASSERT_NO_FATAL_FAILURE(clickRow(1));
    server.setScript(
        QJsonArray{QJsonObject{{"command", "get_device_list"},
                               {"delay", 1},
                               {"result", QJsonObject{{"status", "success"}, {"data", twoComputersAndAPhone()}}}}});
    int const before = requestsOf(QStringLiteral("get_device_list"));
    click(refreshButton());
    EXPECT_FALSE(refreshButton()->isEnabled());
    EXPECT_FALSE(connectButton()->isEnabled());
    EXPECT_TRUE(listWidget().rows().isEmpty());
    click(refreshButton());
    listWidget().refreshList();
    ASSERT_TRUE(waitUntil([this] { return refreshButton()->isEnabled(); }, 20000));
    EXPECT_EQ(requestsOf(QStringLiteral("get_device_list")), before + 1);
    EXPECT_EQ(listWidget().rows().size(), 2);
    EXPECT_FALSE(connectButton()->isEnabled());
}

// Signed out a refresh sends nothing and leaves the list empty and both buttons off; signing in fills it and turns
// Refresh on again.
TEST_F(DeviceList, SignedOutRefreshWaitsForTheSignIn)
{
    ASSERT_NO_FATAL_FAILURE(showList(twoComputersAndAPhone()));
    ASSERT_TRUE(service->signOut());
    ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedOut; }));
    int const before = requestsOf(QStringLiteral("get_device_list"));
    listWidget().refreshList();
    EXPECT_TRUE(listWidget().rows().isEmpty());
    EXPECT_FALSE(refreshButton()->isEnabled());
    EXPECT_FALSE(connectButton()->isEnabled());
    EXPECT_EQ(requestsOf(QStringLiteral("get_device_list")), before);
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_TRUE(waitUntil([this] { return refreshButton()->isEnabled(); }, 20000));
    EXPECT_EQ(listWidget().rows().size(), 2);
}

// Answers no service should send leave an empty list, Refresh usable again and nothing marked.
TEST_F(DeviceList, BrokenAnswersLeaveAnEmptyList)
{
    QJsonObject const own = deviceRecord(QStringLiteral("Studio"), core::misc::userId(), QStringLiteral("mac"));
    auto const success = [](QJsonValue const& data) {
        return QJsonObject{{"command", "get_device_list"},
                           {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
    };
    struct Case
    {
        char const* name;
        QJsonObject rule;
        int rows;
    };
    Case const cases[] = {
        {"devices is a text", success(QJsonObject{{"my_device", own}, {"devices", "x"}}), 1},
        {"no my_device", success(QJsonObject{{"devices", QJsonArray{own}}}), 0},
        {"a number as the type",
         success(QJsonObject{
             {"my_device", own},
             {"devices", QJsonArray{QJsonObject{{"device_name", "P"}, {"device_id", "p"}, {"device_type", 7}}}}}),
         1},
        {"a number as the name",
         success(QJsonObject{
             {"my_device", own},
             {"devices", QJsonArray{QJsonObject{{"device_name", 5}, {"device_id", "p"}, {"device_type", "ios"}}}}}),
         1},
        {"data is a list", success(QJsonArray{own}), 0},
        {"not JSON", QJsonObject{{"command", "get_device_list"}, {"text", "<html>oops</html>"}}, 0},
        {"server error", QJsonObject{{"command", "get_device_list"}, {"status", 500}, {"text", "no"}}, 0},
        {"reset", QJsonObject{{"command", "get_device_list"}, {"reset", true}}, 0},
        {"past the time-out", QJsonObject{{"command", "get_device_list"}, {"stall", true}}, 0},
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_NO_FATAL_FAILURE(showList(twoComputersAndAPhone()));
        ASSERT_NO_FATAL_FAILURE(clickRow(1));
        server.setScript(QJsonArray{each.rule});
        listWidget().refreshList();
        ASSERT_TRUE(waitUntil([this] { return refreshButton()->isEnabled(); }, 20000));
        EXPECT_EQ(listWidget().rows().size(), each.rows);
        EXPECT_FALSE(connectButton()->isEnabled());
        EXPECT_FALSE(listWidget().selectedDevice());
    }
}

// Names are shown as the text they are: markup stays visible, a 4 KB name ends in an ellipsis within the row.
TEST_F(DeviceList, NamesAreShownAsText)
{
    QString const markup = QStringLiteral("<b>Ann</b> <img src=x onerror=alert(1)> & co");
    QString const huge(4096, QLatin1Char('W'));
    QJsonObject answer = twoComputersAndAPhone();
    answer["devices"] = QJsonArray{deviceRecord(markup, QStringLiteral("ph-1"), QStringLiteral("android")),
                                   deviceRecord(huge, QStringLiteral("ph-2"), QStringLiteral("ios"))};
    ASSERT_NO_FATAL_FAILURE(showList(answer));
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Studio (This Device)"), markup, huge}));
    for (Device* const row : listWidget().rows())
        EXPECT_LE(row->width(), listWidget().width());
    listWidget().grab();
    auto* const label = listWidget().rows()[2]->findChild<ui::controls::PlainText*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isRenderedTextElided());
}

// An account of 10,000 devices: the list shows the first 500 (this computer and 499 phones) without stalling the
// interface, a listed phone can be marked and connected, and the next answer replaces the rows.
TEST_F(DeviceList, TenThousandDevices)
{
    QJsonArray many;
    for (int i = 0; i < 10000; ++i)
        many.append(deviceRecord(QStringLiteral("Phone %1").arg(i), QStringLiteral("ph-%1").arg(i),
                                 i % 2 ? QStringLiteral("ios") : QStringLiteral("android")));
    QJsonObject answer = twoComputersAndAPhone();
    answer["devices"] = many;
    ASSERT_NO_FATAL_FAILURE(showList(answer));
    EXPECT_EQ(listWidget().rows().size(), 500);
    EXPECT_EQ(listWidget().rows().back()->id(), QStringLiteral("ph-498"));
    ASSERT_NO_FATAL_FAILURE(clickRow(2));
    ASSERT_TRUE(listWidget().selectedDevice());
    EXPECT_EQ(listWidget().selectedDevice()->id, QStringLiteral("ph-1"));
    ASSERT_NO_FATAL_FAILURE(showList(twoComputersAndAPhone()));
    EXPECT_EQ(listWidget().rows().size(), 2);
}

// The presenter alone: a device id that is missing gives nothing; only an id's first record counts.
TEST_F(DeviceList, DeviceByIdFindsTheFirstRecordOfTheId)
{
    struct View : ui::dialogs::pocket_stage::IDeviceListView
    {
        void clearDevices() override { ++clears; }
        void addDevice(QString const& id, QString const&, ui::dialogs::pocket_stage::DeviceType, bool mine) override
        {
            added << id + (mine ? QStringLiteral("*") : QString());
        }
        int clears = 0;
        QStringList added;
    } view;
    QJsonObject answer = twoComputersAndAPhone();
    answer["devices"] =
        QJsonArray{deviceRecord(QStringLiteral("First"), QStringLiteral("ph-1"), QStringLiteral("ios")),
                   deviceRecord(QStringLiteral("Second"), QStringLiteral("ph-1"), QStringLiteral("ios"))};
    server.answerSuccess(QStringLiteral("get_device_list"), answer);
    ui::dialogs::pocket_stage::DeviceListPresenter presenter(&view, service);
    ASSERT_TRUE(waitUntil([&] { return view.clears == 1; }));
    EXPECT_EQ(view.added, QStringList({core::misc::userId() + QStringLiteral("*"), QStringLiteral("ph-1"),
                                       QStringLiteral("ph-1")}));
    ASSERT_TRUE(presenter.deviceById(QStringLiteral("ph-1")));
    EXPECT_EQ(presenter.deviceById(QStringLiteral("ph-1"))->name, QStringLiteral("First"));
    EXPECT_FALSE(presenter.deviceById(QStringLiteral("PH-1")));
    EXPECT_FALSE(presenter.deviceById(QString()));
}

} // namespace pocket_stage_test
