#include "ui/pointing_tool_tip.h"

#include "tests/support/contrast.h"
#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

// The interface's application object for the whole program: the tooltip takes its font from the theme.
VZ_TEST_MAIN(ui_widgets_application)
{
    QApplication application(argc, argv);
    ui::Application interface;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::ArrowOrientation;
using ui::PointingToolTip;

// The tooltip's window, found among the top-level widgets: the tooltip keeps it to itself.
QWidget* toolTipWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("PointingToolTip"))
            return widget;
    }
    return nullptr;
}

using test_support::PaintCounter;

QFont themeTextFont()
{
    return ui::app()->themeManager()->currentTheme()->textFont();
}

QSize expectedSize(QString const& text, ArrowOrientation orientation)
{
    QRect const bounds = QFontMetrics(themeTextFont()).boundingRect(text);
    bool const side = orientation == ui::ArrowRight || orientation == ui::ArrowLeft;
    int const inkEnd = std::max(bounds.width(), bounds.right() + 1);
    return QSize(std::max(18, inkEnd + 10 + (side ? 3 : 0)), std::max(18, bounds.height() + 6 + (side ? 0 : 3)));
}

// Where the arrow's tip is, in global coordinates, for a window of that geometry.
QPoint arrowTip(QRect const& geometry, ArrowOrientation orientation)
{
    switch (orientation) {
    case ui::ArrowUp:
        return QPoint(geometry.x() + geometry.width() / 2, geometry.y());
    case ui::ArrowRight:
        return QPoint(geometry.x() + geometry.width(), geometry.y() + geometry.height() / 2);
    case ui::ArrowDown:
        return QPoint(geometry.x() + geometry.width() / 2, geometry.y() + geometry.height());
    case ui::ArrowLeft:
        return QPoint(geometry.x(), geometry.y() + geometry.height() / 2);
    }
    return {};
}

QImage picture(QWidget* window)
{
    return test_support::widgetPicture(*window);
}

// Loads a shipped theme with its text font set to another design size, written to the folder: the tooltip's text
// at the sizes other screens give it.
void loadThemeWithTextSize(QString const& theme, int size, QTemporaryDir const& folder)
{
    QFile shipped(QStringLiteral(":/themes/%1.json").arg(theme));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QJsonObject document = QJsonDocument::fromJson(shipped.readAll()).object();
    QJsonObject fonts = document.value(QStringLiteral("fonts")).toObject();
    QJsonObject text = fonts.value(QStringLiteral("text")).toObject();
    text.insert(QStringLiteral("size"), size);
    fonts.insert(QStringLiteral("text"), text);
    document.insert(QStringLiteral("fonts"), fonts);
    QString const path = folder.filePath(QStringLiteral("%1-%2.json").arg(theme).arg(size));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(document).toJson());
    file.close();
    ui::app()->themeManager()->load(path);
    ASSERT_EQ(ui::app()->themeManager()->currentTheme()->name(), theme);
}

TEST(PointingToolTip, StartsHiddenPointingDownWithNoTextAndATranslucentToolWindow)
{
    PointingToolTip tip;
    QWidget* const window = toolTipWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(tip.arrowOrientation(), ui::ArrowDown);
    EXPECT_TRUE(tip.text().isEmpty());
    EXPECT_EQ(tip.position(), QPoint(0, 0));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    Qt::WindowFlags const flags = window->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->minimumSize(), QSize(18, 18));

    tip.show();
    EXPECT_TRUE(tip.isVisible());
    tip.hide();
    EXPECT_FALSE(tip.isVisible());
}

TEST(PointingToolTip, DeletingItTakesItsWindowAlong)
{
    QPointer<QWidget> window;
    {
        PointingToolTip tip;
        window = toolTipWindow();
        ASSERT_TRUE(window);
        tip.show();
    }
    EXPECT_FALSE(window);
}

// Each orientation puts the window on the side away from its arrow, sized to the text with room for the arrow,
// and the arrow's tip on the position: worked out while hidden, and the same once shown. The window reaches at
// most the position's own pixel.
TEST(PointingToolTip, TheArrowTipTouchesThePositionOnEverySide)
{
    QString const text = QStringLiteral("Scene 2: Camera");
    QPoint const position(400, 300);
    for (ArrowOrientation orientation : {ui::ArrowUp, ui::ArrowRight, ui::ArrowDown, ui::ArrowLeft}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        PointingToolTip tip;
        tip.setArrorOrientation(orientation);
        tip.setText(text);
        tip.setPosition(position);
        QWidget* const window = toolTipWindow();
        QRect const geometry = window->geometry();
        EXPECT_EQ(geometry.size(), expectedSize(text, orientation));
        QPoint const tip_ = arrowTip(geometry, orientation);
        EXPECT_LE(std::abs(tip_.x() - position.x()), 1) << tip_.x();
        EXPECT_LE(std::abs(tip_.y() - position.y()), 1) << tip_.y();
        switch (orientation) {
        case ui::ArrowUp:
            EXPECT_GE(geometry.top(), position.y());
            break;
        case ui::ArrowRight:
            EXPECT_LE(geometry.right(), position.x());
            break;
        case ui::ArrowDown:
            EXPECT_LE(geometry.bottom(), position.y());
            break;
        case ui::ArrowLeft:
            EXPECT_GE(geometry.left(), position.x());
            break;
        }
        tip.show();
        QApplication::processEvents();
        EXPECT_EQ(window->geometry(), geometry);
        test_support::keepPicture(
            picture(window), QStringLiteral("pointing_tool_tip_orientation_%1").arg(static_cast<int>(orientation)));
    }
}

// The placement truncates toward zero with the angle made from 3.14159265 rather than the exact pi: its sine at
// "pi" is a little above zero, which takes the window one pixel left of where exact arithmetic would put it.
// Worked by hand for the 18 x 18 window of an empty text at (100, 100).
TEST(PointingToolTip, PlacementTruncatesWithTheShortenedPi)
{
    struct Case
    {
        ArrowOrientation orientation;
        QRect geometry;
    };
    Case const cases[] = {
        {ui::ArrowUp, QRect(92, 101, 18, 18)},
        {ui::ArrowRight, QRect(83, 92, 18, 18)},
        {ui::ArrowDown, QRect(91, 83, 18, 18)},
        {ui::ArrowLeft, QRect(101, 91, 18, 18)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        PointingToolTip tip;
        tip.setArrorOrientation(c.orientation);
        tip.setPosition(QPoint(100, 100));
        EXPECT_EQ(toolTipWindow()->geometry(), c.geometry);
    }
}

TEST(PointingToolTip, TheSameTextChangesNothingButACaseChangeIsANewText)
{
    PointingToolTip tip;
    tip.setPosition(QPoint(300, 200));
    tip.setText(QStringLiteral("recording"));
    QWidget* const window = toolTipWindow();
    tip.show();
    QApplication::processEvents();
    QRect const before = window->geometry();
    PaintCounter counter(window);

    tip.setText(QStringLiteral("recording"));
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), before);
    EXPECT_EQ(counter.paints, 0);

    tip.setText(QStringLiteral("RECORDING"));
    QApplication::processEvents();
    EXPECT_EQ(tip.text(), QStringLiteral("RECORDING"));
    EXPECT_EQ(window->size(), expectedSize(QStringLiteral("RECORDING"), ui::ArrowDown));
    EXPECT_NE(window->geometry(), before);
    EXPECT_GT(counter.paints, 0);
}

TEST(PointingToolTip, TurningTheArrowFromDownToRightMovesTheWindowLeftOfThePosition)
{
    PointingToolTip tip;
    tip.setText(QStringLiteral("Volume 80%"));
    tip.setPosition(QPoint(500, 400));
    QWidget* const window = toolTipWindow();
    QRect const above = window->geometry();
    ASSERT_LE(above.bottom(), 400);
    ASSERT_LT(above.left(), 500);
    ASSERT_GT(above.right(), 500);

    tip.setArrorOrientation(ui::ArrowRight);
    QRect const left = window->geometry();
    EXPECT_EQ(tip.text(), QStringLiteral("Volume 80%"));
    EXPECT_EQ(left.width(), above.width() + 3);
    EXPECT_EQ(left.height(), above.height() - 3);
    EXPECT_LE(left.right(), 500);
    EXPECT_LT(left.top(), 400);
    EXPECT_GT(left.bottom(), 400);

    // The same orientation again is no change.
    tip.setArrorOrientation(ui::ArrowRight);
    EXPECT_EQ(window->geometry(), left);
}

TEST(PointingToolTip, ANewPositionKeepsTheSizeOfTheLastText)
{
    PointingToolTip tip;
    tip.setText(QStringLiteral("A much longer line of tooltip text"));
    QWidget* const window = toolTipWindow();
    QSize const size = window->size();
    tip.setPosition(QPoint(640, 480));
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(tip.position(), QPoint(640, 480));
    QPoint const tipPoint = arrowTip(window->geometry(), ui::ArrowDown);
    EXPECT_LE(std::abs(tipPoint.x() - 640), 1);
    EXPECT_LE(std::abs(tipPoint.y() - 480), 1);
}

// An empty text keeps the smallest window, and the arrow is still drawn on its edge: the middle of the arrow's
// band is painted while the band's corners, beside the arrow, stay clear.
TEST(PointingToolTip, AnEmptyTextStillShowsTheSmallestWindowWithItsArrow)
{
    for (ArrowOrientation orientation : {ui::ArrowUp, ui::ArrowRight, ui::ArrowDown, ui::ArrowLeft}) {
        SCOPED_TRACE(static_cast<int>(orientation));
        PointingToolTip tip;
        tip.setArrorOrientation(orientation);
        tip.setText(QStringLiteral("x"));
        tip.setText(QString());
        tip.setPosition(QPoint(200, 200));
        QWidget* const window = toolTipWindow();
        EXPECT_GE(window->width(), 18);
        EXPECT_GE(window->height(), 18);
        tip.show();
        QApplication::processEvents();
        QImage const image = picture(window);
        int const w = image.width() / image.devicePixelRatio();
        int const h = image.height() / image.devicePixelRatio();
        ASSERT_EQ(QSize(w, h), window->size());
        QPoint arrow;
        QPoint beside;
        QPoint body(w / 2, h / 2);
        switch (orientation) {
        case ui::ArrowUp:
            arrow = QPoint(w / 2, 1);
            beside = QPoint(1, 1);
            break;
        case ui::ArrowRight:
            arrow = QPoint(w - 2, h / 2);
            beside = QPoint(w - 2, 1);
            break;
        case ui::ArrowDown:
            arrow = QPoint(w / 2, h - 2);
            beside = QPoint(1, h - 2);
            break;
        case ui::ArrowLeft:
            arrow = QPoint(1, h / 2);
            beside = QPoint(1, h - 2);
            break;
        }
        EXPECT_GT(qAlpha(image.pixel(arrow)), 60);
        EXPECT_EQ(qAlpha(image.pixel(beside)), 0);
        // The body: black, dense enough for its text to read over any ground.
        QRgb const fill = image.pixel(body);
        EXPECT_NEAR(qAlpha(fill), 155, 2);
        EXPECT_EQ(qRed(fill), 0);
        test_support::keepPicture(image,
                                  QStringLiteral("pointing_tool_tip_empty_%1").arg(static_cast<int>(orientation)));
    }
}

// The text is set in the theme's text face at its size for the screen, in either theme: at 96 DPI its 12 design
// points are 16 pixels, and the capitals drawn stand about three quarters of that high, where the tiny fixed font
// of before drew them 8 pixels high.
TEST(PointingToolTip, TheTextTakesTheThemesTextFontAtItsScreenSize)
{
    struct Theme
    {
        char const* path;
        char const* name;
    } const themes[] = {{":/themes/standard-night.json", "night"}, {":/themes/standard-day.json", "day"}};
    for (Theme const& theme : themes) {
        SCOPED_TRACE(theme.name);
        ui::app()->themeManager()->load(QString::fromLatin1(theme.path));
        QFont const font = themeTextFont();
        ASSERT_EQ(font.pixelSize(), 16);
        ASSERT_EQ(QFontInfo(font).family().toStdString(), "Roboto");
        PointingToolTip tip;
        tip.setText(QStringLiteral("HELLO WORLD"));
        tip.setPosition(QPoint(300, 200));
        QWidget* const window = toolTipWindow();
        EXPECT_EQ(window->size(), expectedSize(QStringLiteral("HELLO WORLD"), ui::ArrowDown));
        tip.show();
        QApplication::processEvents();
        QImage const image = picture(window);
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QRgb const pixel = image.pixel(x, y);
                if (qRed(pixel) > 160 && qAlpha(pixel) > 160) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        int const capitals = bottom - top + 1;
        EXPECT_GE(capitals, 10) << "capitals of " << capitals << " pixels";
        EXPECT_LE(capitals, 14) << "capitals of " << capitals << " pixels";
        test_support::keepPicture(image, QStringLiteral("pointing_tool_tip_font_%1").arg(QLatin1String(theme.name)));
    }
}

// The text is drawn in near-white inside the body, clear of the arrow.
TEST(PointingToolTip, TheTextIsDrawnLightOnTheDarkBody)
{
    PointingToolTip tip;
    tip.setArrorOrientation(ui::ArrowUp);
    tip.setText(QStringLiteral("MMMM"));
    tip.setPosition(QPoint(300, 100));
    tip.show();
    QApplication::processEvents();
    QWidget* const window = toolTipWindow();
    QImage const image = picture(window);
    int lightPixels = 0;
    int lightInArrowBand = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb const pixel = image.pixel(x, y);
            if (qRed(pixel) > 128 && qAlpha(pixel) > 128) {
                ++lightPixels;
                if (y < 3)
                    ++lightInArrowBand;
            }
        }
    }
    EXPECT_GT(lightPixels, 10);
    EXPECT_EQ(lightInArrowBand, 0);
    test_support::keepPicture(image, QStringLiteral("pointing_tool_tip_text"));
}

// The light text reads on the translucent body wherever the tooltip floats: over each ground of both themes, the
// day theme's white the hardest of them, where a lighter body greys out; and at 12 pixels, the text's size on a
// screen at 72 DPI, as well as at 16, since the thin strokes of a small text never take the pen's full colour.
TEST(PointingToolTip, TheTextReadsOverEveryGroundOfBothThemes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (QString const& theme : {QStringLiteral("standard-night"), QStringLiteral("standard-day")})
        for (int const size : {9, 12}) {
            loadThemeWithTextSize(theme, size, folder);
            auto const colours = ui::app()->themeManager()->currentTheme();
            struct Ground
            {
                char const* name;
                QColor colour;
            } const grounds[] = {{"dark", colours->backgroundDark()},
                                 {"middle", colours->backgroundMiddle()},
                                 {"light", colours->backgroundLight()}};
            for (QString const& text : {QStringLiteral("Pointing tooltip"), QStringLiteral("Scene 2: Camera")})
                for (Ground const& ground : grounds) {
                    SCOPED_TRACE(theme.toStdString() + " at " + std::to_string(size) + " over " + ground.name + ": " +
                                 text.toStdString());
                    PointingToolTip tip;
                    tip.setArrorOrientation(ui::ArrowUp);
                    tip.setText(text);
                    tip.setPosition(QPoint(300, 100));
                    tip.show();
                    QApplication::processEvents();
                    QImage const image = picture(toolTipWindow());
                    QImage seen(image.size(), QImage::Format_ARGB32);
                    seen.setDevicePixelRatio(image.devicePixelRatio());
                    seen.fill(ground.colour);
                    QPainter(&seen).drawImage(0, 0, image);
                    // The body below the arrow's band, inside its rounded corners.
                    test_support::TextContrast const read =
                        test_support::measureTextContrast(seen, QRect(3, 6, seen.width() - 6, seen.height() - 8));
                    EXPECT_GT(read.inkPixels, 10);
                    EXPECT_GE(read.ratio, 4.5) << read.text.name().toStdString() << " on "
                                               << read.background.name().toStdString() << " reads " << read.ratio;
                    test_support::keepPicture(seen, QStringLiteral("pointing_tool_tip_over_%1_%2_%3_%4")
                                                        .arg(theme, QString::number(size), QLatin1String(ground.name),
                                                             text.left(5).toLower()));
                }
        }
    ui::app()->themeManager()->load(QStringLiteral(":/themes/standard-night.json"));
}

// The window holds the whole ink of its text at any size of the theme's text: the first letter's bearing puts the
// ink to the right of the text's origin, and what passes the text's rectangle is cut. At 24 pixels, the size of
// the text at 200 %, a "P" stands 2 pixels right of its origin. The text's ink drawn freely on a wide picture, in
// the tooltip's pen, is the measure.
TEST(PointingToolTip, TheWindowHoldsTheWholeTextAtEverySizeOfTheThemesText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int const size : {9, 12, 18}) {
        SCOPED_TRACE(size);
        loadThemeWithTextSize(QStringLiteral("standard-day"), size, folder);
        QFont const font = themeTextFont();
        for (QString const& text :
             {QStringLiteral("Pointing tooltip"), QStringLiteral("jump"), QStringLiteral("1080p")}) {
            SCOPED_TRACE(text.toStdString());
            QImage free(600, 80, QImage::Format_ARGB32);
            free.fill(Qt::black);
            {
                QPainter painter(&free);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                painter.setFont(font);
                painter.setPen(QColor(255, 255, 255, 230));
                painter.drawText(QPointF(100, 50), text);
            }
            // The text's last column of ink, counted from where its text starts.
            auto inkEnd = [](QImage const& image, int origin) {
                QImage seen(image.size(), QImage::Format_ARGB32);
                seen.fill(Qt::black);
                QPainter(&seen).drawImage(0, 0, image);
                int end = -1;
                for (int x = 0; x < seen.width(); ++x)
                    for (int y = 0; y < seen.height(); ++y)
                        if (qRed(seen.pixel(x, y)) > 60)
                            end = x;
                return end - origin;
            };
            for (ArrowOrientation orientation : {ui::ArrowUp, ui::ArrowRight, ui::ArrowDown, ui::ArrowLeft}) {
                SCOPED_TRACE(static_cast<int>(orientation));
                PointingToolTip tip;
                tip.setArrorOrientation(orientation);
                tip.setText(text);
                tip.setPosition(QPoint(300, 200));
                tip.show();
                QApplication::processEvents();
                int const origin = orientation == ui::ArrowLeft ? 8 : 5;
                EXPECT_EQ(inkEnd(picture(toolTipWindow()), origin), inkEnd(free, 100));
            }
        }
    }
    ui::app()->themeManager()->load(QStringLiteral(":/themes/standard-night.json"));
}

} // namespace
