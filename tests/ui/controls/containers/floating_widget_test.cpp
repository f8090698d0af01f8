#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/theme_variant.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/floating_widget.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QJsonObject>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(containers_widgets);

namespace {

using ui::controls::FloatingWidget;

QString const floatingDayTheme = QStringLiteral(":/themes/standard-day.json");
QString const floatingNightTheme = QStringLiteral(":/themes/standard-night.json");

// Content of a fixed size in one colour.
class FloatingSwatch : public QWidget
{
public:
    FloatingSwatch(QColor colour, QSize size) : m_colour(colour) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// A change of size travels up the layouts one posted event per level: from the content's to the window's.
void settleFloatingLayouts()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void flushFloatingDeletes()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A mouse event as the window system delivers it to the widget under the pointer, with its own global position
// (a window that moves between two events would otherwise map the same local point elsewhere).
void sendFloatingMouse(QWidget* widget, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
                       Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class FloatingWidgetTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        window.reset();
        flushFloatingDeletes();
        ThemedWidgets::TearDown();
    }

    QWidget* frame() const { return window->layout()->itemAt(0)->widget(); }

    std::unique_ptr<FloatingWidget> window;
};

// At 72 DPI: a blur of 3 points spreads half its window round the panel; the shadow's offset of 2 points down
// moves two pixels of margin from above the panel to below it.
TEST_F(FloatingWidgetTest, IsAFramelessToolWindowWithAShadowMarginLargerBelow)
{
    window = std::make_unique<FloatingWidget>(nullptr, nullptr, true);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window->isRounded());

    int const reach = ui::helpers::gauss_window_width(3) / 2;
    ASSERT_GT(reach, 2);
    EXPECT_EQ(window->contentPaddings(), QMargins(reach, reach - 2, reach, reach + 2));
    EXPECT_EQ(window->layout()->contentsMargins(), window->contentPaddings());

    window->setContent(new FloatingSwatch(Qt::darkCyan, QSize(120, 60)));
    showTopLevel(window.get());
    EXPECT_EQ(window->size(), QSize(120 + 2 * reach, 60 + 2 * reach));
    EXPECT_EQ(frame()->geometry(), QRect(reach, reach - 2, 120, 60));
    EXPECT_EQ(window->content()->geometry(), QRect(0, 0, 120, 60));

    // The shadow shows under the panel, and more of it below than above.
    QImage const picture = test_support::widgetPicture(*window);
    test_support::keepPicture(picture, QStringLiteral("floating_widget_rounded"));
    int const middle = picture.width() / 2;
    EXPECT_GT(picture.pixelColor(middle, picture.height() - reach).alpha(), 0);
    EXPECT_GT(picture.pixelColor(middle, picture.height() - reach).alpha(), picture.pixelColor(middle, 1).alpha());
    EXPECT_EQ(picture.pixelColor(middle, picture.height() - reach).rgb() & 0xFFFFFF, 0u) << "a black shadow";
}

// A rounded window's border leaves the panel's corner out; a square one strokes it like the rest of the edge.
TEST_F(FloatingWidgetTest, BorderIsRoundedOnlyForARoundedWindow)
{
    for (bool const rounded : {false, true}) {
        FloatingWidget floating(nullptr, nullptr, rounded);
        floating.setContent(new FloatingSwatch(Qt::white, QSize(80, 40)));
        showTopLevel(&floating);
        QImage const picture = test_support::widgetPicture(floating);
        QRect const panel = floating.layout()->itemAt(0)->widget()->geometry();
        // One pixel in from the corner: outside a rounding of 8 points, inside a square outline.
        QColor const nearCorner = picture.pixelColor(panel.topLeft() + QPoint(1, 1));
        QColor const edge = picture.pixelColor(panel.center().x(), panel.top());
        if (rounded) {
            EXPECT_LT(nearCorner.alpha(), 255);
        } else {
            EXPECT_EQ(nearCorner, QColor(Qt::white));
            test_support::keepPicture(picture, QStringLiteral("floating_widget_square"));
        }
        // The stroke: the theme's window outline at 30 % over the content.
        EXPECT_NE(edge, QColor(Qt::white)) << rounded;
        EXPECT_EQ(picture.pixelColor(panel.center()), QColor(Qt::white)) << rounded;
    }
}

TEST_F(FloatingWidgetTest, ContentIsShownReplacedReleasedAndCleared)
{
    window = std::make_unique<FloatingWidget>(nullptr, nullptr, false);
    EXPECT_EQ(window->releaseContent(), nullptr) << "nothing to give back";
    EXPECT_EQ(window->content(), nullptr);

    QPointer<QWidget> const first = new FloatingSwatch(Qt::red, QSize(50, 50));
    window->setContent(first);
    showTopLevel(window.get());
    EXPECT_TRUE(first->isVisible());
    window->setContent(first);
    flushFloatingDeletes();
    EXPECT_FALSE(first.isNull()) << "the content shown again is kept";

    QPointer<QWidget> const second = new FloatingSwatch(Qt::green, QSize(70, 30));
    window->setContent(second);
    EXPECT_FALSE(first.isNull()) << "deleted later, not at once";
    EXPECT_FALSE(first->isVisible());
    flushFloatingDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window->content(), second);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(window->isAncestorOf(second));

    std::unique_ptr<QWidget> released(window->releaseContent());
    EXPECT_EQ(released.get(), second.data());
    EXPECT_EQ(released->parent(), nullptr);
    EXPECT_TRUE(released->isHidden());
    EXPECT_EQ(window->content(), nullptr);
    flushFloatingDeletes();
    EXPECT_FALSE(second.isNull()) << "released content is the caller's";

    QPointer<QWidget> const third = new QWidget;
    window->setContent(third);
    window->clear();
    EXPECT_EQ(window->content(), nullptr);
    flushFloatingDeletes();
    EXPECT_TRUE(third.isNull());

    window->setContent(nullptr);
    EXPECT_EQ(window->content(), nullptr);
}

// The window keeps to the smallest size its content allows, when the content shrinks as when it grows.
TEST_F(FloatingWidgetTest, FollowsTheContentsSize)
{
    window = std::make_unique<FloatingWidget>(nullptr, nullptr, false);
    auto* const content = new FloatingSwatch(Qt::blue, QSize(100, 50));
    window->setContent(content);
    showTopLevel(window.get());
    QSignalSpy resizes(window.get(), &FloatingWidget::resized);
    QMargins const paddings = window->contentPaddings();
    QSize const around(paddings.left() + paddings.right(), paddings.top() + paddings.bottom());
    EXPECT_EQ(window->size(), QSize(100, 50) + around);

    content->setFixedSize(60, 30);
    settleFloatingLayouts();
    EXPECT_EQ(window->size(), QSize(60, 30) + around);
    content->setFixedSize(140, 90);
    settleFloatingLayouts();
    EXPECT_EQ(window->size(), QSize(140, 90) + around);
    EXPECT_EQ(resizes.count(), 2);
}

TEST_F(FloatingWidgetTest, LeftDragMovesTheWindowOtherButtonsDoNot)
{
    window = std::make_unique<FloatingWidget>(nullptr, nullptr, true);
    window->setContent(new FloatingSwatch(Qt::gray, QSize(100, 60)));
    window->move(200, 150);
    showTopLevel(window.get());
    QWidget* const panel = frame();
    QPoint const start = window->pos();
    QPoint const local(10, 10);
    QPoint const global = panel->mapToGlobal(local);

    sendFloatingMouse(panel, QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton);
    sendFloatingMouse(panel, QEvent::MouseMove, local, global + QPoint(30, 30), Qt::NoButton, Qt::RightButton);
    sendFloatingMouse(panel, QEvent::MouseButtonRelease, local, global + QPoint(30, 30), Qt::RightButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), start) << "only the left button drags";

    sendFloatingMouse(panel, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
    sendFloatingMouse(panel, QEvent::MouseMove, local, global + QPoint(25, -10), Qt::NoButton, Qt::LeftButton);
    sendFloatingMouse(panel, QEvent::MouseMove, local, global + QPoint(40, 5), Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), start + QPoint(40, 5));

    sendFloatingMouse(panel, QEvent::MouseButtonRelease, local, global + QPoint(40, 5), Qt::LeftButton, Qt::NoButton);
    sendFloatingMouse(panel, QEvent::MouseMove, local, global + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), start + QPoint(40, 5)) << "the release ends the drag";
}

// The panel and its outline take the new theme's colours once the event loop has run.
TEST_F(FloatingWidgetTest, PanelAndBorderFollowTheTheme)
{
    ui::common::theme::ThemeManager* const themes = application->themeManager();
    themes->load(floatingDayTheme);
    window = std::make_unique<FloatingWidget>(nullptr, nullptr, false);
    window->setContent(new QWidget);
    window->content()->setFixedSize(80, 40);
    showTopLevel(window.get());
    auto panelColours = [this] {
        QImage const picture = test_support::widgetPicture(*window);
        QRect const panel = frame()->geometry();
        return std::pair{picture.pixelColor(panel.center()), picture.pixelColor(panel.center().x(), panel.top())};
    };
    QColor const dayLight = themes->currentTheme()->backgroundLight();
    EXPECT_EQ(panelColours().first, dayLight);

    themes->load(floatingNightTheme);
    QColor const nightLight = themes->currentTheme()->backgroundLight();
    ASSERT_NE(dayLight, nightLight);
    EXPECT_EQ(panelColours().first, dayLight) << "the change is queued";
    QApplication::processEvents();
    auto const [nightPanel, nightEdge] = panelColours();
    EXPECT_EQ(nightPanel, nightLight);
    EXPECT_NE(nightEdge, nightLight) << "the outline shows on the panel's edge";
    test_support::keepWidgetPicture(*window, QStringLiteral("floating_widget_night"));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The night theme with a red window outline, so that a change of the border alone shows.
    themes->load(test_support::writeThemeVariant(
        folder, floatingNightTheme, QStringLiteral("test-red-stroke"),
        [](QJsonObject& colors) { colors.insert(QStringLiteral("window-stroke"), QStringLiteral("#FF0000")); }));
    QApplication::processEvents();
    auto const [redPanel, redEdge] = panelColours();
    EXPECT_EQ(redPanel, nightLight);
    // Red at 30 % over the panel.
    EXPECT_GT(redEdge.red(), nightEdge.red() + 30);
    EXPECT_LT(redEdge.green(), nightEdge.green());
}

TEST_F(FloatingWidgetTest, ReportsHidingAndResizing)
{
    window = std::make_unique<FloatingWidget>(nullptr, nullptr, false);
    QSignalSpy hidden(window.get(), &FloatingWidget::hidden);
    QSignalSpy resized(window.get(), &FloatingWidget::resized);
    window->resize(150, 90);
    showTopLevel(window.get());
    EXPECT_GE(resized.count(), 1);
    int const before = resized.count();
    window->resize(160, 100);
    EXPECT_EQ(resized.count(), before + 1);
    EXPECT_EQ(hidden.count(), 0);
    window->hide();
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_FALSE(window->isVisible()) << "reported after the window was hidden";
}

// The user comes back to the application through a floating window: its main window comes up with it, also out of
// the minimised state. While the application has an active window, the floating window's changes raise nothing.
TEST_F(FloatingWidgetTest, ActivationFromTheBackgroundBringsTheMainWindowUp)
{
    auto const host = ui::main::MainWindow::createDialogHost();
    ASSERT_EQ(ui::main::mainWindow(), host.get());
    QWidget& mainWindow = *host->windowWidget();
    window = std::make_unique<FloatingWidget>(host.get(), nullptr, false);
    showTopLevel(window.get());

    QApplication::setActiveWindow(window.get());
    EXPECT_FALSE(mainWindow.isVisible());
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(mainWindow.isVisible()) << "going to the background raises nothing";

    mainWindow.setWindowState(Qt::WindowMinimized);
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(mainWindow.windowState().testFlag(Qt::WindowMinimized));
}

} // namespace
