// The counter label: its size from the text and its margins, the text centred in whatever size it is given, and a
// repaint when a new text keeps the size.

#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/fonts.h"
#include "ui/video/layer_controls/label.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

class LabelTest : public test_support::ThemedWidgets
{
};

struct SizeCase
{
    char const* name;
    char const* text;
};

class LabelSize : public LabelTest, public ::testing::WithParamInterface<SizeCase>
{
};

// At 72 DPI a point is a pixel: 8 left and right, 5 above and below the bold 12-pixel text.
TEST_P(LabelSize, IsTheTextsWithItsMargins)
{
    ui::video::Label label;
    label.setText(QString::fromLatin1(GetParam().text));
    QFontMetrics const metrics(ui::fonts::boldPx(12));
    QSize const expected(metrics.horizontalAdvance(QString::fromLatin1(GetParam().text)) + 16, metrics.height() + 10);
    EXPECT_EQ(label.sizeHint(), expected);
    EXPECT_EQ(label.minimumSizeHint(), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, LabelSize,
                         ::testing::Values(SizeCase{"Empty", ""}, SizeCase{"OneOfTwelve", "1/12"},
                                           SizeCase{"Long", "1024/1024"}),
                         [](auto const& info) { return std::string(info.param.name); });

// The white text lies centred in the whole label, also in a label taller and wider than its text asks; an empty
// label paints its dark ground only.
TEST_F(LabelTest, CentresItsTextAndPaintsItsGround)
{
    ui::video::Label label;
    label.setText(QStringLiteral("7/9"));
    label.resize(label.sizeHint() + QSize(40, 20));
    QImage const picture = test_support::paintedAlone(label);
    QRect white;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) > 200)
                white |= QRect(x, y, 1, 1);
    ASSERT_FALSE(white.isNull());
    EXPECT_NEAR(white.center().x(), picture.width() / 2, 2);
    EXPECT_NEAR(white.center().y(), picture.height() / 2, 3);
    QRgb const ground = picture.pixel(4, picture.height() / 2);
    EXPECT_EQ(qAlpha(ground), 229);

    label.setText(QString());
    QImage const empty = test_support::paintedAlone(label);
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_LT(qRed(empty.pixel(x, y)), 100) << "no text at " << x << "," << y;
}

// A new text of the same width keeps the label's size and still repaints it; the same text does not.
TEST_F(LabelTest, RepaintsANewTextOfTheSameSize)
{
    ui::video::Label label;
    label.setText(QStringLiteral("1/12"));
    label.resize(label.sizeHint());
    showTopLevel(&label);
    test_support::PaintCounter counter(&label);
    label.setText(QStringLiteral("1/12"));
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    label.setText(QStringLiteral("2/12"));
    QApplication::processEvents();
    EXPECT_EQ(label.size(), label.sizeHint()) << "the same size";
    EXPECT_GE(counter.paints, 1);
}

} // namespace
