/*
 * Checks a settings row: its look, which of its parts show with the pointer on or off it, and the
 * signals its buttons send. Each test hands a new row to show(), directly or through makeRow(),
 * which places it in a window, moves the pointer away and looks up the row's child widgets. The
 * tests then move the pointer or change flags, and several compare the visible parts through
 * shown(). The looked-up pointers belong to the latest row, so show() has to run before anything
 * reads them.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/panel.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(containers_widgets);

namespace {

using ui::controls::IconedButton;
using ui::controls::Panel;
using ui::controls::PlainText;

// The row's own icons, in the order it made them. The icon widget declares no meta-object of its own, so
// findChildren() would take any widget for one.
QList<ui::controls::SvgIconWidget*> panelIcons(Panel* panel)
{
    QList<ui::controls::SvgIconWidget*> icons;
    // children() lists direct children only, so an icon nested inside one of the buttons is not
    // counted.
    for (QObject* const child : panel->children())
        if (auto* const icon = dynamic_cast<ui::controls::SvgIconWidget*>(child))
            icons.append(icon);
    return icons;
}

// A settings list of one row, shown, and the row's parts found by what they show.
class PanelTest : public test_support::ThemedWidgets
{
protected:
    // The row's own colours are those of the day theme, whose icons read on them; the night theme's are looked at
    // with the row's legibility.
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        application->themeManager()->load(QStringLiteral(":/themes/standard-day.json"));
        // A theme change reaches widgets through queued events; running them here keeps a late
        // recolouring out of the test.
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // Deleting the window deletes the row and its parts too, so it goes before the base class
        // takes down what the widgets run on.
        list.reset();
        ThemedWidgets::TearDown();
    }

    // Takes ownership of the row through the layout. A second call destroys the previous window
    // with its row; the new row has no parent yet at that moment and survives.
    void show(Panel* row)
    {
        panel = row;
        list = std::make_unique<QWidget>();
        auto* const layout = new QVBoxLayout(list.get());
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(panel);
        // A height of 60 less margins of 10 above and below leaves 40, the row's fixed height.
        list->resize(420, 60);
        showTopLevel(list.get());
        test_support::moveCursorAway();
        auto const buttons = panel->findChildren<IconedButton*>();
        // A wrong count fails the test but does not stop it here: value() gives null for a missing
        // button, where at() would assert.
        EXPECT_EQ(buttons.size(), 2);
        edit = buttons.value(0);
        remove = buttons.value(1);
        // The title is recognised by this exact text and any other label counts as the info text,
        // so every row passed in must be titled "Studio camera".
        for (PlainText* text : panel->findChildren<PlainText*>())
            (text->text() == QStringLiteral("Studio camera") ? title : info) = text;
        // The info icon comes last, at index 0 in a plain row and at index 1 behind a leading
        // icon. With no icons, value(-1) yields null.
        infoIcon = panelIcons(panel).value(panelIcons(panel).size() - 1);
    }

    void makeRow(bool infoOn, bool editOn, bool deleteOn)
    {
        auto* const row = new Panel(QStringLiteral("Studio camera"));
        row->setInfo(QStringLiteral("Connected"), QStringLiteral("common_edit_hover"));
        row->setInfoEnabled(infoOn);
        row->setEditEnabled(editOn);
        row->setDeleteEnabled(deleteOn);
        show(row);
    }

    // Visibility in the order information, edit, delete: {false, true, true} means both buttons
    // without the information.
    struct Shown
    {
        bool info;
        bool edit;
        bool remove;
        bool operator==(Shown const& other) const
        {
            return info == other.info && edit == other.edit && remove == other.remove;
        }
    };

    // isVisible() is true only when the ancestors are shown as well, so this is meaningful only
    // after show().
    Shown shown() const
    {
        EXPECT_EQ(info->isVisible(), infoIcon->isVisible()) << "the info text and its icon go together";
        return Shown{info->isVisible(), edit->isVisible(), remove->isVisible()};
    }

    std::unique_ptr<QWidget> list;
    // Borrowed pointers from here on: list owns the widgets through Qt's parent chain.
    Panel* panel = nullptr;
    IconedButton* edit = nullptr;
    IconedButton* remove = nullptr;
    PlainText* title = nullptr;
    PlainText* info = nullptr;
    ui::controls::SvgIconWidget* infoIcon = nullptr;
};

TEST_F(PanelTest, IsAWhiteRoundedRowWithItsTitle)
{
    makeRow(false, false, false);
    EXPECT_EQ(panel->height(), 40);
    EXPECT_EQ(panel->minimumHeight(), 40);
    EXPECT_EQ(panel->maximumHeight(), 40);
    EXPECT_DOUBLE_EQ(panel->borderRadius(), 6.0);
    for (auto visual : {ui::common::VisualState::normal, ui::common::VisualState::hover,
                        ui::common::VisualState::pressed, ui::common::VisualState::disabled})
        EXPECT_EQ(panel->backgroundColors().color(ui::common::State(0, visual)), QColor(Qt::white));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(title->textColor(), QColor(0x3E, 0x48, 0x4D));
    EXPECT_EQ(title->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(title->font().pixelSize(), ui::fonts::regularPx(12).pixelSize());
    EXPECT_EQ(info->textColor(), QColor(0x3E, 0x48, 0x4D));
    EXPECT_EQ(info->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(info->font().pixelSize(), ui::fonts::regularPx(11).pixelSize());
    EXPECT_EQ(title->geometry().left(), 16) << "16 points in from the left";
    test_support::keepWidgetPicture(*list, QStringLiteral("panel_plain"));

    // The label found earlier is read again, so setText() has to update it in place.
    panel->setText(QStringLiteral("Desk camera"));
    EXPECT_EQ(title->text(), QStringLiteral("Desk camera"));
}

// The form with a leading icon keeps the frame's own corners and colours.
TEST_F(PanelTest, WithALeadingIconKeepsTheFramesLook)
{
    auto* const row = new Panel(QStringLiteral("Studio camera"), QStringLiteral("common_delete_hover"));
    // Never shown; it supplies the expected values, so the test follows the frame's defaults
    // instead of repeating them.
    ui::controls::Frame plainFrame;
    show(row);
    auto const icons = panelIcons(panel);
    ASSERT_EQ(icons.size(), 2) << "the leading icon and the info icon";
    ui::controls::SvgIconWidget* const leading = icons.front();
    EXPECT_TRUE(leading->isVisible());
    EXPECT_EQ(leading->geometry().left(), 16);
    // QRect::right() is the last column inside, hence the + 1: an icon 20 wide at 16 ends at 35,
    // and the title may start at 44.
    EXPECT_GE(title->geometry().left(), leading->geometry().right() + 1 + 8) << "8 points after the icon";
    EXPECT_DOUBLE_EQ(panel->borderRadius(), plainFrame.borderRadius());
    EXPECT_EQ(panel->backgroundColors().hover(0), plainFrame.backgroundColors().hover(0));
    // Without this difference, the comparison above could not tell this form from the white one.
    EXPECT_NE(panel->backgroundColors().hover(0), QColor(Qt::white));
    test_support::keepWidgetPicture(*list, QStringLiteral("panel_with_icon"));
}

// The information while the pointer is elsewhere, the enabled buttons while it is over the row; a part not enabled
// never shows.
TEST_F(PanelTest, SwapsTheInformationForTheButtonsUnderThePointer)
{
    struct Case
    {
        bool info, edit, remove;
        Shown away, over;
    };
    // The third case shows that the information leaves under the pointer even when no button takes
    // its place.
    Case const cases[] = {
        {true, true, true, {true, false, false}, {false, true, true}},
        {false, false, false, {false, false, false}, {false, false, false}},
        {true, false, false, {true, false, false}, {false, false, false}},
        {false, true, false, {false, false, false}, {false, true, false}},
        {false, false, true, {false, false, false}, {false, false, true}},
    };
    for (Case const& c : cases) {
        makeRow(c.info, c.edit, c.remove);
        // The flags as digits, so a failure marked 010 is the row with only the edit button
        // enabled.
        std::string const name = std::to_string(c.info) + std::to_string(c.edit) + std::to_string(c.remove);
        EXPECT_TRUE(shown() == c.away) << name;
        if (c.info && c.edit && c.remove)
            test_support::keepWidgetPicture(*list, QStringLiteral("panel_information"));
        test_support::moveCursorTo(panel, QPoint(100, 20));
        EXPECT_TRUE(shown() == c.over) << name;
        if (c.info && c.edit && c.remove)
            test_support::keepWidgetPicture(*list, QStringLiteral("panel_buttons"));
        test_support::moveCursorAway();
        EXPECT_TRUE(shown() == c.away) << name << " after the pointer left";
    }
}

// A flag changed while the pointer rests on the row shows or hides its part at once.
TEST_F(PanelTest, FlagsChangedUnderThePointerApplyAtOnce)
{
    makeRow(true, false, false);
    test_support::moveCursorTo(panel, QPoint(100, 20));
    EXPECT_TRUE(shown() == (Shown{false, false, false}));
    panel->setEditEnabled(true);
    EXPECT_TRUE(shown() == (Shown{false, true, false}));
    panel->setDeleteEnabled(true);
    panel->setEditEnabled(false);
    EXPECT_TRUE(shown() == (Shown{false, false, true}));
    test_support::moveCursorAway();
    panel->setInfoEnabled(false);
    // Delete is still enabled here; it is hidden because the pointer is away, and the information
    // because its flag is off.
    EXPECT_TRUE(shown() == (Shown{false, false, false}));
}

TEST_F(PanelTest, ButtonsEmitThePanelsSignalsOnce)
{
    makeRow(true, true, true);
    QSignalSpy edits(panel, &Panel::editClicked);
    QSignalSpy deletes(panel, &Panel::deleteClicked);
    test_support::moveCursorTo(panel, QPoint(100, 20));
    // The buttons stay hidden until the pointer is over the row, so the clicks below depend on
    // this.
    ASSERT_TRUE(edit->isVisible());

    test_support::pointerClick(edit);
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(deletes.count(), 0);
    EXPECT_TRUE(edit->isVisible()) << "the panel itself does nothing else";
    EXPECT_TRUE(remove->isVisible());

    test_support::pointerClick(remove);
    // The spies keep counting across both clicks: edits staying at 1 shows that the delete button
    // did not send the other signal.
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(deletes.count(), 1);
    // The delete click only reports; the row is still in its window.
    EXPECT_EQ(panel->parentWidget(), list.get());
}

} // namespace
