#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_panel_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace connect_dialog_panel_test {

// The stream button opens a new dialog on the streaming tab's list page; a service's request for the dialog while
// it is open builds no second one. After it closed it is deleted, and the next click builds another.
TEST_F(ConnectDialogPanel, TheStreamButtonOpensOneDialogAtATime)
{
    ASSERT_NE(streamButton(), nullptr);
    QPointer<RTMPConnectDialog> first;
    int seenWhileOpen = 0;
    dialog_test::whileWaiting([&] {
        first = shownAlone();
        if (!first)
            return;
        EXPECT_EQ(first->streamingTab()->header()->text(), QStringLiteral("Configure & Start Stream"));
        EXPECT_EQ(first->servers()->currentPage(), ui::dialogs::rtmp_connect::RTMPServers::ListPage);
        for (auto const service : {core::facade::StreamingService::YouTube, core::facade::StreamingService::Twitch})
            emit core()->outputs().streamingServiceConnectRequested(service);
        // The requests come queued.
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        seenWhileOpen = dialogs().size();
        closeByItsButton(first);
    });
    emit streamButton()->clicked(Qt::NoModifier);
    EXPECT_EQ(seenWhileOpen, 1);
    ASSERT_TRUE(deletedLater(first));
    EXPECT_TRUE(dialogs().isEmpty());

    QPointer<RTMPConnectDialog> second;
    dialog_test::whileWaiting([&] {
        second = shownAlone();
        if (!second)
            return;
        closeByItsButton(second);
    });
    emit streamButton()->clicked(Qt::NoModifier);
    ASSERT_TRUE(deletedLater(second));
}

// A sign-in that asks for the dialog: with none open it opens one on that service's description page; with one
// open on its list page that one switches to the page, on another page it stays where it is.
TEST_F(ConnectDialogPanel, ASignInOpensItsServicesDescriptionPage)
{
    using core::facade::StreamingService;
    using ui::dialogs::rtmp_connect::RTMPServers;
    QPointer<RTMPConnectDialog> first;
    bool shown = false;
    // The request comes queued: the dialog's modal run starts when it is delivered, and the step runs inside it.
    emit core()->outputs().streamingServiceConnectRequested(StreamingService::Twitch);
    dialog_test::whileWaiting([&] {
        first = shownAlone();
        if (!first)
            return;
        shown = true;
        EXPECT_EQ(first->servers()->currentPage(), RTMPServers::DescriptionPage);
        EXPECT_EQ(first->streamingTab()->header()->text(), QStringLiteral("Edit Description"));
        closeByItsButton(first);
    });
    ASSERT_TRUE(dialog_test::waitFor([&] { return shown; }));
    ASSERT_TRUE(deletedLater(first));

    QPointer<RTMPConnectDialog> second;
    int pageAfterRequest = -1;
    QString iconAfterSecondRequest;
    dialog_test::whileWaiting([&] {
        second = shownAlone();
        if (!second)
            return;
        emit core()->outputs().streamingServiceConnectRequested(StreamingService::Facebook);
        EXPECT_TRUE(
            dialog_test::waitFor([&] { return second->servers()->currentPage() == RTMPServers::DescriptionPage; }));
        pageAfterRequest = second->servers()->currentPage();
        // Off the list page a further sign-in leaves the page to the service shown.
        emit core()->outputs().streamingServiceConnectRequested(StreamingService::Twitch);
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        iconAfterSecondRequest = second->findChild<ui::dialogs::rtmp_connect::ServiceDescription*>()->serviceIcon();
        EXPECT_EQ(dialogs().size(), 1);
        closeByItsButton(second);
    });
    emit streamButton()->clicked(Qt::NoModifier);
    EXPECT_EQ(pageAfterRequest, RTMPServers::DescriptionPage);
    EXPECT_EQ(iconAfterSecondRequest, QStringLiteral("RTMP/small/Facebook"));
    ASSERT_TRUE(deletedLater(second));
}

} // namespace connect_dialog_panel_test
