// The templates page's widgets on a real engine root: the empty page, tiles and groups reused by position, the
// ring of the selected tile, the apply strip, the filter row's chevrons and scrolling, and the filter buttons'
// colours following a theme change.

#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/templates/templates_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/flat_button.h"
#include "ui/main/templates_widget.h"
#include "ui/tools/templates/group_widgets.h"
#include "ui/tools/templates/template_widget.h"
#include "ui/tools/templates/templates_filter_control.h"
#include "ui/tools/templates/templates_view.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace templates_test {

namespace {

using ui::tools::templates::GroupListWidget;
using ui::tools::templates::GroupWidget;
using ui::tools::templates::TemplatesFilterControl;
using ui::tools::templates::TemplatesView;
using ui::tools::templates::TemplateWidget;

class TemplatesViewTest : public TemplatesFixture
{
protected:
    void TearDown() override
    {
        page.reset();
        TemplatesFixture::TearDown();
    }

    // The main window's page with its view, shown, its templates found.
    TemplatesView* showPage()
    {
        page = std::make_unique<ui::main::TemplatesWidget>(core(), application.get());
        page->resize(320, 600);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        discover();
        settle();
        return page->view();
    }

    std::unique_ptr<ui::main::TemplatesWidget> page;
};

TEST_F(TemplatesViewTest, AnEmptyFolderShowsOnlyTheActiveAll)
{
    TemplatesView* const view = showPage();
    TemplatesFilterControl* const filters = view->filterControl();
    EXPECT_TRUE(filters->filterButtons().isEmpty());
    EXPECT_EQ(filters->allButton()->text(), "All");
    EXPECT_EQ(filters->allButton()->currentState().id(), 1);
    EXPECT_TRUE(view->groupList()->groups().isEmpty());
    EXPECT_FALSE(view->applyPanel()->isVisible());
    EXPECT_FALSE(filters->forwardChevron()->isVisible());
    EXPECT_FALSE(filters->backwardChevron()->isVisible());
}

// A click on a tile selects it: its ring, the apply strip; a filter hiding it clears both.
TEST_F(TemplatesViewTest, ATileClickSelectsAndAFilterThatHidesItClears)
{
    placeTemplate(stage, QStringLiteral("Studio/Blue Stage.vzbox"));
    placeTemplate(card, QStringLiteral("Talk/Corner Card.vzbox"));
    TemplatesView* const view = showPage();
    QList<GroupWidget*> const groups = view->groupList()->groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->title(), "Studio");
    EXPECT_EQ(groups[1]->title(), "Talk");
    TemplateWidget* const tile = groups[1]->tiles().value(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->caption(), "Corner Card");
    EXPECT_EQ(tile->thumbnail()->borderColor().alpha(), 0);

    test_support::pointerClick(tile->thumbnail());
    finishAnimations();
    EXPECT_TRUE(tile->isSelected());
    EXPECT_FALSE(groups[0]->tiles()[0]->isSelected());
    EXPECT_TRUE(view->applyPanel()->isVisible());
    EXPECT_EQ(view->applyButton()->text(), "Apply Template");
    EXPECT_EQ(tile->thumbnail()->borderColor().alpha(), 255) << "the selected tile keeps its ring";

    // The ring follows the pointer over a tile that is not selected, and stays on the selected one.
    TemplateWidget* const other = groups[0]->tiles()[0];
    auto const hovered = [&] {
        return other->thumbnail()->currentState().visualState() == ui::common::VisualState::hover;
    };
    test_support::moveCursorTo(other->thumbnail());
    ASSERT_TRUE(test_support::eventuallyRunningEvents(hovered));
    finishAnimations();
    EXPECT_EQ(other->thumbnail()->borderColor().alpha(), 255) << "hovered";
    test_support::moveCursorTo(view->applyButton());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !hovered(); }));
    finishAnimations();
    EXPECT_EQ(other->thumbnail()->borderColor().alpha(), 0) << "left";
    EXPECT_EQ(tile->thumbnail()->borderColor().alpha(), 255) << "selected";

    TemplatesFilterControl* const filters = view->filterControl();
    ASSERT_EQ(filters->filterButtons().size(), 2);
    test_support::pointerClick(filters->filterButtons()[0]);
    finishAnimations();
    EXPECT_EQ(filters->filterButtons()[0]->currentState().id(), 1);
    EXPECT_EQ(filters->allButton()->currentState().id(), 0);
    ASSERT_EQ(view->groupList()->groups().size(), 1);
    EXPECT_EQ(view->groupList()->groups()[0], groups[0]) << "the first group's widget is kept";
    EXPECT_EQ(groups[0]->title(), "Studio");
    EXPECT_FALSE(view->applyPanel()->isVisible());
    EXPECT_TRUE(view->groupList()->selectedInfo().isNull());
}

// A thousand templates in one group come up as a thousand tiles without holding the page up for long.
TEST_F(TemplatesViewTest, AThousandTemplatesComeUp)
{
    for (int k = 0; k < 1000; ++k)
        placeTemplate(card, QStringLiteral("Many/%1.vzbox").arg(k, 4, 10, QLatin1Char('0')));
    QElapsedTimer clock;
    clock.start();
    TemplatesView* const view = showPage();
    qint64 const shown = clock.elapsed();
    ASSERT_EQ(view->groupList()->groups().size(), 1);
    EXPECT_EQ(view->groupList()->groups()[0]->tiles().size(), 1000);
    EXPECT_LT(shown, 20000) << "discovery and tiles took " << shown << " ms";
}

// The list reuses its group widgets by position: three groups shrinking to one keep the first widget, which shows
// the new group.
TEST_F(TemplatesViewTest, AShrinkingListKeepsItsFirstGroupWidget)
{
    GroupListWidget list;
    TemplateInfo const one{QStringLiteral("One"), QStringLiteral("/a/One.vzbox"), QPixmap()};
    TemplateInfo const two{QStringLiteral("Two"), QStringLiteral("/b/Two.vzbox"), QPixmap()};
    list.setState({{QStringLiteral("A"), {one}}, {QStringLiteral("B"), {one, two}}, {QStringLiteral("C"), {two}}});
    QList<GroupWidget*> const before = list.groups();
    ASSERT_EQ(before.size(), 3);
    TemplateWidget* const firstTile = before[0]->tiles()[0];
    list.setSelectedTemplate(two);
    list.setState({{QStringLiteral("C"), {two, one}}});
    ASSERT_EQ(list.groups().size(), 1);
    EXPECT_EQ(list.groups()[0], before[0]);
    EXPECT_EQ(before[0]->title(), "C");
    ASSERT_EQ(before[0]->tiles().size(), 2);
    EXPECT_EQ(before[0]->tiles()[0], firstTile) << "the tile in place is kept";
    EXPECT_TRUE(firstTile->isSelected()) << "it now shows the selected template";
    EXPECT_FALSE(before[0]->tiles()[1]->isSelected());
}

// A preview of another shape than the tile fills it, scaled by the shorter side and cut evenly at the longer one:
// of three stripes only the middle one shows.
TEST_F(TemplatesViewTest, APreviewFillsItsTileCentred)
{
    struct Case
    {
        char const* what;
        QSize size;
        bool wide;
    };
    Case const cases[] = {{"wide", QSize(390, 100), true}, {"tall", QSize(130, 300), false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QPixmap stripes(c.size);
        {
            QPainter painter(&stripes);
            QColor const colours[] = {Qt::red, Qt::green, Qt::blue};
            for (int k = 0; k < 3; ++k) {
                QRect const part = c.wide ? QRect(k * c.size.width() / 3, 0, c.size.width() / 3, c.size.height())
                                          : QRect(0, k * c.size.height() / 3, c.size.width(), c.size.height() / 3);
                painter.fillRect(part, colours[k]);
            }
        }
        TemplateWidget::Thumbnail thumbnail;
        thumbnail.resize(130, 100);
        thumbnail.setPicture(stripes);
        QImage const drawn = thumbnail.grab().toImage();
        for (QPoint const point : {QPoint(65, 50), QPoint(10, 50), QPoint(120, 50), QPoint(65, 10), QPoint(65, 90)})
            EXPECT_EQ(drawn.pixelColor(point), QColor(Qt::green)) << point.x() << "," << point.y();
    }
}

// Chevrons show exactly while buttons lie out of sight on their side; a step forward stops at the end; choosing a
// filter under a chevron brings its button out beside it.
TEST_F(TemplatesViewTest, TheChevronsFollowTheRowsScroll)
{
    TemplatesFilterControl control;
    control.resize(300, control.height());
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    QScrollBar* const bar = control.row()->horizontalScrollBar();
    control.setKnownFilters({QStringLiteral("One")});
    settle();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(control.forwardChevron()->isVisible());
    EXPECT_FALSE(control.backwardChevron()->isVisible());

    QStringList names;
    for (int k = 0; k < 12; ++k)
        names.append(QStringLiteral("Group %1").arg(k));
    control.setKnownFilters(names);
    settle();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(control.forwardChevron()->isVisible());
    EXPECT_FALSE(control.backwardChevron()->isVisible());

    bar->setValue(bar->maximum() - 10);
    test_support::pointerClick(control.forwardChevron());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return bar->value() == bar->maximum(); }, 3000));
    settle(300);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the step is clamped to the end";
    EXPECT_FALSE(control.forwardChevron()->isVisible());
    EXPECT_TRUE(control.backwardChevron()->isVisible());

    // The first button lies out of sight at the start: choosing it scrolls back just past the backward chevron.
    control.setSelectedFilter(names[0]);
    TemplatesFilterControl::FilterButton* const first = control.filterButtons()[0];
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            int const left = first->mapTo(control.row(), QPoint()).x();
            int const edge = control.backwardChevron()->isVisible() ? control.backwardChevron()->width() : 0;
            return left >= edge;
        },
        3000));
    settle(300);
    EXPECT_EQ(first->currentState().id(), 1);
    EXPECT_EQ(control.allButton()->currentState().id(), 0);
}

// The buttons that were there before a theme change take the new theme's colours, as the ones made after it do.
TEST_F(TemplatesViewTest, FilterButtonsFollowThemeChanges)
{
    placeTemplate(stage, QStringLiteral("Studio/Blue Stage.vzbox"));
    TemplatesView* const view = showPage();
    TemplatesFilterControl* const filters = view->filterControl();
    ASSERT_EQ(filters->filterButtons().size(), 1);
    auto const expectThemed = [&](char const* when) {
        SCOPED_TRACE(when);
        auto const theme = application->themeManager()->currentTheme();
        ASSERT_TRUE(theme);
        for (ui::controls::FlatButton* const button :
             {static_cast<ui::controls::FlatButton*>(filters->allButton()),
              static_cast<ui::controls::FlatButton*>(filters->filterButtons()[0])}) {
            EXPECT_EQ(button->backgroundColors().hover(0), theme->controls().hover(0));
            EXPECT_EQ(button->backgroundColors().normal(1), theme->controls().hover(0));
            EXPECT_EQ(button->borderColors().normal(1), theme->accent().normal(0));
            EXPECT_EQ(button->textColors().normal(0), theme->text().hover(0));
        }
    };
    expectThemed("first theme");
    QColor const before = filters->filterButtons()[0]->backgroundColors().hover(0);
    for (auto const& theme : test_support::standardThemes()) {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        settle(50);
        expectThemed(theme.name);
    }
    EXPECT_NE(filters->filterButtons()[0]->backgroundColors().hover(0), before)
        << "the two themes should differ in this colour";
}

} // namespace

} // namespace templates_test
