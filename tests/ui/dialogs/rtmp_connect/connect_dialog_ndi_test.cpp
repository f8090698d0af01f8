#include "tests/support/background_process.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_broadcast_fixture.h"

#include <QDir>

#include <csignal>
#include <cstdlib>
#include <filesystem>

// The NDI runtime announces its senders by multicast: the rows' NDI start runs the program again in a network
// namespace of its own with only lo up, where nginx and the NDI receiver live too.
VZ_USE_TEST_MAIN(rows_ndi_network);

namespace connect_dialog_test {

class ConnectDialogNdi : public ConnectDialogBroadcast
{
public:
    void TearDown() override
    {
        receiver.reset();
        facades().outputs().stopNdi();
        ConnectDialogBroadcast::TearDown();
    }

    std::unique_ptr<test_support::BackgroundProcess> receiver;
};

std::uintmax_t recordedBytes(test_support::NginxRtmpServer const& nginx, std::string const& name)
{
    std::error_code error;
    std::uintmax_t const size = std::filesystem::file_size(nginx.recording(name), error);
    return error ? 0 : size;
}

// Two custom rows on two servers and the NDI output at once, all from the one dialog: both servers take a
// publisher and record more and more, the NDI row counts its receiver; stopping one server's row leaves the other
// recording and the NDI output running.
TEST_F(ConnectDialogNdi, TwoServersAndTheNdiOutputRunTogether)
{
    test_support::NginxRtmpServer first;
    test_support::NginxRtmpServer second;
    ASSERT_TRUE(
        facades().settings().rtmpServers().setServers({server("srv-a", "First", first.url("live"), "key-a"),
                                                       server("srv-b", "Second", second.url("live"), "key-b")}));
    open();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return servers()->customServerRows().size() == 2; }));

    QWidget* const ndi = servers()->ndiRow();
    ASSERT_NE(ndi, nullptr);
    ndi->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(ndi, &enter);
    clickOn(streamButton(ndi));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return facades().outputs().isNdiStarted(); }, 10000));
    char const* const peer = std::getenv("VZ_NDI_PEER");
    ASSERT_NE(peer, nullptr) << "VZ_NDI_PEER names the peer program";
    receiver = std::make_unique<test_support::BackgroundProcess>();
    receiver->start({peer, "receive", "--name", "Vezmora NDI"},
                    (QDir::homePath() + QStringLiteral("/ndi-receiver.log")).toStdString(), SIGTERM);

    clickStream(0);
    clickStream(1);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return showsRunningTime(row(0)) && showsRunningTime(row(1)); }, 20000))
        << first.errorLog() << second.errorLog();
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return streamButton(ndi)->text() == QStringLiteral("1 watcher(s)"); }, 15000))
        << streamButton(ndi)->text().toStdString();

    std::uintmax_t const a = recordedBytes(first, "key-a");
    std::uintmax_t const b = recordedBytes(second, "key-b");
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return recordedBytes(first, "key-a") > a && recordedBytes(second, "key-b") > b; }, 10000));

    clickStream(0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return streamButton(row(0))->text() == QStringLiteral("Stream"); }, 20000));
    EXPECT_TRUE(first.waitForPublisherGone("key-a")) << first.errorLog();
    std::uintmax_t const after = recordedBytes(second, "key-b");
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return recordedBytes(second, "key-b") > after; }, 10000));
    EXPECT_TRUE(showsRunningTime(row(1)));
    EXPECT_TRUE(facades().outputs().isNdiStarted());
    EXPECT_EQ(streamButton(ndi)->text(), QStringLiteral("1 watcher(s)"));
}

} // namespace connect_dialog_test
