// The live window on a real X display, pictured from the screen as a person sees it over a green window: with
// xcompmgr running the desktop shows through outside the circle and the bars, and the X server gives the window a
// 32-bit visual and keeps it above; without a compositor it stands on an opaque ground in the theme's colour.

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/compositor.h"
#include "tests/ui/dialogs/video_overlay/live/live_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/dialogs/video_overlay/live_widget.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/render_settings.h"
#include "ui/helpers/translucency.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace live_x11_test {

using namespace live_test;
using ui::dialogs::video_overlay::LiveWindow;
using ui::dialogs::video_overlay::ViewType;

QColor const green(0x00, 0xC0, 0x00);

class Ground : public QWidget
{
public:
    Ground() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), green); }
};

class OverlayLiveOnX11 : public EngineLiveTest
{
protected:
    void TearDown() override
    {
        compositor.stop();
        EngineLiveTest::TearDown();
    }

    static QString run(QString const& program, QStringList const& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    // The screen's pixels of the live widget, as the X server shows them.
    static QImage onScreen(LiveWindow& window)
    {
        QRect const r(window.liveWidget()->mapToGlobal(QPoint(0, 0)), window.liveWidget()->size());
        return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    }

    // Shows the ground and, over it, the window; true once the screen shows the scene's colour in the middle.
    bool showOverGround(LiveWindow& window, QImage* seen)
    {
        ground.setGeometry(580, 380, 540, 360);
        ground.show();
        if (!QTest::qWaitForWindowExposed(&ground))
            return false;
        window.move(600, 400);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // The buttons glide into their colours on the test's animation clock.
        settle();
        return test_support::eventuallyRunningEvents(
            [&] {
                *seen = onScreen(window);
                return sameColour(seen->pixel(seen->width() / 2, seen->height() / 2), blue);
            },
            10000);
    }

    Ground ground;
    test_support::Compositor compositor;
};

TEST_F(OverlayLiveOnX11, WithACompositorTheDesktopShowsOutsideTheCircle)
{
    if (!compositor.start())
        GTEST_SKIP() << "xcompmgr is not installed or did not take the display";
    LiveWindow window(facades());
    QImage seen;
    ASSERT_TRUE(showOverGround(window, &seen)) << "the live picture never reached the screen";
    test_support::keepPicture(seen, QStringLiteral("overlay_live_x11_oval"));
    QRect const r = window.liveWidget()->pictureRect();
    auto const showsGround = [](QRgb pixel) {
        return qGreen(pixel) > 0x90 && qRed(pixel) < 0x40 && qBlue(pixel) < 0x40;
    };
    EXPECT_TRUE(showsGround(seen.pixel(r.topLeft() + QPoint(3, 3))))
        << std::hex << seen.pixel(r.topLeft() + QPoint(3, 3));
    EXPECT_TRUE(showsGround(seen.pixel(210, r.top() - 3))) << "the bar above";

    QString const id = QString::number(window.winId());
    EXPECT_TRUE(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("Depth: 32")))
        << "an ARGB visual";
    QString const props = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id});
    EXPECT_TRUE(props.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << props.toStdString();
    EXPECT_TRUE(props.contains(QStringLiteral("_MOTIF_WM_HINTS"))) << "frameless";

    window.renderSettings()->setViewType(ViewType::Rectangular);
    settle();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            seen = onScreen(window);
            return sameColour(seen.pixel(r.topLeft() + QPoint(3, 3)), blue);
        },
        10000))
        << "square: the corner shows the picture";
    EXPECT_TRUE(showsGround(seen.pixel(210, r.top() - 3))) << "the bars stay see-through";
    test_support::keepPicture(seen, QStringLiteral("overlay_live_x11_square"));
}

TEST_F(OverlayLiveOnX11, WithoutACompositorTheWindowStandsOnTheThemesGround)
{
    ASSERT_FALSE(ui::helpers::desktopComposites()) << "the test's display has a compositing manager already";
    LiveWindow window(facades());
    QImage seen;
    ASSERT_TRUE(showOverGround(window, &seen)) << "the live picture never reached the screen";
    test_support::keepPicture(seen, QStringLiteral("overlay_live_x11_opaque"));
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    ASSERT_TRUE(theme);
    QRect const r = window.liveWidget()->pictureRect();
    QRgb const corner = seen.pixel(r.topLeft() + QPoint(3, 3));
    EXPECT_TRUE(sameColour(corner, theme->backgroundLight().rgb())) << std::hex << corner << ", not black";
}

} // namespace live_x11_test
