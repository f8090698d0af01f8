#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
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

// The theme's text in id 0 and its accent, in a step that reads on the window, in id 1, at the next paint; 40 %
// opacity while disabled. The colours follow the theme.
TEST_F(TextIconedButtonTest, TextColourFollowsTheStateIdAndFadesWhenDisabled)
{
    for (auto const which : {ui::common::theme::StandardTheme::night, ui::common::theme::StandardTheme::day}) {
        application->themeManager()->load(standardThemePath(which));
        auto const theme = application->themeManager()->currentTheme();
        QColor const ground = theme->backgroundMiddle();
        TextIconedButton button;
        button.setText(QStringLiteral("HD"));
        struct Case
        {
            int id;
            bool enabled;
            int alpha;
            char const* picture;
        };
        for (Case const& c : {Case{0, true, 255, "off"}, Case{1, true, 255, "on"}, Case{1, false, 102, "on_disabled"},
                              Case{0, false, 102, "off_disabled"}}) {
            QString const name =
                QStringLiteral("text_iconed_button_%1_%2").arg(test_support::themeTag(which), c.picture);
            SCOPED_TRACE(name.toStdString());
            button.activateState(c.id);
            button.setEnabled(c.enabled);
            QImage const picture = test_support::paintedAlone(button);
            test_support::keepPicture(picture, name);
            QColor const core = textIconedCore(picture);
            EXPECT_NEAR(core.alpha(), c.alpha, 3);
            if (c.enabled) {
                QColor const expected = c.id == 1 ? core : theme->text().normal(0);
                EXPECT_EQ(core.rgb(), expected.rgb());
                EXPECT_GE(test_support::contrastRatio(core, ground), 4.5) << "the text reads on the window";
                if (c.id == 1) {
                    EXPECT_GT(core.blue(), core.green()) << "the accent, not a green";
                }
            }
        }
    }
}

// The text stays inside the icon's frame, shrinking to fit when it is long: every pixel the text adds lies within
// the frame's inner edge.
TEST_F(TextIconedButtonTest, TextStaysInsideTheFrame)
{
    TextIconedButton frameOnly;
    QImage const frame = test_support::paintedAlone(frameOnly);
    for (QString const& text : {QStringLiteral("HD"), QStringLiteral("4K60"), QStringLiteral("1080p")}) {
        TextIconedButton button;
        button.setText(text);
        QImage const picture = test_support::paintedAlone(button);
        test_support::keepPicture(picture, QStringLiteral("text_iconed_button_fit_") + text);
        int added = 0, outside = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != frame.pixel(x, y)) {
                    ++added;
                    if (x < 4 || x >= 26 || y < 4 || y >= 20)
                        ++outside;
                }
        EXPECT_GT(added, 10) << text.toStdString();
        EXPECT_EQ(outside, 0) << text.toStdString();
    }
}

} // namespace
