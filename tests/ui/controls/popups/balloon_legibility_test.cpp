#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/popups/anchored_popup_test.h"
#include "tests/ui/legibility.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/balloon.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"
#include "ui/controls/tooltip/message_widget.h"
#include "ui/controls/tooltip/tooltip.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using test_support::Reading;
using ui::controls::PlainText;

// Tool-tip balloons over a window on the theme's own ground, in one of the two themes.
class BalloonLegibility : public test_support::AnchoredPopupTest<::testing::TestWithParam<QString>>
{
protected:
    void SetUp() override
    {
        AnchoredPopupTest::SetUp();
        if (HasFatalFailure())
            return;
        test_support::useTheme(*application, GetParam());
        ground = application->themeManager()->currentTheme()->backgroundMiddle();
    }

    // The text as it shows in its balloon's window, laid over the ground.
    Reading readShown(PlainText* label, QString const& name) const
    {
        QWidget* const window = label->window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        QImage const seen = test_support::overGround(test_support::widgetPicture(*window), ground);
        test_support::keepPicture(seen, name + QLatin1Char('_') + GetParam());
        // Inside the label's margins: the rounded corners of a body that is the label alone show the ground.
        return test_support::readArea(seen, label->contentsRect().translated(label->mapTo(window, QPoint(0, 0))));
    }

    QColor ground;
};

// The controls' themed tool tip, and a balloon of its own colours showing the tool-tip message widget as the window
// header's tool tips do.
TEST_P(BalloonLegibility, ToolTipTextsReadOnTheirBalloons)
{
    auto* const tooltip = new ui::controls::Tooltip(Qt::BottomEdge, widget.get());
    tooltip->setTooltip(QStringLiteral("Start streaming"));
    tooltip->setVisible(true);
    PlainText* themed = nullptr;
    for (QWidget* const window : QApplication::topLevelWidgets())
        for (PlainText* const label : window->findChildren<PlainText*>())
            if (label->text() == QStringLiteral("Start streaming") && window->isVisible())
                themed = label;
    ASSERT_NE(themed, nullptr);
    Reading const themedReading = readShown(themed, QStringLiteral("tooltip"));
    EXPECT_GE(themedReading.ratio, 4.5) << "themed tool tip: " << themedReading;
    tooltip->setVisible(false);

    ui::controls::Balloon balloon(true);
    std::unique_ptr<PlainText> const message(ui::controls::tooltip::createMessageWidget());
    message->setText(QStringLiteral("Minimise to the tray"));
    balloon.setContentWidget(message.get());
    balloon.setShadowEnabled(true);
    balloon.show(widget.get(), Qt::TopEdge, QRect(), false);
    ASSERT_TRUE(balloon.isVisible());
    Reading const messageReading = readShown(message.get(), QStringLiteral("balloon_message"));
    EXPECT_GE(messageReading.ratio, 4.5) << "balloon message: " << messageReading;
    balloon.setContentWidget(nullptr);
}

// A popup whose owner chose no colour carries content drawn in the theme's text; a colour an owner chose stays
// through theme switches.
TEST_P(BalloonLegibility, ADefaultPopupCarriesTheThemesTextAndAChosenColourStays)
{
    auto const theme = application->themeManager()->currentTheme();
    ui::controls::Popup popup(false, nullptr);
    auto* const label = new PlainText(QStringLiteral("Clock style"), nullptr);
    label->setFont(theme->titleFont());
    label->setTextColor(theme->text().hover(0));
    label->setContentsMargins(12, 8, 12, 8);
    popup.setContent(label);
    popup.setCornerRadius(4, 4);
    popup.showUnderWidget(widget.get());
    Reading const reading = readShown(label, QStringLiteral("popup_default"));
    EXPECT_GE(reading.ratio, 4.5) << "popup content: " << reading;
    popup.hide();

    popup.setBackgroundColor(QColor(QStringLiteral("#262626")));
    for (QString const& other : {test_support::dayTheme(), test_support::nightTheme()})
        test_support::useTheme(*application, other);
    popup.showUnderWidget(widget.get());
    QWidget* const window = popup.popupWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QImage const picture = test_support::widgetPicture(*window);
    EXPECT_EQ(picture.pixelColor(label->geometry().topLeft() + QPoint(2, 2)), QColor(QStringLiteral("#262626")));
    popup.hide();
}

INSTANTIATE_TEST_SUITE_P(BothThemes, BalloonLegibility, test_support::bothThemes(), test_support::themeParameterName);

} // namespace
