#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/text_iconed_button.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::TextIconedButton;

using TextIconedButtonTest = test_support::ThemedWidgets;

// The most opaque pixel in the middle of the button, away from the icon's outline: the core of the text.
QColor textIconedCore(QImage const& image)
{
    QColor best(0, 0, 0, 0);
    for (int y = 7; y < 17; ++y)
        for (int x = 7; x < 23; ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    return best;
}

TEST_F(TextIconedButtonTest, HasItsIconAndFixedSize)
{
    TextIconedButton button;
    EXPECT_TRUE(button.hasIcon());
    EXPECT_EQ(button.size(), QSize(30, 24));
    EXPECT_EQ(button.minimumSize(), button.maximumSize());
    QImage const empty = test_support::paintedAlone(button);
    EXPECT_EQ(textIconedCore(empty).alpha(), 0) << "no text, nothing in the middle";
}

// Grey text in id 0, green in id 1 at the next paint, and 40 % opacity while disabled.
TEST_F(TextIconedButtonTest, TextColourFollowsTheStateIdAndFadesWhenDisabled)
{
    TextIconedButton button;
    button.setText(QStringLiteral("HD"));
    struct Case
    {
        int id;
        bool enabled;
        QColor colour;
        int alpha;
        char const* picture;
    };
    for (Case const& c : {Case{0, true, QColor("#404040"), 255, "text_iconed_button_off"},
                         Case{1, true, QColor("#58DA00"), 255, "text_iconed_button_on"},
                         Case{1, false, QColor("#58DA00"), 102, "text_iconed_button_on_disabled"},
                         Case{0, false, QColor("#404040"), 102, "text_iconed_button_off_disabled"}}) {
        SCOPED_TRACE(testing::Message() << c.picture);
        button.activateState(c.id);
        button.setEnabled(c.enabled);
        QImage const picture = test_support::paintedAlone(button);
        test_support::keepPicture(picture, QString::fromLatin1(c.picture));
        QColor const core = textIconedCore(picture);
        EXPECT_NEAR(core.alpha(), c.alpha, 3);
        for (auto channel : {&QColor::red, &QColor::green, &QColor::blue})
            EXPECT_NEAR((core.*channel)(), (c.colour.*channel)(), 2) << "premultiplied at low opacity";
    }
}

} // namespace
