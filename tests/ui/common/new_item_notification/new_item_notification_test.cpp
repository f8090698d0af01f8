#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/common/new_item_notification/new_item_notification.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using ui::common::NewItemNotification;

// The tests run at 96 DPI: 4 points are 5 pixels, 1 point 1 pixel, and the border 1.33 pixels.
constexpr int kSidePadding = 5;
constexpr int kTopPadding = 1;

QRgb const outer = qRgb(0xff, 0x7a, 0x0e);
QRgb const inner = qRgb(0xff, 0x85, 0x0e);

// The badge's font is the 7-point default font of the control palette.
QSize expectedSize(QString const& text, QMargins const& margins = QMargins())
{
    QFont font;
    font.setPointSize(7);
    QFontMetrics const metrics(font);
    return QSize(margins.left() + margins.right() + metrics.averageCharWidth() * text.length() + 2 * kSidePadding,
                 margins.top() + margins.bottom() + metrics.height() + 2 * kTopPadding);
}

// Draws on a transparent canvas, into the rectangle (the whole canvas when none is given) under the painter's
// clip (none when none is given), and keeps the picture under the name.
QImage drawn(NewItemNotification& badge, QSize const& canvas, QString const& name, QRect rect = QRect(),
             QRect const& clip = QRect())
{
    QImage image(canvas, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (!clip.isNull())
            painter.setClipRect(clip);
        badge.draw(&painter, rect.isNull() ? image.rect() : rect);
    }
    test_support::keepPicture(image, name);
    return image;
}

bool close(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
           std::abs(qBlue(a) - qBlue(b)) <= 2;
}

struct Census
{
    int painted = 0;
    int outer = 0;
    int inner = 0;
    int light = 0; // text
    QRect bounds;
};

Census census(QImage const& image)
{
    Census c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb const p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                continue;
            ++c.painted;
            c.bounds |= QRect(x, y, 1, 1);
            if (qAlpha(p) == 255 && close(p, outer))
                ++c.outer;
            if (qAlpha(p) == 255 && close(p, inner))
                ++c.inner;
            if (qGreen(p) > 0xc0 && qBlue(p) > 0x80)
                ++c.light;
        }
    }
    return c;
}

class NewItemNotificationTest : public test_support::SteppedAnimations
{
protected:
    // Runs the 200 ms change to its end.
    void settle()
    {
        stepAt(m_now + 100);
        stepAt(m_now + 100);
    }

    // The signals in the order they came.
    void record(NewItemNotification& badge)
    {
        QObject::connect(&badge, &NewItemNotification::sizeChanged, [this] { m_signals.push_back("size"); });
        QObject::connect(&badge, &NewItemNotification::repaintNeeded, [this] { m_signals.push_back("repaint"); });
    }

    std::vector<std::string> m_signals;
};

TEST_F(NewItemNotificationTest, TextGrowsThePillOver200MsAndEveryStepAsksForRelayoutThenRepaint)
{
    NewItemNotification badge;
    record(badge);
    EXPECT_EQ(badge.size(), QSize(0, 0));

    badge.setNotificationText(QStringLiteral("12"));
    EXPECT_EQ(badge.notificationText(), QStringLiteral("12"));
    EXPECT_EQ(badge.size(), QSize(0, 0)) << "nothing moves before the first tick";
    EXPECT_TRUE(m_signals.empty());

    QSize const target = expectedSize(QStringLiteral("12"));
    stepAt(1100);
    EXPECT_EQ(badge.size(), QSize(target.width() / 2, target.height() / 2));
    EXPECT_EQ(m_signals, (std::vector<std::string>{"size", "repaint"}));
    stepAt(1200);
    EXPECT_EQ(badge.size(), target);
    EXPECT_EQ(m_signals.front(), "size");
    EXPECT_EQ(m_signals[2], "size");
    EXPECT_EQ(m_signals[3], "repaint");

    // The margins are part of the size.
    QMargins const margins(2, 3, 4, 5);
    badge.setContentMargins(margins);
    EXPECT_EQ(badge.contentMarings(), margins);
    settle();
    EXPECT_EQ(badge.size(), expectedSize(QStringLiteral("12"), margins));
}

TEST_F(NewItemNotificationTest, UnchangedValuesEmitNothingAndAnEqualTargetOnlyARepaint)
{
    NewItemNotification badge;
    badge.setNotificationText(QStringLiteral("7"));
    settle();
    record(badge);

    badge.setNotificationText(QStringLiteral("7"));
    badge.setContentMargins(QMargins());
    EXPECT_TRUE(m_signals.empty());

    // Underlining changes the font but not its metrics.
    QFont underlined;
    underlined.setPointSize(7);
    underlined.setUnderline(true);
    badge.setNotificationFont(underlined);
    EXPECT_EQ(m_signals, std::vector<std::string>{"repaint"});
    badge.setNotificationFont(underlined);
    EXPECT_EQ(m_signals.size(), 1u);

    // Another text of the same length: the same target.
    badge.setNotificationText(QStringLiteral("8"));
    EXPECT_EQ(m_signals.size(), 2u);
    stepAt(m_now + 50);
    EXPECT_EQ(m_signals.size(), 2u) << "nothing animates";
}

TEST_F(NewItemNotificationTest, AMarginOfTheHeightAloneStillReachesTheHost)
{
    NewItemNotification badge;
    badge.setNotificationText(QStringLiteral("3"));
    settle();
    record(badge);
    QSize const before = badge.size();

    badge.setContentMargins(QMargins(0, 10, 0, 0));
    stepAt(m_now + 100);
    EXPECT_EQ(badge.size(), QSize(before.width(), before.height() + 5));
    EXPECT_EQ(m_signals, (std::vector<std::string>{"size", "repaint"}));
    stepAt(m_now + 100);
    EXPECT_EQ(badge.size(), QSize(before.width(), before.height() + 10));
    EXPECT_EQ(m_signals.size(), 4u);
}

TEST_F(NewItemNotificationTest, SettledPillIsCentredWithItsBorderAndText)
{
    NewItemNotification badge;
    badge.setNotificationText(QStringLiteral("12"));
    settle();
    QSize const size = badge.size();
    QImage const image = drawn(badge, QSize(41, 31), QStringLiteral("new_item_notification_settled"));

    Census const c = census(image);
    // centre (20, 15); the pill starts (w - 1) / 2 left of it.
    EXPECT_EQ(c.bounds, QRect(20 - (size.width() - 1) / 2, 15 - (size.height() - 1) / 2, size.width(), size.height()));
    EXPECT_GT(c.outer, 0) << "the border";
    EXPECT_GT(c.inner, c.outer) << "the fill";
    EXPECT_GT(c.light, 0) << "the text, in the window background's white";
    // The top edge is the border's colour, a pixel or two inside the left edge the fill's.
    int const y = 15;
    EXPECT_TRUE(close(image.pixel(20, c.bounds.top()), outer));
    EXPECT_TRUE(close(image.pixel(c.bounds.left() + 2, y), inner) || close(image.pixel(c.bounds.left() + 3, y), inner));

    // With margins the pill is drawn inside them.
    badge.setContentMargins(QMargins(3, 2, 3, 2));
    settle();
    QImage const withMargins = drawn(badge, QSize(41, 31), QStringLiteral("new_item_notification_margins"));
    EXPECT_EQ(census(withMargins).bounds.size(), size);
}

TEST_F(NewItemNotificationTest, GrowingPillWithoutRoomInsideShowsOnlyTheBorderColour)
{
    NewItemNotification badge;
    badge.setNotificationText(QStringLiteral("5"));
    // One millisecond at a time until the height is 2: the inner pill, shrunk by one pixel a side, is empty.
    while (badge.size().height() < 2)
        stepAt(m_now + 1);
    ASSERT_EQ(badge.size().height(), 2);
    ASSERT_GE(badge.size().width(), 2);

    QImage const image = drawn(badge, QSize(21, 11), QStringLiteral("new_item_notification_growing_border_only"));
    Census const c = census(image);
    EXPECT_GT(c.painted, 0);
    EXPECT_EQ(c.inner, 0);
    EXPECT_EQ(c.light, 0);

    // Halfway the fill and the text are there.
    while (m_now < 1100)
        stepAt(m_now + 1);
    QImage const half = drawn(badge, QSize(21, 11), QStringLiteral("new_item_notification_growing_half"));
    EXPECT_GT(census(half).inner, 0);
}

TEST_F(NewItemNotificationTest, EmptyTextShrinksToNothingAndThenDrawsNothing)
{
    NewItemNotification badge;
    badge.setNotificationText(QStringLiteral("42"));
    settle();
    QSize const full = badge.size();

    badge.setNotificationText(QString());
    stepAt(m_now + 100);
    EXPECT_EQ(badge.size(), QSize(full.width() / 2, full.height() / 2));
    QImage const shrinking = drawn(badge, QSize(41, 31), QStringLiteral("new_item_notification_shrinking"));
    EXPECT_GT(census(shrinking).painted, 0);

    stepAt(m_now + 100);
    EXPECT_EQ(badge.size(), QSize(0, 0));
    QImage const gone = drawn(badge, QSize(41, 31), QStringLiteral("new_item_notification_empty"));
    EXPECT_EQ(census(gone).painted, 0);
}

TEST_F(NewItemNotificationTest, DrawingIsClippedToTheRectangleAndToThePaintersClip)
{
    NewItemNotification badge;
    badge.setNotificationText(QStringLiteral("12345"));
    settle();
    ASSERT_GT(badge.size().width(), 20);

    // A rectangle narrower than the pill, in the middle of the canvas.
    QRect const rect(30, 0, 20, 30);
    QImage const image = drawn(badge, QSize(80, 30), QStringLiteral("new_item_notification_clipped"), rect);
    Census const c = census(image);
    EXPECT_GT(c.painted, 0);
    EXPECT_TRUE(rect.contains(c.bounds)) << "painted outside the rectangle";
    EXPECT_GT(c.light, 0);

    // The painter's own clip is kept: the rectangle narrows it, it does not replace it.
    QImage const clipped = drawn(badge, QSize(80, 30), QStringLiteral("new_item_notification_clipped_by_painter"), rect,
                                 QRect(0, 0, 40, 30));
    EXPECT_TRUE(QRect(30, 0, 10, 30).contains(census(clipped).bounds));
}

} // namespace
