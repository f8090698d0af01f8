// The text panel's edits in the frames the engine composes: the words typed in the panel in the text's colour over
// its background at the opacity typed, and a ticker switched on in the panel moving them left to right.
#include "libcore/media/image_sample.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/eventually.h"
#include "tests/ui/tools/draw/text_widget_fixture.h"
#include "ui/controls/check_box.h"

#include <QImage>

#include <cstdlib>

namespace text_frames_test {

// The mean colour of a square patch: the empty scene's ground is grainy, a lone pixel is not its colour.
inline QColor meanOf(QImage const& image, QPoint const& topLeft, int side = 12)
{
    long red = 0, green = 0, blue = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            QColor const c = image.pixelColor(topLeft + QPoint(x, y));
            red += c.red();
            green += c.green();
            blue += c.blue();
        }
    long const n = long(side) * side;
    return QColor(int(red / n), int(green / n), int(blue / n));
}

using text_widget_fixture::TextWidgetTest;

class TextFrames : public TextWidgetTest
{
protected:
    Rendering rendering() const override { return Rendering::AsWhileShown; }

    void SetUp() override
    {
        TextWidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(video()->setResolutionType(core::video::resolution::Type::P720));
        // A scene without layers: only the text draws over its ground.
        for (auto const& layer : box->layers())
            box->removeLayer(layer);
        text->setRect(QRectF(0.1, 0.3, 0.8, 0.4));
        text->setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
        text->setTextColor(QColor(255, 0, 0));
        text->setBackgroundColor(QColor(0, 0, 255));
        text->setVisible(true);
        settle();
    }

    // A frame composed after what was done so far: the next frames until two in a row match, or, for a moving
    // text, the next fresh one.
    QImage frame(bool still = true)
    {
        settle();
        auto last = video()->currentLiveFrame();
        QImage previous;
        QImage taken;
        int fresh = 0;
        test_support::eventuallyRunningEvents(
            [&] {
                auto const current = video()->currentLiveFrame();
                if (!current || current == last)
                    return false;
                last = current;
                QImage const image = current->image().convertToFormat(QImage::Format_ARGB32);
                if (++fresh < 3)
                    return false;
                if (!still || (!previous.isNull() && previous == image)) {
                    taken = image;
                    return true;
                }
                previous = image;
                return false;
            },
            10000);
        return taken;
    }

    // The box of the pixels near the colour.
    static QRect boundsOf(QImage const& image, QColor const& colour, int tolerance = 40)
    {
        QRect found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor const c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) <= tolerance &&
                    std::abs(c.green() - colour.green()) <= tolerance &&
                    std::abs(c.blue() - colour.blue()) <= tolerance)
                    found |= QRect(x, y, 1, 1);
            }
        return found;
    }
};

TEST_F(TextFrames, TypedWordsShowInTheirColourOverTheBackgroundAtItsOpacity)
{
    open();
    QImage const before = frame();
    ASSERT_FALSE(before.isNull()) << "the engine composes no frame";
    EXPECT_TRUE(boundsOf(before, QColor(255, 0, 0)).isEmpty());

    auto* const box = part<ui::controls::TextEdit>("textText");
    ASSERT_TRUE(clickOn(box));
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("WWW")}));
    typeInto(part<ui::controls::NumberEdit>("textBackgroundOpacity"), QStringLiteral("50"));
    ASSERT_EQ(text->text(), QStringLiteral("WWW"));
    ASSERT_NEAR(text->backgroundColor().alphaF(), 0.5, 1.0 / 255);

    QImage const after = frame();
    ASSERT_FALSE(after.isNull());
    QRect const words = boundsOf(after, QColor(255, 0, 0));
    EXPECT_FALSE(words.isEmpty()) << "no red words in the frame";
    // Half of the blue over the scene, inside the text's rectangle and clear of the words; fully blue before.
    QRect const area(int(0.1 * after.width()), int(0.3 * after.height()), int(0.8 * after.width()),
                     int(0.4 * after.height()));
    EXPECT_TRUE(area.contains(words)) << "the words lie in the text's rectangle";
    QPoint const corner = area.topLeft() + QPoint(4, 4);
    QColor const scene = meanOf(after, QPoint(4, 4));
    QColor const ground = meanOf(after, corner);
    EXPECT_NEAR(ground.red(), scene.red() / 2, 8);
    EXPECT_NEAR(ground.green(), scene.green() / 2, 8);
    // The scene is not quite even under the text: a margin well short of 0 % or 100 %.
    EXPECT_NEAR(ground.blue(), (scene.blue() + 255) / 2, 8) << "the background at 50 %";
    EXPECT_EQ(before.pixelColor(corner), QColor(0, 0, 255)) << "opaque before";
}

TEST_F(TextFrames, TheTickerSwitchedOnInThePanelMovesTheWordsLeftToRight)
{
    text->setText(QStringLiteral("WW"));
    settle();
    open();
    auto* const onOff = scrolling()->findChild<ui::controls::CheckBox*>();
    ASSERT_NE(onOff, nullptr);
    ASSERT_TRUE(clickOn(onOff));
    settle(100);
    ASSERT_EQ(text->scrollingType(), core::video::text::ScrollingType::HorizontalLeftToRight);

    // Three frames a little apart: the words go right each time, or come round again from the left once.
    int rightward = 0;
    int previous = -1;
    for (int i = 0; i < 4; ++i) {
        QImage const image = frame(false);
        ASSERT_FALSE(image.isNull());
        QRect const words = boundsOf(image, QColor(255, 0, 0));
        if (!words.isEmpty()) {
            if (previous >= 0 && words.left() > previous)
                ++rightward;
            previous = words.left();
        }
        QTest::qWait(150);
    }
    EXPECT_GE(rightward, 2) << "the words did not move right";
}

} // namespace text_frames_test
