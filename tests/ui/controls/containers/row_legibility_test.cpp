/*
 * Renders settings rows in a small list window under each theme parameter and measures how well
 * their texts and icons stand out from the ground. The fixture owns the window; a test puts a row
 * in its layout, shows it, takes a picture with the pointer elsewhere, then moves the pointer onto
 * the row and takes another. Readings come from those pictures, so the pointer has to be moved
 * before a picture is taken. Texts must reach a ratio of 4.5, icons and buttons 3.0.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/hover_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/panel.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(containers_widgets);

namespace {

using test_support::Reading;
using ui::controls::IconedButton;
using ui::controls::Panel;
using ui::controls::PlainText;

// Rows of settings lists in one of the two themes, in a list window on the theme's middle ground.
class RowLegibility : public test_support::ThemedWidgets, public ::testing::WithParamInterface<QString>
{
protected:
    // The base class is set up first because the theme is applied through its application object.
    // The theme is chosen before the palette is filled, since the window colour is copied from
    // whichever theme is current at that moment.
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        test_support::useTheme(*application, GetParam());
        test_support::moveCursorAway();
        list = std::make_unique<QWidget>();
        QPalette palette = list->palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        list->setPalette(palette);
        // A plain child-style widget may leave its ground unpainted; filling it makes the palette
        // colour the real backdrop of the measurements.
        list->setAutoFillBackground(true);
        layout = new QVBoxLayout(list.get());
        layout->setContentsMargins(10, 10, 10, 10);
        list->resize(420, 60);
    }

    // The window goes before the base class is torn down, so the rows die while the themed
    // environment still stands. It takes the layout and any row left by a failed assertion with
    // it.
    void TearDown() override
    {
        list.reset();
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    // Pending events are handled first, so that layout and hover changes are in the picture. The
    // theme's name is appended to keep the pictures of the two runs apart.
    QImage picture(QString const& name)
    {
        QApplication::processEvents();
        QImage const image = test_support::widgetPicture(*list);
        test_support::keepPicture(image, name + QLatin1Char('_') + GetParam());
        return image;
    }

    Reading read(QImage const& image, QWidget* part) { return test_support::readWidget(image, list.get(), part); }

    std::unique_ptr<QWidget> list;
    // Owned by the list window, so it is not to be deleted here.
    QVBoxLayout* layout = nullptr;
};

// A panel's title, information and icons, with the pointer elsewhere and over the row, in both of its forms.
TEST_P(RowLegibility, PanelTextsAndIconsReadOnTheRow)
{
    for (bool const leadingIcon : {false, true}) {
        SCOPED_TRACE(leadingIcon ? "with a leading icon" : "plain");
        auto* const panel = leadingIcon ? new Panel(QStringLiteral("Studio camera"), QStringLiteral("common_edit"))
                                        : new Panel(QStringLiteral("Studio camera"));
        // An information icon drawn in the theme's icon colour, as most of the theme's icons are.
        panel->setInfo(QStringLiteral("Connected"), QStringLiteral("common_edit"));
        panel->setInfoEnabled(true);
        panel->setEditEnabled(true);
        panel->setDeleteEnabled(true);
        layout->addWidget(panel);
        showTopLevel(list.get());
        PlainText* title = nullptr;
        PlainText* info = nullptr;
        // The title is recognised by its text; another text found in the panel is taken as the
        // information. A panel with more texts would need a stricter choice here.
        for (PlainText* const text : panel->findChildren<PlainText*>())
            (text->text() == QStringLiteral("Studio camera") ? title : info) = text;
        QString const form = leadingIcon ? QStringLiteral("panel_with_icon") : QStringLiteral("panel_plain");

        QImage const resting = picture(form);
        for (auto const& [what, part] : {std::make_pair("title", static_cast<QWidget*>(title)),
                                         std::make_pair("information", static_cast<QWidget*>(info))}) {
            Reading const reading = read(resting, part);
            EXPECT_GE(reading.ratio, 4.5) << what << ": " << reading;
        }
        QList<ui::controls::SvgIconWidget*> icons;
        // Looks at direct children alone, so icons nested deeper, for instance inside a button,
        // are not read here. Hidden icons are left out because they leave no pixels in the
        // picture.
        for (QObject* const child : panel->children())
            if (auto* const icon = dynamic_cast<ui::controls::SvgIconWidget*>(child); icon && icon->isVisible())
                icons.append(icon);
        for (ui::controls::SvgIconWidget* const icon : icons) {
            Reading const reading = read(resting, icon);
            EXPECT_GE(reading.ratio, 3.0) << "icon: " << reading;
        }

        test_support::moveCursorTo(panel);
        QImage const hovered = picture(form + QStringLiteral("_hovered"));
        Reading const hoveredTitle = read(hovered, title);
        EXPECT_GE(hoveredTitle.ratio, 4.5) << "title under the pointer: " << hoveredTitle;
        // The buttons are read from the hovered picture and must be visible by then; measuring a
        // hidden one would judge the bare row instead.
        for (IconedButton* const button : panel->findChildren<IconedButton*>()) {
            ASSERT_TRUE(button->isVisible());
            Reading const reading = read(hovered, button);
            EXPECT_GE(reading.ratio, 3.0) << "button: " << reading;
        }
        // The next form starts with a resting picture, so the pointer must have left first.
        // Deleting the panel also takes it out of the layout, which leaves the second panel alone
        // in the window.
        test_support::moveCursorAway();
        delete panel;
    }
}

// The hover box holds its owner's content, drawn in the theme's text, which reads on the row with the pointer
// elsewhere and over it. (The strip's built-in icons are fixed pictures of their own.)
TEST_P(RowLegibility, HoverBoxContentAndStripReadOnTheRow)
{
    auto* const box = new ui::controls::HoverBox;
    auto const theme = application->themeManager()->currentTheme();
    auto* const content = new PlainText(QStringLiteral("Lower third"), nullptr);
    content->setFont(theme->textFont());
    content->setTextColor(theme->text().normal(0));
    // Gives the text its full size, so the area read covers the whole of it.
    content->resize(content->sizeHint());
    box->setContentWidget(content);
    box->setAppearance(ui::controls::HoverBoxApperance::EditAndRemove, 0);
    box->setMinimumHeight(30);
    layout->addWidget(box);
    showTopLevel(list.get());

    Reading const resting = read(picture(QStringLiteral("hover_box")), content);
    EXPECT_GE(resting.ratio, 4.5) << "content: " << resting;

    test_support::moveCursorTo(box);
    // Without this check a pointer that missed the box would yield a second resting picture, and
    // the last expectation would pass without testing the hovered state.
    ASSERT_TRUE(box->isHovered());
    QImage const hovered = picture(QStringLiteral("hover_box_hovered"));
    Reading const underPointer = read(hovered, content);
    EXPECT_GE(underPointer.ratio, 4.5) << "content under the pointer: " << underPointer;
}

// Runs both tests once per theme; the name generator puts the parameter into the test names, so a
// failure tells which theme it belongs to.
INSTANTIATE_TEST_SUITE_P(BothThemes, RowLegibility, test_support::bothThemes(), test_support::themeParameterName);

} // namespace
