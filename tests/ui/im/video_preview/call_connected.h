#pragma once

// B's call connected, against B as a real WebRTC peer (tests/support/webrtc_call_peer.py) inside a private network
// with a veth pair, as the call factory's own tests run it: the preview shows noise and the loading dots while the
// call connects, then B's picture (a grey field under a row of counter blocks) filling its 16:9 rectangle; the
// full-screen bar hides with the pointer 3 s after the last movement and comes back on the next; hang-up through the
// bar ends B's session. Pictures of the preview and the hidden bar in both themes; the programs at 100 % and 200 %
// (QT_FONT_DPI) share the run, and the scale names the pictures.

#include "tests/support/netns.h"
#include "tests/ui/im/last_pointer_event.h"
#include "tests/ui/im/messaging_fixture_calls.h"
#include "tests/ui/im/video_preview/call_pictures.h"

#include <QScreen>

#include <cstdlib>

namespace im_test {

class CallConnected : public CallPictures
{
protected:
    // B's lines are drained into what B said so far, while the event loop runs until the condition holds.
    bool spin(std::function<bool()> const& done, int timeoutMs = 30000)
    {
        return test_support::eventuallyRunningEvents(
            [&] {
                for (QJsonObject line = peer->next(std::chrono::milliseconds(0)); !line.isEmpty();
                     line = peer->next(std::chrono::milliseconds(0)))
                    said.push_back(line);
                return done();
            },
            timeoutMs);
    }

    bool bSaid(QString const& key) const
    {
        return std::any_of(said.begin(), said.end(), [&](QJsonObject const& line) { return line.contains(key); });
    }

    // Whether the renderer shows B's picture: its grey field (128, coded) at the middle and in the lower half, with
    // none of the noise's grain, and the counter's blocks (black or white) in the top-left corner.
    bool showsBsPicture()
    {
        if (!preview->renderer())
            return false;
        return showsBsPicture(test_support::widgetPicture(*preview->renderer()->widget()));
    }

    // What the X server shows of the renderer: a grab of the widgets may leave out what an OpenGL widget drew.
    QImage rendererOnScreen() const
    {
        QWidget* const widget = preview->renderer()->widget();
        QWidget* const top = widget->window();
        QImage const shot = top->screen()->grabWindow(top->winId()).toImage();
        QRect const place(widget->mapTo(top, QPoint(0, 0)) * shot.devicePixelRatio(),
                          widget->size() * shot.devicePixelRatio());
        return shot.copy(place).convertToFormat(QImage::Format_RGB32);
    }

    static bool showsBsPicture(QImage const& picture)
    {
        if (picture.width() < 16 || picture.height() < 16)
            return false;
        auto const grey = [&](int x, int y) {
            QColor const c = picture.pixelColor(x, y);
            return std::abs(c.red() - 128) < 20 && std::abs(c.green() - 128) < 20 && std::abs(c.blue() - 128) < 20;
        };
        for (int x = picture.width() / 8; x < picture.width() * 7 / 8; x += 7)
            if (!grey(x, picture.height() / 2) || !grey(x, picture.height() * 3 / 4))
                return false;
        // The first block of the counter, at 1280 wide 40 x 40 pixels, scaled with the picture.
        double const block = picture.width() * 40.0 / 1280.0;
        QColor const bit = picture.pixelColor(int(block / 2), int(block / 2));
        return bit.lightness() < 40 || bit.lightness() > 215;
    }

    // Inside the private network: signed in with B answering, B's call placed and the preview laid out over it.
    void placeCallToAnsweringB()
    {
        ASSERT_TRUE(p2p_media_test::makeVethPair());
        peer = signInWithAnsweringB(*this);
        ASSERT_TRUE(peer);

        makePreview();
        ASSERT_TRUE(placeCallToB());
        ASSERT_TRUE(spin([&] { return preview->isCallShown(); }));
        ASSERT_NO_FATAL_FAILURE(layOutPreview());
    }

    void runBsAnsweredCall()
    {
        ASSERT_NO_FATAL_FAILURE(placeCallToAnsweringB());
        EXPECT_TRUE(preview->controlPanel()->isLoadingAnimationShown());
        keepPreview(QStringLiteral("preview_connecting_to_b"));

        ASSERT_TRUE(spin([&] { return messaging().callState(kB) == core::facade::Messaging::CallConnected; }))
            << "the call did not connect";
        ASSERT_TRUE(spin([&] { return showsBsPicture(); })) << "B's picture did not show";
        EXPECT_FALSE(preview->controlPanel()->isLoadingAnimationShown());
        EXPECT_EQ(preview->renderer()->widget()->geometry(), preview->rendererRect());
        keepPreview(QStringLiteral("preview_connected"));

        ASSERT_NO_FATAL_FAILURE(autoHideInFullScreen());
    }

    // The full-screen bar over B's connected call.
    void autoHideInFullScreen()
    {
        using ui::im::video_call::ControlPanel;
        std::unique_ptr<core::facade::CallView> view = calls().attach(kB);
        ASSERT_EQ(view->state(), core::facade::CallView::Connected);
        auto panel = std::make_unique<ControlPanel>(true);
        panel->setMode(ControlPanel::AutoHide);
        panel->setHandler(view.get());
        panel->resize(QSize(640, 360) * ratio());
        test_support::moveCursorAway();
        LastPointerEvent const pointer(panel.get());
        showTopLevel(panel.get());
        // The offscreen platform sends only enter and leave; the move itself comes as a window system sends it.
        auto const movePointer = [&](QPoint const& to) {
            test_support::moveCursorTo(panel.get(), to);
            QMouseEvent move(QEvent::MouseMove, to, panel->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(panel.get(), &move);
        };
        movePointer(QPoint(panel->width() / 3, panel->height() / 2));
        ASSERT_TRUE(shownAfterRoll(panel.get(), "topFrame"));
        ASSERT_TRUE(shownAfterRoll(panel.get(), "bottomFrame"));
        QTimer* const timer = hideTimer(panel.get());
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 3000);

        // 3 s after the last enter or movement both frames and the pointer go (10 ms for the rounding of timer and
        // clock).
        ASSERT_TRUE(spin([&] { return panel->cursor().shape() == Qt::BlankCursor; }, 10000));
        ASSERT_TRUE(pointer.seen()) << "the bar never got the pointer";
        EXPECT_GE(pointer.elapsed(), 2990);
        EXPECT_FALSE(shownAfterRoll(panel.get(), "topFrame"));
        EXPECT_FALSE(shownAfterRoll(panel.get(), "bottomFrame"));
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            loadTheme(theme, *application);
            settle();
            keep(barPicture(*panel), QStringLiteral("bar_full_screen_hidden"), theme);
        }

        // The next movement brings them back, and the wait starts again.
        movePointer(QPoint(panel->width() / 2, panel->height() / 3));
        EXPECT_EQ(panel->cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(shownAfterRoll(panel.get(), "topFrame"));
        EXPECT_TRUE(shownAfterRoll(panel.get(), "bottomFrame"));
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            loadTheme(theme, *application);
            settle();
            keep(barPicture(*panel), QStringLiteral("bar_full_screen_connected"), theme);
        }

        // Hang-up through the bar: the button rolls away at once and B's session ends (the desktop leaves B's
        // channel); the preview hides.
        test_support::pointerClick(panel->findChild<ui::controls::IconedButton*>(QStringLiteral("hangupButton")));
        EXPECT_FALSE(frame(panel.get(), "bottomFrame")->isRolledOut());
        ASSERT_TRUE(spin([&] { return bSaid(QStringLiteral("left")); })) << "B's session did not end";
        ASSERT_TRUE(spin([&] { return !preview->isCallShown(); }));
        panel.reset();
    }

    void TearDown() override
    {
        peer.reset();
        CallPictures::TearDown();
    }

    std::unique_ptr<p2p_media_test::Peer> peer;
    std::vector<QJsonObject> said;
};

} // namespace im_test
