// A phone paired while the list is open: the push service (the push stand-in, reached at the address the web API's
// token record gives) sends "auth_invite_qr_login", and the list asks for the devices again: the rows are rebuilt
// with the new phone, none marked, Connect off.

#include "libcore/network/web/delay_filter.h"
#include "tests/libcore/network/web/notification/push_server.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/dialogs/pocket_stage/pocket_stage_fixture.h"

#include <algorithm>
#include <fstream>

namespace pocket_stage_test {

class DeviceListPush : public PocketStage
{
protected:
    void SetUp() override
    {
        // The push client connects at once instead of after its start-up wait; its other waits are cut short.
        core::network::web::setDelayFilter(
            [](char const* what, int ms) { return std::string(what) == "push handshake" ? ms : std::min(ms, 20); });
        // Once the client has sent its record, the message waits for the test to say that a row is marked.
        QJsonArray const steps{
            QJsonObject{{"wait_text", 1}},
            QJsonObject{{"wait_file", QString::fromStdString(markedFile())}},
            QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", "auth_invite_qr_login"}}}},
        };
        push.setScript(QJsonObject{{"default", QJsonObject{{"steps", steps}}}});
        PocketStage::SetUp();
    }

    void TearDown() override
    {
        PocketStage::TearDown();
        core::network::web::setDelayFilter({});
    }

    QJsonObject pushRecord() const
    {
        return success(QStringLiteral("get_hmac_token"), QJsonObject{{"url", push.url()},
                                                                     {"token", "PUSH-RECORD-1"},
                                                                     {"exp_time", "2031-01-01T00:00:00Z"},
                                                                     {"uid", "u-1"}});
    }

    std::string markedFile() const { return marks.str() + "/marked"; }

    test_support::TempFolder marks;
    test_support::PushServer push;
};

TEST_F(DeviceListPush, APairedPhoneRebuildsTheRowsUnmarked)
{
    ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("anna"), QJsonArray{pushRecord()}));
    ASSERT_EQ(listWidget().rows().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return push.count(QStringLiteral("text")) >= 1; }, 20000))
        << "the push client never reached the push stand-in";
    ASSERT_NO_FATAL_FAILURE(clickRow(1));
    ASSERT_TRUE(connectButton()->isEnabled());

    QJsonObject answer = twoComputersAndAPhone();
    QJsonArray others = answer.value("devices").toArray();
    others.append(deviceRecord(QStringLiteral("New phone"), QStringLiteral("ph-3"), QStringLiteral("ios")));
    answer["devices"] = others;
    server.setScript(QJsonArray{pushRecord(), success(QStringLiteral("get_device_list"), answer)});
    std::ofstream(markedFile()) << "1";
    ASSERT_TRUE(waitUntil([this] { return listWidget().rows().size() == 3; }, 20000)) << "no refresh after the push";
    for (Device* const row : listWidget().rows())
        EXPECT_FALSE(row->isChecked());
    EXPECT_FALSE(connectButton()->isEnabled());
    EXPECT_FALSE(listWidget().selectedDevice());
    EXPECT_TRUE(refreshButton()->isEnabled());
}

} // namespace pocket_stage_test
