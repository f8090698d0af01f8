#pragma once

// B's call window against B as a real WebRTC peer (tests/support/webrtc_call_peer.py) inside a private network with
// a veth pair, as the call factory's own tests run it: once the call connects the loading dots go and B's picture
// fills the window, fitted and centred; in full screen the bar and the pointer hide 3 s after the last movement and
// come back with the next one. The connected window is kept as pictures in both themes; the programs at 100 % and
// at 200 % (QT_FONT_DPI) share the run, and the scale names the pictures.

#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/support/netns.h"
#include "tests/ui/im/fullscreen/fullscreen_fixture.h"
#include "tests/ui/im/last_pointer_event.h"
#include "ui/containers/roll_frame/roll_frame.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace im_test {

class FullscreenPeerCall : public FullscreenFixture
{
protected:
    static bool waitLong(std::function<bool()> const& done)
    {
        return test_support::eventuallyRunningEvents(done, 30000);
    }

    ui::containers::RollFrame* topFrame() const
    {
        return bar()->findChild<ui::containers::RollFrame*>(QStringLiteral("topFrame"));
    }
    QTimer* hideTimer() const { return bar()->findChild<QTimer*>(QStringLiteral("hideTimer")); }

    // Inside the private network: B answers, the call connects and B's picture is the window's first item, fitted
    // into the area and centred. The window opens as the call is placed, or with windowLater once B's pictures
    // have been coming for a while (a window opened on a call that runs already).
    void connectToB(bool windowLater = false)
    {
        ASSERT_TRUE(p2p_media_test::makeVethPair());
        addRules(QJsonArray{call_test::rule(
            "get_stun_hosts",
            call_test::success(
                QJsonObject{{"hosts", QJsonArray{QJsonObject{{"type", "stun"}, {"host", "stun:127.0.0.1:3478"}}}}}))});
        ASSERT_TRUE(signIn());
        peer = std::make_unique<p2p_media_test::Peer>(
            "webrtc_call_peer.py",
            std::vector<std::string>{QFileInfo(messagingServer().outbox()).path().toStdString(), kBUserId});
        ASSERT_FALSE(peer->next(std::chrono::seconds(20)).isEmpty()) << "the peer did not start";

        ASSERT_TRUE(placeCallToB());
        if (windowLater) {
            std::unique_ptr<core::facade::CallView> const view = calls().attach(kB);
            ASSERT_TRUE(waitLong([&] { return view->state() == core::facade::CallView::Connected; }))
                << "the call did not connect";
            // Some of B's pictures come and go before the window is there.
            std::shared_ptr<core::media::IVideoSample> first;
            ASSERT_TRUE(waitLong([&] { return (first = view->currentFrame()) != nullptr; })) << "no picture of B";
            ASSERT_TRUE(waitLong([&] {
                std::shared_ptr<core::media::IVideoSample> const now = view->currentFrame();
                return now && now != first;
            })) << "B's pictures do not come";
        }
        manager = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
        manager->showInFullscreenWindow(kB, contactB());
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        ASSERT_TRUE(waitLong([&] { return messaging().callState(kB) == core::facade::Messaging::CallConnected; }))
            << "the call did not connect";
        EXPECT_TRUE(waitLong([&] { return !bar()->isLoadingAnimationShown(); }));

        // B's picture, fitted into the area and centred.
        ASSERT_TRUE(waitLong([&] { return items().value(0).kind == Item::Sample; })) << "no picture of B";
        QSize const fitted = QSize(p2p_media_test::Width, p2p_media_test::Height).scaled(area(), Qt::KeepAspectRatio);
        EXPECT_EQ(items().at(0).rect,
                  QRectF(area().width() / 2 - fitted.width() / 2, area().height() / 2 - fitted.height() / 2,
                         fitted.width(), fitted.height()));
    }

    // What the X server shows of the renderer (a grab of the widgets leaves out what an OpenGL widget drew).
    QImage rendererOnScreen()
    {
        QWidget* const widget = renderer()->widget();
        QImage const shot = widget->screen()->grabWindow(window()->winId()).toImage();
        QRect const place(widget->mapTo(window(), QPoint(0, 0)) * shot.devicePixelRatio(),
                          widget->size() * shot.devicePixelRatio());
        return shot.copy(place).convertToFormat(QImage::Format_RGB32);
    }

    // Whether the picture shows B's pattern (a grey field, 128 coded, under a row of black and white counter
    // blocks) in B's fitted rectangle: grey across the middle and the lower half, and the counter's first block
    // black or white. A black or noisy renderer fails it.
    bool showsBsPattern(QImage const& picture) const
    {
        if (picture.isNull())
            return false;
        QRectF const place = items().value(0).rect;
        double const scale = picture.width() / double(area().width());
        QRect const b(int(place.x() * scale), int(place.y() * scale), int(place.width() * scale),
                      int(place.height() * scale));
        if (b.width() < 16 || b.height() < 16)
            return false;
        auto const grey = [&](int x, int y) {
            QColor const c = picture.pixelColor(x, y);
            return std::abs(c.red() - 128) < 20 && std::abs(c.green() - 128) < 20 && std::abs(c.blue() - 128) < 20;
        };
        // Above the own picture's box in the bottom-left corner.
        for (int x = b.left() + b.width() / 8; x < b.left() + b.width() * 7 / 8; x += 7)
            if (!grey(x, b.top() + b.height() / 3) || !grey(x, b.top() + b.height() / 2))
                return false;
        // The first block of the counter, at 1280 wide 40 x 40 pixels, scaled with the picture.
        double const block = b.width() * 40.0 / 1280.0;
        int const bit = picture.pixelColor(b.left() + int(block / 2), b.top() + int(block / 2)).lightness();
        return bit < 40 || bit > 215;
    }

    // Inside the private network.
    void runConnectedCall(QString const& scale)
    {
        ASSERT_NO_FATAL_FAILURE(connectToB());
        keepInBothThemes(QStringLiteral("connected"), scale);

        window()->showFullScreen();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return window()->isFullScreen(); }));
        settle();
        ASSERT_EQ(bar()->mode(), ui::im::video_call::ControlPanel::AutoHide);
        // The hide comes at least 3 s after the bar last got the pointer (less 10 ms for the rounding of timer and
        // clock).
        LastPointerEvent const pointer(bar());
        test_support::moveCursorTo(bar(), bar()->rect().center());
        settle();
        ASSERT_NE(hideTimer(), nullptr);
        EXPECT_TRUE(hideTimer()->isActive()) << "a connected call's bar starts hiding";
        EXPECT_EQ(hideTimer()->interval(), 3000);
        EXPECT_TRUE(topFrame()->isRolledOut());
        EXPECT_NE(bar()->cursor().shape(), Qt::BlankCursor);
        keepInBothThemes(QStringLiteral("connected_full_screen"), scale);

        ASSERT_TRUE(waitLong([&] { return bar()->cursor().shape() == Qt::BlankCursor; })) << "the pointer stays";
        ASSERT_TRUE(pointer.seen()) << "the bar never got the pointer";
        EXPECT_GE(pointer.elapsed(), 2990) << "hidden before 3 s";
        settle();
        EXPECT_TRUE(topFrame()->isRolledIn());
        keepInBothThemes(QStringLiteral("connected_full_screen_idle"), scale);

        // The next movement brings both back and starts the 3 s again.
        test_support::moveCursorTo(bar(), bar()->rect().center() + QPoint(20, 20));
        settle();
        EXPECT_NE(bar()->cursor().shape(), Qt::BlankCursor);
        EXPECT_TRUE(topFrame()->isRolledOut());
        EXPECT_TRUE(hideTimer()->isActive());
    }

    void TearDown() override
    {
        peer.reset();
        FullscreenFixture::TearDown();
    }

    // B, while the test lasts.
    std::unique_ptr<p2p_media_test::Peer> peer;
};

} // namespace im_test
