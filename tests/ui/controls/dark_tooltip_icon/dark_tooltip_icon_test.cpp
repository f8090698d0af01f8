/*
 * Exercises a help icon in an exposed window and checks when its popup appears, which paragraphs
 * it holds, how they are laid out and how well they read in both themes. The base fixture finds
 * the popup among the icon's descendants and drives it with synthetic enter and leave events.
 * Tests set the items, hover, and only then read the popup's content, which is null before the
 * first hover. A derived, parameterised fixture switches the theme after the icon exists and takes
 * contrast readings from rendered pictures.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/dark_tooltip_icon.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"
#include "ui/controls/svg_icon_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_TEST_MAIN(widgets_application)
{
    // Qt needs the application object before any widget is made, and it must outlive the tests, so
    // it stays on the stack until RUN_ALL_TESTS returns.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::DarkTooltipIcon;
using ui::controls::DarkTooltipItem;
using ui::controls::PlainText;
using ui::controls::Popup;

class DarkTooltipIconTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        auto* const layout = new QHBoxLayout(&window);
        // Created without a parent; addWidget then makes the window its parent, because the layout
        // is already installed on that window.
        icon = new DarkTooltipIcon(Qt::BottomEdge);
        layout->addWidget(icon);
        window.setGeometry(200, 150, 60, 40);
        window.show();
        // A failed assertion here ends SetUp, and gtest then skips the test body but still runs
        // TearDown, which copes with a null popup.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        popup = icon->findChild<Popup*>();
        ASSERT_NE(popup, nullptr);
    }

    void TearDown() override
    {
        // The popup was found in the icon's object tree and dies with it, so the borrowed pointer
        // is cleared first.
        popup = nullptr;
        window.hide();
        // Deleting the icon takes it out of the window's children, so the window's destructor does
        // not delete it again. It has to go before the base fixture is torn down.
        delete icon;
        ThemedWidgets::TearDown();
    }

    // Delivers the event straight to the icon, so the result does not depend on where the real
    // cursor is. sendEvent returns after the handler has run; processEvents then lets queued work
    // such as showing and layout happen before the caller checks anything.
    void hover(bool enter)
    {
        QEvent event(enter ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(icon, &event);
        QApplication::processEvents();
    }

    // Gives an empty list when there is no content. findChildren follows child order, so two items
    // read as title, description, title, description.
    QStringList shownTexts() const
    {
        QStringList texts;
        if (QWidget* const content = popup->content())
            for (PlainText* text : content->findChildren<PlainText*>())
                texts << text->text();
        return texts;
    }

    QWidget window;
    DarkTooltipIcon* icon = nullptr;
    Popup* popup = nullptr;
};

// The glyph is the accent help icon; the popup is a dark, rounded tool-tip window with an arrow.
TEST_F(DarkTooltipIconTest, HelpGlyphAndPopupSetUp)
{
    auto* const glyph = icon->findChild<ui::controls::SvgIconWidget*>();
    ASSERT_NE(glyph, nullptr);
    EXPECT_GT(glyph->availableStateCount(), 0) << "the help glyph loads";
    EXPECT_TRUE(popup->isArrowEnabled());
    EXPECT_EQ(popup->cornerRadius(), QSize(4, 4));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->content(), nullptr);
}

// Without paragraphs a hover shows an empty dark popup 190 points wide and as tall as its margins.
TEST_F(DarkTooltipIconTest, NoItemsShowAnEmptyPopup)
{
    hover(true);
    EXPECT_TRUE(popup->isVisible());
    ASSERT_NE(popup->content(), nullptr);
    EXPECT_EQ(popup->content()->sizeHint(), QSize(190, 28));
    EXPECT_EQ(popup->content()->size(), QSize(190, 28));
    hover(false);
    EXPECT_FALSE(popup->isVisible());
}

// Each paragraph is a white title over a light grey description; leaving hides the popup, and setItems while it
// is shown hides it too and has the next hover show the new paragraphs.
TEST_F(DarkTooltipIconTest, SetItemsWhileShownHidesAndTheNextHoverShowsTheNewItems)
{
    icon->setItems({DarkTooltipItem{QStringLiteral("Public"), QStringLiteral("Anyone can watch.")},
                    DarkTooltipItem{QStringLiteral("Private"), QStringLiteral("Only you.")}});
    hover(true);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("Public"), QStringLiteral("Anyone can watch."),
                                         QStringLiteral("Private"), QStringLiteral("Only you.")}));
    QList<PlainText*> const texts = popup->content()->findChildren<PlainText*>();
    EXPECT_EQ(texts[0]->textColor(), QColor(Qt::white));
    EXPECT_EQ(texts[1]->textColor(), QColor("#D9D9D9"));
    EXPECT_TRUE(texts[1]->wordWrap());
    EXPECT_EQ(texts[1]->font().pixelSize(), 12);
    EXPECT_EQ(texts[0]->font().pixelSize(), 12);
    test_support::keepWidgetPicture(*popup->popupWidget(), QStringLiteral("dark_tooltip_two_items"));

    // QPointer turns null when its widget is destroyed, so the old content can be tested later
    // without touching a dangling pointer.
    QPointer<QWidget> const oldContent = popup->content();
    icon->setItems({DarkTooltipItem{QStringLiteral("Unlisted"), QStringLiteral("Those with the link.")}});
    // Checked before events are processed: hiding must happen within setItems itself, while the
    // old content is given one event pass to disappear.
    EXPECT_FALSE(popup->isVisible());
    QApplication::processEvents();
    EXPECT_TRUE(oldContent.isNull()) << "the old paragraphs are dropped";

    hover(true);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("Unlisted"), QStringLiteral("Those with the link.")}));
}

// A long description wraps inside the fixed width, and the popup grows in height instead.
TEST_F(DarkTooltipIconTest, LongDescriptionWrapsAndTheHeightGrows)
{
    icon->setItems({DarkTooltipItem{QStringLiteral("Public"), QStringLiteral("Anyone.")}});
    hover(true);
    // Baseline for a one-line description, read while the popup is up because the next setItems
    // replaces this content.
    int const shortHeight = popup->content()->height();
    hover(false);

    icon->setItems({DarkTooltipItem{
        QStringLiteral("Public"),
        QStringLiteral("Anyone who finds the stream can watch it, and it may be listed on your channel page and in "
                       "search results.")}});
    hover(true);
    QWidget* const content = popup->content();
    EXPECT_EQ(content->width(), 190);
    // With a 12 pixel font, two extra lines take at least 24 pixels: from a short height of 60,
    // the new one must exceed 84.
    EXPECT_GT(content->height(), shortHeight + 2 * 12) << "at least two more lines";
    QList<PlainText*> const texts = content->findChildren<PlainText*>();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_GE(texts[1]->height(), texts[1]->heightForWidth(texts[1]->width())) << "the whole text shows";
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A title at top 10
    // with height 15 has bottom 24, so the description starts at 29 and rows 25 to 28 stay free.
    EXPECT_EQ(texts[1]->geometry().top(), texts[0]->geometry().bottom() + 1 + 4) << "4 points below the title";
    EXPECT_LE(texts[1]->geometry().right(), 190 - 16) << "inside the right margin";
    EXPECT_GE(popup->popupWidget()->height(), content->height());
    test_support::keepWidgetPicture(*popup->popupWidget(), QStringLiteral("dark_tooltip_wrapped"));
}

// The glyph on a window of the theme's own ground, and the dark popup's paragraphs, read in both themes. The icon
// is made in the theme the program started with and follows the switch.
class DarkTooltipIconLegibility : public DarkTooltipIconTest, public ::testing::WithParamInterface<QString>
{
protected:
    void SetUp() override
    {
        // The base set-up comes first so that the icon already exists when the theme changes. The
        // ground colour is read after the switch, otherwise it would belong to the previous theme.
        DarkTooltipIconTest::SetUp();
        test_support::useTheme(*application, GetParam());
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        window.setPalette(palette);
        window.setAutoFillBackground(true);
    }
};

TEST_P(DarkTooltipIconLegibility, GlyphAndParagraphsReadOnTheirGrounds)
{
    QImage const resting = test_support::widgetPicture(window);
    // The theme parameter in the picture's name keeps the two runs from sharing one name.
    test_support::keepPicture(resting, QStringLiteral("dark_tooltip_icon_%1").arg(GetParam()));
    auto* const glyph = icon->findChild<ui::controls::SvgIconWidget*>();
    test_support::Reading const glyphReading = test_support::readWidget(resting, &window, glyph);
    EXPECT_GE(glyphReading.ratio, 3.0) << "help glyph: " << glyphReading;

    icon->setItems({{QStringLiteral("Public"), QStringLiteral("Anyone can find and watch the stream.")},
                    {QStringLiteral("Unlisted"), QStringLiteral("Only people with the link can watch.")}});
    hover(true);
    ASSERT_TRUE(popup->isVisible());
    QWidget* const shown = popup->popupWidget();
    // The popup is a separate window, so its picture does not include the icon's window; the
    // theme's ground colour is supplied to go behind it.
    QImage const picture = test_support::overGround(test_support::widgetPicture(*shown),
                                                    application->themeManager()->currentTheme()->backgroundMiddle());
    test_support::keepPicture(picture, QStringLiteral("dark_tooltip_popup_%1").arg(GetParam()));
    for (PlainText* const text : popup->content()->findChildren<PlainText*>()) {
        test_support::Reading const reading = test_support::readWidget(picture, shown, text);
        // Text is held to 4.5, stricter than the 3.0 asked of the glyph, and titles and
        // descriptions are both checked.
        EXPECT_GE(reading.ratio, 4.5) << text->text().toStdString() << ": " << reading;
    }
    hover(false);
}

// Runs the TEST_P case once per theme; the TEST_F cases belong to the base fixture and are not
// repeated.
INSTANTIATE_TEST_SUITE_P(BothThemes, DarkTooltipIconLegibility, test_support::bothThemes(),
                         test_support::themeParameterName);

} // namespace
