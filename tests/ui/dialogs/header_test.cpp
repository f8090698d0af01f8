/*
 * Checks the dialog header through its public calls and the child widgets they create, hide or
 * remove. Two tests count children by type with findChildren() and click them while a signal spy
 * listens; the other two load each standard theme in turn and read pixels from a picture of the
 * header. Each test builds its own header, and within a test the steps build on one another, so
 * their order matters.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/contrast.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/dialogs/header.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace header_test {

using namespace dialog_kit;
using ui::dialogs::Header;

class DialogHeader : public DialogKitTest
{
};

TEST_F(DialogHeader, ANewHeaderShowsItsPlaceholderTitleAndOnlyTheCloseButton)
{
    Header header;
    header.resize(400, 46);
    // A child of a hidden parent reports isVisible() as false, so the header has to be shown
    // before the visibility checks.
    header.show();
    EXPECT_EQ(header.text(), QStringLiteral("Header"));
    EXPECT_EQ(header.height(), 46);
    EXPECT_TRUE(header.findChildren<ui::controls::IconedButton*>().isEmpty()) << "no back button";
    auto const buttons = header.findChildren<ui::controls::FlatButton*>();
    ASSERT_EQ(buttons.size(), 1) << "the close button alone";
    EXPECT_TRUE(buttons[0]->isVisible());
    EXPECT_EQ(buttons[0]->size(), QSize(30, 30));

    // The spy must exist before the click, as it records only what is emitted after it connects.
    QSignalSpy closes(&header, &Header::closeClicked);
    click(buttons[0]);
    EXPECT_EQ(closes.count(), 1);
    // The button is hidden and not deleted: the pointer found earlier is used again on the next
    // line.
    header.setVisibleCloseButton(false);
    EXPECT_FALSE(buttons[0]->isVisible());
}

TEST_F(DialogHeader, OptionalPiecesComeAndGoAsAsked)
{
    Header header;
    header.show();

    // The header may already hold icon widgets of its own, so the new one is found by comparing
    // pointers with this earlier list, and later counts are relative to it.
    auto const before = header.findChildren<ui::controls::SvgIconWidget*>();
    header.addIcon(QStringLiteral("dialogs/warning"));
    QList<ui::controls::SvgIconWidget*> added;
    for (auto* const icon : header.findChildren<ui::controls::SvgIconWidget*>())
        if (!before.contains(icon))
            added.append(icon);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0]->parentWidget(), &header) << "the icon became the header's child";
    header.addIcon(QStringLiteral("dialogs/delete"));
    EXPECT_EQ(header.findChildren<ui::controls::SvgIconWidget*>().size(), before.size() + 1)
        << "a second addIcon keeps the first icon";
    EXPECT_TRUE(header.findChildren<ui::controls::SvgIconWidget*>().contains(added[0]));
    header.removeIcon();
    // No events run between the two lines, so the icon has to leave the child list within
    // removeIcon() itself; a bare deleteLater() would still leave it counted.
    EXPECT_EQ(header.findChildren<ui::controls::SvgIconWidget*>().size(), before.size());
    header.removeIcon(); // nothing left to remove

    header.addHelpButton(QString());
    auto const withHelp = header.findChildren<ui::controls::FlatButton*>();
    ASSERT_EQ(withHelp.size(), 2) << "the help button exists";
    // Whichever button textlessButton() does not return is taken as the help button, so the order
    // of findChildren() does not matter. The "How to" check below confirms the pick.
    ui::controls::FlatButton* const help = withHelp[0] == textlessButton(header) ? withHelp[1] : withHelp[0];
    EXPECT_FALSE(help->isVisible()) << "an empty text leaves it hidden";
    header.addHelpButton(QStringLiteral("How to"));
    EXPECT_EQ(header.findChildren<ui::controls::FlatButton*>().size(), 2) << "made once";
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->text(), QStringLiteral("How to"));
    QSignalSpy helps(&header, &Header::helpButtonClicked);
    click(help);
    EXPECT_EQ(helps.count(), 1);
    header.removeHelpButton();
    EXPECT_EQ(header.findChildren<ui::controls::FlatButton*>().size(), 1);

    // Asking for the back button before addBackButton() creates nothing. The two adds that follow
    // must still give a single button.
    header.showBackButton(true);
    EXPECT_TRUE(header.findChildren<ui::controls::IconedButton*>().isEmpty()) << "nothing to show yet";
    header.addBackButton();
    header.addBackButton();
    QApplication::processEvents(); // a child added to a shown widget shows from the event loop
    auto const backs = header.findChildren<ui::controls::IconedButton*>();
    ASSERT_EQ(backs.size(), 1);
    EXPECT_TRUE(backs[0]->isVisible());
    // Hiding keeps the widget, so the same pointer serves for showing it again and for the click.
    header.showBackButton(false);
    EXPECT_FALSE(backs[0]->isVisible());
    header.showBackButton(true);
    EXPECT_TRUE(backs[0]->isVisible());
    QSignalSpy backClicks(&header, &Header::backClicked);
    click(backs[0]);
    EXPECT_EQ(backClicks.count(), 1);

    header.setText(QStringLiteral("Export"));
    EXPECT_EQ(header.text(), QStringLiteral("Export"));
    header.setTextVisible(false);
    EXPECT_FALSE(header.findChild<ui::controls::PlainText*>()->isVisible());
}

// The background and the title follow a switch of the theme at once.
TEST_F(DialogHeader, AThemeSwitchRecoloursTheBackgroundAndTheTitle)
{
    Header header;
    header.setText(QStringLiteral("Export"));
    header.resize(300, 46);
    auto* const title = header.findChild<ui::controls::PlainText*>();
    ASSERT_NE(title, nullptr);
    // The header is made once, before the loop, so each pass tests the recolouring of an existing
    // widget and not the colours picked at construction.
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        loadTheme(theme);
        auto const current = application->themeManager()->currentTheme();
        QImage const shot = picture(header);
        // The point (2, 2) lies by the top left corner, where plain background is expected. name()
        // gives #rrggbb, so alpha plays no part in the comparison.
        EXPECT_EQ(shot.pixelColor(2, 2).name(), current->backgroundLight().name());
        EXPECT_EQ(title->textColor().name(), current->text().pressed(0).name());
        EXPECT_EQ(title->font().pixelSize(), 12);
    }
}

// The help link's question mark must read on the header in either theme, also after a switch of the theme while
// the header is open; the glyph drawn in the colour of icons on the accent is white, and vanished on the day header.
TEST_F(DialogHeader, TheHelpLinkShowsItsIconInBothThemes)
{
    Header header;
    header.resize(360, 46);
    header.addHelpButton(QStringLiteral("Help"));
    header.show();
    ui::controls::FlatButton* help = nullptr;
    // The button is picked by its text, since the close button is a FlatButton too.
    for (auto* const button : header.findChildren<ui::controls::FlatButton*>())
        if (button->text() == QStringLiteral("Help"))
            help = button;
    ASSERT_NE(help, nullptr);
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        loadTheme(theme);
        advance(1000);
        ui::controls::SvgIconWidget* const icon = ownIcon(*help);
        ASSERT_NE(icon, nullptr);
        ASSERT_TRUE(icon->isVisible());
        QColor const ground = application->themeManager()->currentTheme()->backgroundLight();
        // The icon's geometry is relative to the help button, so the button's position is added to
        // reach header coordinates: an icon at (4, 7) in a button at (100, 8) is cut out at (104,
        // 15).
        QImage const shot = picture(header).copy(icon->geometry().translated(help->pos()));
        // Counts the pixels that differ enough from the header's background; each true comparison
        // adds 1. The glyph's own colour is not fixed, so a theme may change it as long as it
        // stays readable.
        int legible = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                legible += ui::common::contrastRatio(shot.pixelColor(x, y), ground) >= ui::common::iconContrast;
        // A tenth of the area is enough, as a thin glyph leaves most of its box empty. For a 16 by
        // 16 icon 256 / 10 is 25 in whole numbers, so at least 26 pixels must stand out.
        EXPECT_GT(legible, shot.width() * shot.height() / 10) << "the question mark stands out from the header";
    }
}

} // namespace header_test
