#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/color/mouse.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/balloon.h"
#include "ui/controls/color/color_channel.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_item.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/color/color_store.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/controls/tooltip/tooltip.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(color_widgets);

namespace {

using ui::common::VisualState;
using ui::controls::ColorComboBox;

// Moves the real pointer and waits until the window system's enter or leave has arrived.
bool pointTo(QWidget* widget, QPoint local, bool expectInside)
{
    QCursor::setPos(widget->mapToGlobal(local));
    return QTest::qWaitFor([&] { return widget->underMouse() == expectInside; }, 2000);
}

class ColorComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        // Away from where the window comes, so that a test starts without hover.
        QCursor::setPos(1200, 1000);
        QApplication::processEvents();
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        combo = new ColorComboBox(window.get());
        combo->setGeometry(20, 20, 192, 30);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        label = combo->findChild<ui::controls::PlainText*>();
        arrow = combo->findChild<ui::controls::tabs::ContextButton*>();
    }

    QImage painted() { return test_support::widgetPicture(*combo); }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<QWidget> window;
    ColorComboBox* combo = nullptr;
    ui::controls::PlainText* label = nullptr;
    ui::controls::tabs::ContextButton* arrow = nullptr;
};

TEST_F(ColorComboBoxTest, ShowsTheColourNameWithoutAlpha)
{
    ASSERT_TRUE(label);
    ASSERT_TRUE(arrow);
    EXPECT_FALSE(combo->color().isValid());
    EXPECT_EQ(arrow->size(), QSize(16, 16));
    combo->setColor(QColor(0xAB, 0x12, 0xEF, 0x40));
    EXPECT_EQ(combo->color(), QColor(0xAB, 0x12, 0xEF, 0x40));
    EXPECT_EQ(label->text(), QStringLiteral("#ab12ef"));
    EXPECT_EQ(label->textColor(), application->themeManager()->currentTheme()->text().hover(0));
    EXPECT_GE(label->geometry().left(), 31) << "room for the preview square";
    EXPECT_EQ(arrow->geometry().right(), combo->width() - 1 - 6);
}

TEST_F(ColorComboBoxTest, TheSameColourAgainNeitherRepaintsNorRelabels)
{
    combo->setColor(QColor(Qt::red));
    QApplication::processEvents();
    test_support::PaintCounter counter(combo);
    label->setText(QStringLiteral("marker"));
    QApplication::processEvents();
    counter.paints = 0;
    combo->setColor(QColor(Qt::red));
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(label->text(), QStringLiteral("marker"));

    combo->setColor(QColor(Qt::blue));
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(label->text(), QStringLiteral("#0000ff"));
}

// The preview square is 16 points, as far from the left as from the top: (height - 16) / 2, rounded down.
TEST_F(ColorComboBoxTest, PlacesThePreviewSquareByTheHeight)
{
    combo->setColor(QColor(0, 255, 0));
    for (int height : {30, 31, 40}) {
        combo->resize(192, height);
        QApplication::processEvents();
        int const offset = (height - 16) / 2;
        QImage const image = painted();
        test_support::keepPicture(image, QStringLiteral("color_combo_box_%1").arg(height));
        EXPECT_EQ(image.pixelColor(offset + 8, offset + 8), QColor(0, 255, 0)) << height;
        EXPECT_NE(image.pixelColor(offset - 3, offset + 8), QColor(0, 255, 0)) << height;
        EXPECT_NE(image.pixelColor(offset + 19, offset + 8), QColor(0, 255, 0)) << height;
    }
    EXPECT_EQ((30 - 16) / 2, 7);
}

TEST_F(ColorComboBoxTest, TranslucentColourShowsTheCheckerboardInThePreview)
{
    combo->setColor(QColor(0, 0, 255, 0));
    QImage const image = painted();
    test_support::keepPicture(image, QStringLiteral("color_combo_box_clear"));
    // Cells are 6 pixels from the square's corner at (7, 7): grey at (9, 9), white at (15, 9).
    EXPECT_EQ(image.pixelColor(9, 9), QColor(QStringLiteral("#EDEDED")));
    EXPECT_EQ(image.pixelColor(15, 9), QColor(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(label->text(), QStringLiteral("#0000ff"));
}

// A click asks the owner for the chooser; the open look (state id 1, accent frame, pressed arrow) stays until the
// owner reports the chooser closed.
TEST_F(ColorComboBoxTest, ClickOpensTheChooserUntilTheOwnerReportsItClosed)
{
    combo->setColor(QColor(255, 128, 0, 200));
    QApplication::processEvents();
    QSignalSpy asked(combo, &ColorComboBox::showContextContent);
    test_support::click(*combo);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(combo->currentState().id(), 1);
    EXPECT_TRUE(arrow->isPressed());

    auto const theme = application->themeManager()->currentTheme();
    QColor const accent = theme->accent().normal(0);
    QColor const frame = painted().pixelColor(combo->width() / 2, 0);
    EXPECT_NEAR(frame.red(), accent.red(), 40) << frame.name().toStdString();
    EXPECT_NEAR(frame.green(), accent.green(), 40);
    EXPECT_NEAR(frame.blue(), accent.blue(), 40);
    test_support::keepWidgetPicture(*combo, QStringLiteral("color_combo_box_open"));

    emit combo->contextContentHidden();
    EXPECT_EQ(combo->currentState().id(), 0);
    EXPECT_FALSE(arrow->isPressed());
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(ColorComboBoxTest, PressShowsTheAccentFrame)
{
    QPointF const centre(96, 15);
    ASSERT_TRUE(pointTo(combo, centre.toPoint(), true));
    EXPECT_EQ(combo->currentState().visualState(), VisualState::hover);
    test_support::press(*combo, centre);
    EXPECT_EQ(combo->currentState().visualState(), VisualState::pressed);
    QColor const accent = application->themeManager()->currentTheme()->accent().normal(0);
    // 200 ms to glide; without a running animation manager the colour lands at once.
    QColor const frame = painted().pixelColor(combo->width() / 2, 0);
    EXPECT_NEAR(frame.red(), accent.red(), 40) << frame.name().toStdString();
}

} // namespace

namespace {

// The windows of the program other than the test's own that are shown: the tooltip's balloon.
int shownBalloons(QWidget* own)
{
    int count = 0;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget != own && widget->isVisible())
            ++count;
    }
    return count;
}

// Eats the leave events of a widget, as a popup over it can.
class SwallowLeave : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Leave; }
};

// The hover look and the balloon end when the tracked pointer is outside, even without a leave event.
TEST_F(ColorComboBoxTest, TooltipShowsWhileHoveredAndEndsWhenThePointerIsOutside)
{
    combo->setToolTip(QStringLiteral("Text colour"), Qt::BottomEdge);
    combo->setToolTipMargins(QMargins(2, 2, 2, 2));
    EXPECT_EQ(shownBalloons(window.get()), 0);

    ASSERT_TRUE(pointTo(combo, QPoint(96, 15), true));
    EXPECT_EQ(combo->currentState().visualState(), VisualState::hover);
    EXPECT_EQ(shownBalloons(window.get()), 1);

    SwallowLeave swallow;
    combo->installEventFilter(&swallow);
    QCursor::setPos(window->mapToGlobal(QPoint(280, 90)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return combo->currentState().visualState() == VisualState::normal; }, 2000));
    EXPECT_EQ(shownBalloons(window.get()), 0);
    combo->removeEventFilter(&swallow);

    // Qt still counts the pointer as inside, having missed the leave; the way back in goes out first.
    ASSERT_TRUE(pointTo(window.get(), QPoint(280, 90), true));
    QCursor::setPos(1200, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->underMouse(); }, 2000));
    ASSERT_TRUE(pointTo(combo, QPoint(96, 15), true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownBalloons(window.get()) == 1; }, 2000));
    combo->hide();
    EXPECT_EQ(shownBalloons(window.get()), 0) << "hiding the combo box hides its balloon";
}

TEST_F(ColorComboBoxTest, ANewTooltipReplacesTheOldOne)
{
    combo->setToolTip(QStringLiteral("first"), Qt::BottomEdge);
    combo->setToolTip(QStringLiteral("second"), Qt::TopEdge);
    EXPECT_EQ(combo->findChildren<ui::controls::Tooltip*>().size(), 1);
    EXPECT_EQ(combo->findChild<ui::controls::Tooltip*>()->edge(), Qt::TopEdge);
}

} // namespace

namespace {

// The whole road of a tool panel's colour setting: the combo box asks, its owner opens a new colour panel in a
// menu below it, takes the colour while the user drags the opacity, and when the menu has closed, destroys the
// panel and reports the chooser closed.
TEST_F(ColorComboBoxTest, OwnerOpensAColourPanelInAMenuAndReportsItClosed)
{
    test_support::TempFolder home;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(home.str()));
    combo->setColor(QColor(Qt::red));
    std::vector<std::pair<QColor, bool>> seen;
    bool wasOpen = false;
    QObject::connect(combo, &ColorComboBox::showContextContent, combo, [&] {
        wasOpen = combo->currentState().id() == 1;
        ui::controls::menu::Menu menu;
        auto* panel = new ui::controls::ColorPanel(true);
        panel->setCurrentColor(combo->color());
        QObject::connect(panel, &ui::controls::ColorPanel::colorChanged, combo,
                         [&](QColor const& colour, bool intermediate) {
                             seen.emplace_back(colour, intermediate);
                             combo->setColor(colour);
                         });
        auto* action = new ui::controls::menu::Action(&menu);
        action->setDefaultWidget(panel);
        menu.addAction(action);

        // Once the menu runs, the user drags the opacity to a quarter and presses "Add new color".
        // The menu is closed in any case, so that a failure cannot leave the test waiting in the menu's loop.
        QTimer::singleShot(50, [&] {
            for (auto* opacity : panel->findChildren<ui::controls::ColorChannel*>()) {
                if (opacity->type() != ui::controls::ColorChannelType::Alpha)
                    continue;
                int const span = opacity->width() - 12;
                test_support::press(*opacity, QPointF(6 + span, 6));
                test_support::moveHeld(*opacity, QPointF(6 + span * 0.25, 6));
                test_support::release(*opacity, QPointF(6 + span * 0.25, 6));
            }
            if (auto* add = panel->findChild<ui::controls::FlatButton*>())
                test_support::click(*add);
            menu.qMenu()->close();
        });
        menu.exec(combo->mapToGlobal(QPoint(0, combo->height())));
        delete action;
        emit combo->contextContentHidden();
    });

    test_support::click(*combo);
    EXPECT_TRUE(wasOpen) << "the open look shows while the chooser is open";
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].second);
    EXPECT_TRUE(seen[1].second);
    EXPECT_FALSE(seen[2].second);
    EXPECT_NEAR(combo->color().alphaF(), 0.25, 0.01);
    EXPECT_EQ(combo->color().rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(combo->currentState().id(), 0);
    EXPECT_FALSE(arrow->isPressed());

    ui::controls::ColorStore reread;
    reread.loadFromSettings(QStringLiteral("ui/tools/text/color_store/"));
    EXPECT_EQ(reread.findChildren<ui::controls::ColorItem*>().size(), 1) << "the added colour was saved";
}

} // namespace
