// The incoming-call popup on a real X display with a compositing manager, moved with the pointer through the X
// server (xdotool): a drag with the left button keeps the grabbed point under the pointer, one with the right
// button leaves the window where it is; outside its rounded corners the window shows what lies below it.

#include "tests/support/test_main.h"
#include "tests/ui/compositor.h"
#include "tests/ui/im/notify/popup_fixture.h"
#include "tests/ui/x_keys.h"

#include <QPainter>
#include <QScreen>

VZ_USE_TEST_MAIN(interface_application);

namespace incoming_call_test {

namespace {

// The window below the popup: a green no part of the popup has.
class Ground : public QWidget
{
public:
    Ground() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 192, 0)); }
};

QStringList pointerSteps(QPoint from, QPoint to, char const* button)
{
    auto const number = [](int value) { return QString::number(value); };
    QString const which = QLatin1String(button);
    return {QStringLiteral("mousemove"),
            number(from.x()),
            number(from.y()),
            QStringLiteral("mousedown"),
            which,
            QStringLiteral("sleep"),
            QStringLiteral("0.1"),
            QStringLiteral("mousemove"),
            number(from.x() + 20),
            number(from.y() + 10),
            QStringLiteral("sleep"),
            QStringLiteral("0.1"),
            QStringLiteral("mousemove"),
            number(to.x()),
            number(to.y()),
            QStringLiteral("sleep"),
            QStringLiteral("0.2"),
            QStringLiteral("mouseup"),
            which,
            QStringLiteral("sleep"),
            QStringLiteral("0.2")};
}

} // namespace

class IncomingCallPopupOnX : public PopupFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(compositor.start()) << "xcompmgr did not take the display";
        PopupFixture::SetUp();
    }

    test_support::Compositor compositor;
};

TEST_F(IncomingCallPopupOnX, IsDraggedByTheLeftButtonOnly)
{
    Ground ground;
    ground.setGeometry(0, 0, 800, 700);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground));
    // Without a window manager a window stays where X made it in the stack: the popup is made above the ground.
    popup = std::make_unique<ui::im::IncomingCallPopup>();
    EXPECT_TRUE(popup->testAttribute(Qt::WA_TranslucentBackground)) << "the desktop composites";
    QPoint const start(100, 80);
    showAt(start);
    // Right of the logo, on the popup's own ground.
    QPoint const grabbed = popup->mapToGlobal(QPoint(250, 22));
    QPoint const moved(120, 90);

    ASSERT_TRUE(test_support::runXdotoolRunningEvents(pointerSteps(grabbed, grabbed + moved, "3")));
    EXPECT_EQ(popup->pos(), start) << "the right button does not move it";

    ASSERT_TRUE(test_support::runXdotoolRunningEvents(pointerSteps(grabbed, grabbed + moved, "1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->pos() == start + moved; }, 5000))
        << popup->pos().x() << "," << popup->pos().y();
    EXPECT_EQ(popup->mapToGlobal(QPoint(250, 22)), grabbed + moved) << "the grabbed point stays under the pointer";

    // The screen as the compositor shows it: the ground in the corner outside the rounding, the popup's blue inside.
    QTest::qWait(200);
    QPoint const at = popup->pos();
    QImage const screen = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 300, 430).toImage();
    QColor const corner = screen.pixelColor(0, 0);
    EXPECT_GT(corner.green(), 150) << "the corner shows the window below";
    EXPECT_LT(corner.blue(), 60);
    QColor const inside = screen.pixelColor(150, 100);
    EXPECT_GT(inside.blue(), 150) << "the popup's gradient";
}

} // namespace incoming_call_test
