// The snapshot countdown and shutter: which number shows when and how it fades, when the signals come, and what
// the shutter covers at each stage. The frames are kept as pictures.

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/extras/extras_fixture.h"
#include "ui/video/snapshot_animation.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

VZ_USE_TEST_MAIN(interface_application);

namespace snapshot_animation_test {

using ui::video::drawCameraShutterAnimation;
using ui::video::SnapshotAnimation;

QImage blank(QSize const& size, QColor const& colour = Qt::white)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

double blackShare(QImage const& image)
{
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 8)
                ++black;
        }
    }
    return static_cast<double>(black) / (image.width() * image.height());
}

// What the animation draws now on a transparent ground.
QImage frameOf(SnapshotAnimation const& animation, QSize const& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    animation.draw(&painter, image.rect());
    return image;
}

int strongestAlpha(QImage const& image)
{
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    }
    return strongest;
}

// The number whose picture covers the same pixels as the frame (intersection over union of the drawn pixels); 0
// when nothing is drawn.
int numberShown(QImage const& frame, std::map<int, QImage> const& pictures)
{
    int best = 0;
    double bestScore = 0;
    for (auto const& [number, picture] : pictures) {
        int both = 0;
        int either = 0;
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                bool const a = qAlpha(frame.pixel(x, y)) > 40;
                bool const b = qAlpha(picture.pixel(x, y)) > 40;
                both += a && b;
                either += a || b;
            }
        }
        double const score = either ? static_cast<double>(both) / either : 0;
        if (score > bestScore) {
            bestScore = score;
            best = number;
        }
    }
    return bestScore > 0.5 ? best : 0;
}

TEST(SnapshotShutter, CoversNothingOpenAndEverythingClosed)
{
    struct Case
    {
        double progress;
        double least;
        double most;
    };
    // Closing for the first 0.3, closed to 0.7, opening to 1.
    Case const cases[] = {{0.0, 0.0, 0.0}, {0.3, 1.0, 1.0},   {0.5, 1.0, 1.0},  {0.7, 1.0, 1.0},
                          {1.0, 0.0, 0.0}, {0.15, 0.05, 0.6}, {0.85, 0.05, 0.6}};
    for (Case const& c : cases) {
        QImage image = blank(QSize(640, 360));
        QPainter painter(&image);
        drawCameraShutterAnimation(&painter, image.rect(), c.progress, 5);
        painter.end();
        double const share = blackShare(image);
        EXPECT_GE(share, c.least - 0.001) << c.progress;
        EXPECT_LE(share, c.most + 0.001) << c.progress;
    }
}

TEST(SnapshotShutter, TheOpeningShrinksFromTheWidthToNothingByThreeTenths)
{
    // Half way to closed, the opening's radius is 320 of the 640 it starts with: the centre and the points a
    // little inside that radius stay open, the corners (367 pixels out) are black.
    QImage image = blank(QSize(640, 360));
    QPainter painter(&image);
    drawCameraShutterAnimation(&painter, image.rect(), 0.15, 5);
    painter.end();
    test_support::keepPicture(image, QStringLiteral("shutter_closing"));
    EXPECT_GT(qGray(image.pixel(320, 180)), 200);
    EXPECT_GT(qGray(image.pixel(319, 10)), 200) << "170 pixels above the centre is inside the opening";
    for (QPoint const corner : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 359), QPoint(639, 359)})
        EXPECT_LT(qGray(image.pixel(corner)), 8) << corner.x() << "," << corner.y();
}

TEST(SnapshotShutter, OddSegmentCountsAndEmptyRectanglesDrawWithoutHarm)
{
    for (int segments : {-1, 0, 1, 2, 64}) {
        QImage image = blank(QSize(64, 36));
        QPainter painter(&image);
        drawCameraShutterAnimation(&painter, image.rect(), 0.5, segments);
        drawCameraShutterAnimation(&painter, QRect(), 0.5, segments);
        painter.end();
        EXPECT_DOUBLE_EQ(blackShare(image), 1.0) << segments;
    }
}

TEST(SnapshotCountdown, CountsThreeTwoOneThenShutsForSixTenths)
{
    QSize const size(260, 240);
    std::map<int, QImage> pictures;
    SnapshotAnimation reference(0, nullptr, nullptr);
    for (int number = 1; number <= 5; ++number) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        reference.drawBigNumber(&painter, picture.rect(), number, 1.0);
        painter.end();
        ASSERT_EQ(strongestAlpha(picture), 255) << "no picture of " << number;
        pictures[number] = picture;
    }

    QElapsedTimer clock;
    clock.start();
    SnapshotAnimation animation(3000, nullptr, nullptr);
    QSignalSpy ended(&animation, &SnapshotAnimation::countdownEnded);
    QSignalSpy finished(&animation, &SnapshotAnimation::animationFinished);
    qint64 endedAt = -1;
    qint64 finishedAt = -1;
    QObject::connect(&animation, &SnapshotAnimation::countdownEnded, [&] { endedAt = clock.elapsed(); });
    QObject::connect(&animation, &SnapshotAnimation::animationFinished, [&] { finishedAt = clock.elapsed(); });

    // Per number, the alpha at the start of its second and later in it: each fades from fully opaque, so the
    // first look, however late a loaded machine takes it, shows at least what a fade from 255 leaves by then.
    std::map<int, std::vector<int>> alphas;
    std::map<int, qint64> firstLookAt;
    std::map<int, bool> kept;
    while (clock.elapsed() < 2950) {
        qint64 const before = clock.elapsed();
        QImage const frame = frameOf(animation, size);
        qint64 const after = clock.elapsed();
        int const second = static_cast<int>(before / 1000);
        qint64 const into = before % 1000;
        // Away from the change of number, and while the number is still clearly visible.
        if (after / 1000 == second && into > 20 && into < 700) {
            int const expected = 3 - second;
            EXPECT_EQ(numberShown(frame, pictures), expected) << "at " << before << " ms";
            if (alphas[expected].empty())
                firstLookAt[expected] = after % 1000;
            alphas[expected].push_back(strongestAlpha(frame));
            if (!kept[expected] && into > 100) {
                QImage shown = extras_fixture::scenePicture(size);
                QPainter(&shown).drawImage(0, 0, frame);
                test_support::keepPicture(shown, QStringLiteral("countdown_%1").arg(expected));
                kept[expected] = true;
            }
        }
        EXPECT_FALSE(animation.isFinished());
        QTest::qWait(40);
    }
    for (int number : {3, 2, 1}) {
        ASSERT_GE(alphas[number].size(), 3u) << number;
        qint64 const at = firstLookAt[number];
        EXPECT_LT(at, 400) << number;
        // Drawn before the look ended: the fade had gone no further than by then.
        EXPECT_GE(alphas[number].front(), 255 * (1000 - at) / 1000 - 5) << number << " at " << at << " ms";
        EXPECT_LT(alphas[number].back(), alphas[number].front() - 40) << number << " fades";
    }

    // The shutter: closing, closed, opening; then finished.
    std::vector<std::pair<qint64, double>> shares;
    int picture = 0;
    while (clock.elapsed() < 3700) {
        qint64 const before = clock.elapsed();
        QImage shown = extras_fixture::scenePicture(size);
        QPainter painter(&shown);
        animation.draw(&painter, shown.rect());
        painter.end();
        if (before > 3020 && before < 3600) {
            shares.emplace_back(before, blackShare(shown));
            if (picture < 4 && before > 3050 + picture * 140) {
                test_support::keepPicture(shown, QStringLiteral("shutter_%1").arg(picture));
                ++picture;
            }
        }
        QTest::qWait(15);
    }
    EXPECT_TRUE(finished.count() == 1 || finished.wait(500));
    EXPECT_EQ(ended.count(), 1);
    // Never early; late only by what the busy loop above keeps the timers waiting.
    EXPECT_GE(endedAt, 2995);
    EXPECT_LT(endedAt, 3250);
    EXPECT_GE(finishedAt, 3595);
    EXPECT_LT(finishedAt, 3850);
    EXPECT_TRUE(animation.isFinished());
    bool sawClosed = false;
    for (auto const& [when, share] : shares) {
        // Allow the clock's few milliseconds between our reading and the animation's.
        if (when > 3200 && when < 3400) {
            EXPECT_GT(share, 0.999) << "at " << when << " ms";
            sawClosed = true;
        }
    }
    EXPECT_TRUE(sawClosed);
}

TEST(SnapshotCountdown, NoCountdownGoesStraightToTheShutterAndLongOnesStartWithoutAPicture)
{
    QSize const size(160, 90);
    SnapshotAnimation immediate(0, nullptr, nullptr);
    QSignalSpy ended(&immediate, &SnapshotAnimation::countdownEnded);
    QSignalSpy finished(&immediate, &SnapshotAnimation::animationFinished);
    EXPECT_TRUE(ended.wait(500));
    QTest::qWait(200);
    QImage shown = blank(size);
    QPainter painter(&shown);
    immediate.draw(&painter, shown.rect());
    painter.end();
    EXPECT_GT(blackShare(shown), 0.99) << "closed 200 ms into the shutter";
    EXPECT_TRUE(finished.count() == 1 || finished.wait(1000));

    // Six seconds of countdown: there is no picture of 6, so the first second shows nothing.
    SnapshotAnimation longOne(6000, nullptr, nullptr);
    EXPECT_EQ(strongestAlpha(frameOf(longOne, size)), 0);
    EXPECT_FALSE(longOne.isFinished());
}

} // namespace snapshot_animation_test
