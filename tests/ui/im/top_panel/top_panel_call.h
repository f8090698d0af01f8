#pragma once

// B's call as the top panel shows it, against B as a real WebRTC peer (tests/support/webrtc_call_peer.py) inside a
// private network with a veth pair, as the call factory's own tests run it: the placed call waits, connects and
// counts 00:00:00, 00:00:01 and on in real seconds, then B hangs up and the line says "Ended" with the final time.
// The running and the ended line are kept as pictures in both themes; the programs at 100 % and at 200 %
// (QT_FONT_DPI) share the run, and the scale names the pictures.

#include "tests/support/eventually.h"
#include "tests/support/netns.h"
#include "tests/support/pictures.h"
#include "tests/ui/im/messaging_fixture_calls.h"
#include "tests/ui/im/top_panel/top_panel_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/dpi.h"

#include <QRegularExpression>

namespace im_top_panel_test {

class TopPanelCall : public TopPanelFixture
{
protected:
    // B's lines (what it did) are not read: the peer's reader keeps them, and the test waits on the engine alone.
    static bool waitLong(std::function<bool()> const& done)
    {
        return test_support::eventuallyRunningEvents(done, 30000);
    }

    void keepInBothThemes(QString const& state)
    {
        for (test_support::StandardThemeCase const& standard : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(standard.theme));
            // The icon's fade to the call's look runs on the test's animation clock.
            settle();
            window->repaint();
            test_support::keepWidgetPicture(*window, QStringLiteral("im_top_panel_%1_%2_%3")
                                                         .arg(state, QString::fromLatin1(standard.name),
                                                              QString::number(ui::helpers::logicalDpiY() * 100 / 72)));
        }
    }

    // Inside the private network.
    void runBsAnsweredCall()
    {
        ASSERT_TRUE(p2p_media_test::makeVethPair());
        std::unique_ptr<p2p_media_test::Peer> const b = im_test::signInWithAnsweringB(*this);
        ASSERT_TRUE(b);
        p2p_media_test::Peer& peer = *b;
        makePanel();
        show(im_test::kB);

        ASSERT_TRUE(placeCallToB());
        EXPECT_EQ(statusLine(), QStringLiteral("Waiting..."));
        ASSERT_TRUE(waitLong([&] { return messaging().callState(im_test::kB) == Messaging::CallConnected; }))
            << "the call did not connect";
        QRegularExpression const running(QStringLiteral("^00:00:0\\d$"));
        EXPECT_TRUE(running.match(statusLine()).hasMatch()) << statusLine().toStdString();
        EXPECT_EQ(callButton()->activatedStateId(), 1);

        // The line is refreshed while the call runs: it shows each second in turn.
        QStringList seen{statusLine()};
        ASSERT_TRUE(waitLong([&] {
            if (statusLine() != seen.last())
                seen << statusLine();
            return seen.contains(QStringLiteral("00:00:02"));
        })) << seen.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("00:00:01"))) << seen.join(QLatin1Char(' ')).toStdString();
        keepInBothThemes(QStringLiteral("call_running"));

        peer.send({{"leave", "hangup"}});
        ASSERT_TRUE(waitLong([&] { return statusLine().startsWith(QStringLiteral("Ended ")); }))
            << statusLine().toStdString();
        QString const ended = statusLine();
        QString const duration = ui::im::callDurationText(messaging().callDuration(im_test::kB));
        EXPECT_EQ(ended, QStringLiteral("Ended ") + duration);
        EXPECT_GE(duration, QStringLiteral("00:00:02"));
        EXPECT_EQ(callButton()->activatedStateId(), 0);
        keepInBothThemes(QStringLiteral("call_ended_after_running"));
    }
};

} // namespace im_top_panel_test
