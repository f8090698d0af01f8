#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/hover_box.h"
#include "ui/controls/iconed_button.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// The hover box is a widget: it needs the widget application.
VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using test_support::Reading;
using ui::controls::HoverBox;
using ui::controls::HoverBoxApperance;
using ui::controls::IconedButton;

// The hover box's strip draws built-in icons, whose colours are fixed in their files rather than taken from the
// theme: they have to read on the rows of both themes, in each of the button's looks.
class StripIconLegibility : public test_support::InEachTheme
{
protected:
    void SetUp() override
    {
        InEachTheme::SetUp();
        box = std::make_unique<HoverBox>();
        box->resize(240, 40);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    }

    void TearDown() override
    {
        box.reset();
        test_support::moveCursorAway();
        InEachTheme::TearDown();
    }

    // Builds the strip and puts the pointer on the box, away from the strip, so that the strip shows at rest.
    std::vector<IconedButton*> showStrip(HoverBoxApperance kind)
    {
        box->setAppearance(kind);
        test_support::moveCursorTo(box.get(), QPoint(20, 20));
        std::vector<IconedButton*> buttons;
        for (IconedButton* const button : box->findChildren<IconedButton*>()) {
            // The looks are read once they have settled; the glide between them is not what is measured.
            button->disableAnimation();
            buttons.push_back(button);
        }
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return buttons;
    }

    void setGround(QColor const& colour)
    {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, colour);
        box->setPalette(palette);
    }

    // The button's look in a picture of the box, kept for a person to look at when it is named.
    Reading read(IconedButton* button, QString const& name = QString())
    {
        QImage const picture = test_support::widgetPicture(*box);
        if (!name.isEmpty())
            test_support::keepPicture(picture, QStringLiteral("strip_%1_%2").arg(name, GetParam()));
        return test_support::readWidget(picture, box.get(), button);
    }

    std::unique_ptr<HoverBox> box;
};

struct Looks
{
    Reading normal;
    Reading hover;
    Reading pressed;
    Reading disabled;
};

TEST_P(StripIconLegibility, EveryButtonReadsOnEveryRowInEachLook)
{
    struct Strip
    {
        HoverBoxApperance kind;
        bool favourite;
        char const* name;
    };
    QColor const own = box->palette().color(QPalette::Window);
    for (Strip const& strip : {Strip{HoverBoxApperance::FavoriteAndRemove, false, "favourite"},
                               Strip{HoverBoxApperance::FavoriteAndRemove, true, "favoured"},
                               Strip{HoverBoxApperance::EditAndRemove, false, "edit"}}) {
        std::vector<IconedButton*> const buttons = showStrip(strip.kind);
        ASSERT_EQ(buttons.size(), 2u);
        box->setFavorite(strip.favourite);
        // The box's own ground first, then the theme's grounds of the lists and panels it is laid over.
        std::shared_ptr<ui::common::theme::Theme> const theme = application->themeManager()->currentTheme();
        for (QColor const& ground : {own, theme->backgroundDark(), theme->backgroundMiddle(), theme->backgroundLight(),
                                     theme->controls().normal(0)}) {
            setGround(ground);
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                IconedButton* const button = buttons[i];
                SCOPED_TRACE(
                    QStringLiteral("%1 button %2 on %3").arg(strip.name).arg(i).arg(ground.name()).toStdString());
                // Pictures of the looks on the box's own ground, one per strip and button.
                QString const name = ground == own ? QStringLiteral("%1_%2_").arg(strip.name).arg(i) : QString();
                auto const picture = [&name](char const* look) { return name.isEmpty() ? name : name + look; };
                Looks looks;
                looks.normal = read(button, picture("normal"));
                test_support::moveCursorTo(button);
                looks.hover = read(button, picture("hover"));
                QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
                looks.pressed = read(button, picture("pressed"));
                // Let go beside the button, which leaves the favourite flag and the strip as they are.
                test_support::moveCursorTo(box.get(), QPoint(20, 20));
                QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-100, -100));
                button->setEnabled(false);
                looks.disabled = read(button, picture("disabled"));
                button->setEnabled(true);

                for (Reading const& look : {looks.normal, looks.hover, looks.pressed, looks.disabled})
                    EXPECT_EQ(look.ground, ground) << "the button lies on the row: " << look;
                EXPECT_GE(looks.normal.ratio, 3.0) << "at rest: " << looks.normal;
                EXPECT_GE(looks.hover.ratio, 3.0) << "under the pointer: " << looks.hover;
                EXPECT_GE(looks.pressed.ratio, 3.0) << "pressed: " << looks.pressed;
                EXPECT_NE(looks.hover.ink, looks.normal.ink) << "the pointer shows";
                EXPECT_NE(looks.pressed.ink, looks.normal.ink) << "the press shows";
                EXPECT_LT(looks.disabled.ratio, looks.normal.ratio) << "disabled is dimmer: " << looks.disabled;
                EXPECT_GE(looks.disabled.ratio, 1.3) << "yet still there: " << looks.disabled;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothThemes, StripIconLegibility, test_support::bothThemes(), test_support::themeParameterName);

} // namespace
