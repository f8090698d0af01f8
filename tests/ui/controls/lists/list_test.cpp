#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/lists/lists_test_support.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/list.h"
#include "ui/controls/plain_text.h"

#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(lists_widgets);

namespace {

using ui::controls::List;
using ui::controls::ListItem;
using ui::controls::SelectionMode;

using Rows = std::vector<int>;

// A row of a fixed height that paints its selection and logs every onSelected call as "name+" or "name-".
class ListTestRow : public ListItem
{
public:
    ListTestRow(QString name, int height, QStringList* log) : name(std::move(name)), log(log)
    {
        setFixedHeight(height);
    }

    void onSelected(bool on) override
    {
        selected = on;
        if (log)
            *log << name + (on ? QLatin1Char('+') : QLatin1Char('-'));
        update();
    }

    QString name;
    QStringList* log;
    bool selected = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(0, 0, 0, -1), selected ? QColor(0x30, 0x90, 0xD0) : QColor(0xE0, 0xE0, 0xE0));
        painter.drawText(rect(), Qt::AlignCenter, name);
    }
};

// Five rows 30 pixels high (A to E) in a list 200 by 300 inside a window. At 72 DPI a design point is a pixel.
class ListTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        host = std::make_unique<lists_test::WheelHost>();
        host->resize(220, 320);
        list = new List(host.get());
        list->setGeometry(10, 10, 200, 300);
    }

    void TearDown() override
    {
        host.reset();
        ThemedWidgets::TearDown();
    }

    void addRows(int count, int height = 30)
    {
        for (int i = 0; i < count; ++i)
            list->addItem(new ListTestRow(QString(QLatin1Char('A' + list->count())), height, &log));
    }

    ListTestRow* row(int index) const { return static_cast<ListTestRow*>(list->item(index)); }

    QString names() const
    {
        QString text;
        for (int i = 0; i < list->count(); ++i)
            text += row(i)->name;
        return text;
    }

    // The middle of a row, or of the space below the rows for an index past the end.
    QPoint pointOf(int index) const
    {
        if (index >= list->count())
            return QPoint(50, list->height() - 5);
        return row(index)->geometry().center();
    }

    void click(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(list, Qt::LeftButton, modifiers, pointOf(index));
    }

    void wheel(int delta) { lists_test::turnWheel(list, delta); }

    QScrollBar* scrollBar() const { return list->findChild<QScrollBar*>(); }

    void showHost()
    {
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    std::unique_ptr<lists_test::WheelHost> host;
    List* list = nullptr;
    QStringList log;
};

// Clicks with Ctrl and Shift in each of the four modes; "v" is a click below the last row.
TEST_F(ListTest, SelectionModesWithShiftAndCtrl)
{
    struct Step
    {
        int row;
        Qt::KeyboardModifiers modifiers;
        Rows selected;
    };
    struct Case
    {
        char const* name;
        SelectionMode mode;
        std::vector<Step> steps;
    };
    Qt::KeyboardModifiers const none = Qt::NoModifier;
    Qt::KeyboardModifiers const ctrl = Qt::ControlModifier;
    Qt::KeyboardModifiers const shift = Qt::ShiftModifier;
    int const below = 5;
    Case const cases[] = {
        {"none selects nothing", SelectionMode::NoSelection, {{1, none, {}}, {2, ctrl, {}}, {4, shift, {}}}},
        {"single takes the clicked row, modifiers or not",
         SelectionMode::SingleSelection,
         {{1, none, {1}}, {3, none, {3}}, {2, ctrl, {2}}, {4, shift, {4}}, {below, none, {}}}},
        {"shift range, a shorter range, ctrl toggle",
         SelectionMode::MultiSelection,
         {{1, none, {1}}, {4, shift, {1, 2, 3, 4}}, {2, shift, {1, 2}}, {2, ctrl, {1}}}},
        {"ctrl adds and removes", SelectionMode::MultiSelection, {{0, ctrl, {0}}, {2, ctrl, {0, 2}}, {0, ctrl, {2}}}},
        {"a range upwards from the anchor", SelectionMode::MultiSelection, {{3, none, {3}}, {1, shift, {1, 2, 3}}}},
        {"shift without an anchor selects the row", SelectionMode::MultiSelection, {{2, shift, {2}}}},
        {"a ctrl click moves the anchor",
         SelectionMode::MultiSelection,
         {{0, none, {0}}, {3, ctrl, {0, 3}}, {4, shift, {0, 3, 4}}}},
        // Collapsing a selection by a click on one of its rows starts the next range there.
        {"the row a selection collapses to is the next anchor",
         SelectionMode::MultiSelection,
         {{1, none, {1}}, {3, shift, {1, 2, 3}}, {2, none, {2}}, {4, shift, {2, 3, 4}}}},
        {"a click below the rows unselects", SelectionMode::MultiSelection, {{1, none, {1}}, {below, none, {}}}},
        {"forced single: below the rows is the last row",
         SelectionMode::ForcedSingleSelection,
         {{2, none, {2}}, {below, none, {4}}, {0, ctrl, {0}}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        list->clear();
        list->setSelectionMode(SelectionMode::SingleSelection);
        addRows(5);
        list->setSelectionMode(c.mode);
        QSignalSpy clicked(list, &List::itemClicked);
        for (Step const& step : c.steps) {
            SCOPED_TRACE(::testing::Message() << "click " << step.row);
            click(step.row, step.modifiers);
            EXPECT_EQ(list->selectedItemIndeces(), step.selected);
            for (int i = 0; i < list->count(); ++i)
                EXPECT_EQ(row(i)->selected, std::count(step.selected.begin(), step.selected.end(), i) == 1) << i;
            // Every plain click on a row reports it; below the rows only forced single selection reports one.
            bool const reported =
                step.modifiers == none && (step.row < 5 || c.mode == SelectionMode::ForcedSingleSelection);
            if (reported) {
                ASSERT_FALSE(clicked.isEmpty());
                EXPECT_EQ(clicked.takeLast().at(0).toInt(), std::min(step.row, 4));
            }
            EXPECT_TRUE(clicked.isEmpty());
            clicked.clear();
        }
    }
    showHost();
    test_support::keepWidgetPicture(*list, QStringLiteral("list_forced_single"));
}

TEST_F(ListTest, ForcedSingleSelectsTheFirstRowAddedToAnEmptyList)
{
    list->setSelectionMode(SelectionMode::ForcedSingleSelection);
    addRows(1);
    EXPECT_EQ(list->selectedItemIndeces(), Rows{0});
    EXPECT_EQ(log, QStringList{QStringLiteral("A+")});
    addRows(2);
    EXPECT_EQ(list->selectedItemIndeces(), Rows{0});

    // Also a disabled first row: it is the one exception to disabled rows keeping their selection.
    list->clear();
    log.clear();
    auto* const disabled = new ListTestRow(QStringLiteral("X"), 30, &log);
    disabled->setEnabled(false);
    list->addItem(disabled);
    EXPECT_EQ(list->selectedItemIndeces(), Rows{0});
    list->unselectAll();
    EXPECT_EQ(list->selectedItemIndeces(), Rows{0});
    EXPECT_EQ(log, QStringList{QStringLiteral("X+")});

    // Other modes select nothing on their own.
    list->clear();
    list->setSelectionMode(SelectionMode::MultiSelection);
    addRows(1);
    EXPECT_TRUE(list->selectedItemIndeces().empty());
}

// A press on a row of a multiple selection keeps it, so that it can be dragged; the release collapses it to that row,
// which hears of it as unselected and selected again.
TEST_F(ListTest, PressKeepsAMultipleSelectionAndReleaseCollapsesIt)
{
    list->setSelectionMode(SelectionMode::MultiSelection);
    addRows(5);
    list->setSelectedItems({3, 1, 2});
    EXPECT_EQ(list->selectedItemIndeces(), (Rows{1, 2, 3}));
    log.clear();

    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, pointOf(2));
    EXPECT_EQ(list->selectedItemIndeces(), (Rows{1, 2, 3}));
    EXPECT_TRUE(log.isEmpty());
    QTest::mouseRelease(list, Qt::LeftButton, Qt::NoModifier, pointOf(2));
    EXPECT_EQ(list->selectedItemIndeces(), Rows{2});
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("B-"), QStringLiteral("C-"), QStringLiteral("D-"), QStringLiteral("C+")}));

    // A press on an unselected row selects it at once; its release reports no change again.
    log.clear();
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, pointOf(4));
    EXPECT_EQ(list->selectedItemIndeces(), Rows{4});
    EXPECT_EQ(log, (QStringList{QStringLiteral("C-"), QStringLiteral("E+")}));
    QTest::mouseRelease(list, Qt::LeftButton, Qt::NoModifier, pointOf(4));
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("C-"), QStringLiteral("E+"), QStringLiteral("E-"), QStringLiteral("E+")}));

    // The right button selects nothing and reports nothing.
    QSignalSpy clicked(list, &List::itemClicked);
    QTest::mouseClick(list, Qt::RightButton, Qt::NoModifier, pointOf(0));
    EXPECT_EQ(list->selectedItemIndeces(), Rows{4});
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(ListTest, DisabledRowsAreReportedButKeepTheirSelection)
{
    list->setSelectionMode(SelectionMode::MultiSelection);
    addRows(4);
    list->setSelectedItems({1});
    row(1)->setEnabled(false);
    row(2)->setEnabled(false);
    log.clear();
    QSignalSpy clicked(list, &List::itemClicked);

    click(2);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(list->selectedItemIndeces(), Rows{1});
    EXPECT_TRUE(log.isEmpty());

    // Other clicks, ranges and setters pass the disabled rows by.
    click(0);
    EXPECT_EQ(list->selectedItemIndeces(), (Rows{0, 1}));
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(list->selectedItemIndeces(), (Rows{0, 1, 3}));
    list->unselectAll();
    EXPECT_EQ(list->selectedItemIndeces(), Rows{1});
    list->setSelectedItems({2, 3, 7, -1});
    EXPECT_EQ(list->selectedItemIndeces(), (Rows{1, 3}));
    // Row A was pressed unselected (selected) and released (collapsed to itself: unselected and selected again).
    EXPECT_EQ(log, (QStringList{QStringLiteral("A+"), QStringLiteral("A-"), QStringLiteral("A+"), QStringLiteral("D+"),
                                QStringLiteral("A-"), QStringLiteral("D-"), QStringLiteral("D+")}));

    // A list disabled as a whole (its panel busy, say) still takes its selection from code: only a row disabled
    // itself keeps its own.
    list->setEnabled(false);
    list->setSelectedItems({0});
    EXPECT_EQ(list->selectedItemIndeces(), (Rows{0, 1}));
    list->unselectAll();
    EXPECT_EQ(list->selectedItemIndeces(), Rows{1});
    list->setEnabled(true);

    // Without selection nothing is selected by the setter either.
    list->setSelectionMode(SelectionMode::NoSelection);
    list->setSelectedItems({0});
    EXPECT_EQ(list->selectedItemIndeces(), Rows{1});
}

TEST_F(ListTest, DoubleClicksReportTheRow)
{
    addRows(3);
    QSignalSpy doubled(list, &List::itemDoubleClicked);
    QTest::mouseDClick(list, Qt::LeftButton, Qt::NoModifier, pointOf(1));
    QTest::mouseDClick(list, Qt::RightButton, Qt::NoModifier, pointOf(2));
    QTest::mouseDClick(list, Qt::LeftButton, Qt::NoModifier, pointOf(3));
    ASSERT_EQ(doubled.count(), 2);
    EXPECT_EQ(doubled.at(0).at(0).toInt(), 1);
    EXPECT_EQ(doubled.at(1).at(0).toInt(), 2);
}

TEST_F(ListTest, RowsInsertMoveAndDelete)
{
    addRows(3);
    EXPECT_EQ(names(), QStringLiteral("ABC"));
    EXPECT_EQ(list->item(3), nullptr);
    EXPECT_EQ(list->item(-1), nullptr);
    ListTestRow stranger(QStringLiteral("S"), 30, nullptr);
    EXPECT_EQ(list->itemIndex(&stranger), -1);
    EXPECT_EQ(list->itemIndex(nullptr), -1);

    // Before the index; indices outside 0 to count are ignored, and so is a row already in the list.
    list->insertItem(new ListTestRow(QStringLiteral("P"), 30, nullptr), 0);
    list->insertItem(new ListTestRow(QStringLiteral("Q"), 30, nullptr), 4);
    auto* const lost = new ListTestRow(QStringLiteral("L"), 30, nullptr);
    list->insertItem(lost, 6);
    list->insertItem(row(1), 0);
    EXPECT_EQ(names(), QStringLiteral("PABCQ"));
    EXPECT_EQ(list->itemIndex(row(2)), 2);
    EXPECT_EQ(row(2)->parentWidget(), list);
    delete lost;

    // The moved row lands before the row that was at the target.
    struct Move
    {
        int from;
        int to;
        char const* after;
    };
    list->clear();
    list->addItem(new ListTestRow(QStringLiteral("P"), 30, nullptr));
    list->addItem(new ListTestRow(QStringLiteral("Q"), 30, nullptr));
    list->addItem(new ListTestRow(QStringLiteral("R"), 30, nullptr));
    for (Move const m : {Move{0, 2, "QPR"}, Move{2, 0, "RQP"}, Move{1, 1, "RQP"}, Move{0, 3, "RQP"}, Move{-1, 0, "RQP"},
                         Move{2, 1, "RPQ"}}) {
        list->moveItem(m.from, m.to);
        EXPECT_EQ(names(), QString::fromLatin1(m.after)) << m.from << " to " << m.to;
    }
    // The rows stand where their order says.
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(row(i)->y(), 30 * i) << i;

    // Deleted rows go from the list at once and their widgets later; the rest close up.
    QPointer<ListItem> const first = list->item(0);
    list->deleteItem(0);
    list->deleteItem(7);
    list->deleteItem(&stranger);
    EXPECT_EQ(names(), QStringLiteral("PQ"));
    EXPECT_EQ(row(0)->y(), 0);
    EXPECT_FALSE(first.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    list->deleteItem(row(1));
    EXPECT_EQ(names(), QStringLiteral("P"));

    // A row its owner deletes leaves the list instead of a dangling record.
    addRows(2);
    delete list->item(1);
    EXPECT_EQ(list->count(), 2);
    list->resize(200, 200);
    EXPECT_EQ(row(1)->y(), 30);
}

// Three rows 40 high in a list 100 high: the bar shows over the right edge, the range is 0 to 20 and a notch of the
// wheel moves 12 pixels; the parent gets the wheel as well.
TEST_F(ListTest, ScrollsOverTheRowsWithTheWheel)
{
    list->resize(200, 100);
    addRows(3, 40);
    showHost();
    QScrollBar* const bar = scrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->pageStep(), 100);
    EXPECT_EQ(bar->geometry(), QRect(200 - 4 - 14, 0, 18, 100));

    wheel(-120);
    EXPECT_EQ(bar->value(), 12);
    EXPECT_EQ(row(0)->y(), -12);
    EXPECT_EQ(row(2)->y(), 68);
    EXPECT_EQ(host->wheels, 1);
    wheel(-120);
    EXPECT_EQ(bar->value(), 20);
    wheel(5);
    EXPECT_EQ(bar->value(), 20);
    wheel(240);
    EXPECT_EQ(bar->value(), 0);
    test_support::keepWidgetPicture(*list, QStringLiteral("list_scrollable"));

    // Rows that fit: no bar, and the wheel moves nothing, but still reaches the parent.
    list->resize(200, 300);
    EXPECT_FALSE(bar->isVisible());
    wheel(-120);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(row(0)->y(), 0);
    EXPECT_EQ(host->wheels, 5);

    // A row scrolled wholly above the top is hidden; the others show.
    list->resize(200, 40);
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->maximum(), 80);
    EXPECT_FALSE(row(0)->isVisible());
    EXPECT_FALSE(row(1)->isVisible());
    EXPECT_TRUE(row(2)->isVisible());

    // scrollTo brings a row into view, and leaves a row in view alone.
    list->scrollTo(0);
    EXPECT_EQ(bar->value(), 0);
    list->scrollTo(1);
    EXPECT_EQ(bar->value(), 40);
    list->scrollTo(1);
    EXPECT_EQ(bar->value(), 40);
    list->scrollTo(9);
    EXPECT_EQ(bar->value(), 40);
    // A row below the view comes up only until its bottom edge is the list's last line.
    list->resize(200, 50);
    bar->setValue(0);
    list->scrollTo(1);
    EXPECT_EQ(bar->value(), 30);
    EXPECT_EQ(row(1)->geometry().bottom(), 49);

    // The bar's margin and width are the list's.
    list->setScrollMargin(3);
    list->setScrollWidth(6);
    list->resize(200, 41);
    EXPECT_EQ(bar->geometry(), QRect(200 - 6 - 6, 0, 12, 41));
    EXPECT_EQ(bar->contentsMargins(), QMargins(3, 3, 3, 3));
}

class ListDragTest : public ListTest
{
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        list->setDragAndDropModel(&model);
        addRows(6);
    }

    // The press and the move of a drag as the window system sends them to the list.
    void startDrag(int index)
    {
        QPoint const start = pointOf(index);
        QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, start);
        QPoint const end = start + QPoint(QApplication::startDragDistance(), 0);
        QMouseEvent move(QEvent::MouseMove, end, list->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
    }

    QMimeData* offer(QString const& type)
    {
        auto* const data = new QMimeData;
        data->setData(type, "x");
        offered.reset(data);
        return data;
    }

    bool enter(QString const& type)
    {
        QDragEnterEvent event(QPoint(50, 5), Qt::MoveAction, offer(type), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &event);
        return event.isAccepted();
    }

    // Moves and drops reach the widget that accepted the drag's enter; Qt forgets it after a drop or a leave.
    void moveOver(QPoint const& point)
    {
        QDragMoveEvent event(point, Qt::MoveAction, offered.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &event);
    }

    // Whether the list took the drop: a drag source that moves its data reads a refused drop as nothing moved.
    bool drop(QPoint const& point)
    {
        QDropEvent event(point, Qt::MoveAction, offered.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &event);
        return event.isAccepted();
    }

    // The list's own drag, which its enter would bring: straight to the list's handlers.
    void ownMoveOver(QPoint const& point)
    {
        QDragMoveEvent event(point, Qt::MoveAction, offered.get(), Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(list)->event(&event);
    }

    void ownDrop(QPoint const& point)
    {
        QDropEvent event(point, Qt::MoveAction, offered.get(), Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(list)->event(&event);
    }

    QWidget* indicator() const
    {
        for (QWidget* const child : list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!dynamic_cast<ListItem*>(child) && !dynamic_cast<QScrollBar*>(child))
                return child;
        return nullptr;
    }

    lists_test::RecordingModel model;
    std::unique_ptr<QMimeData> offered;
};

// The dragged rows are the selection in ascending order, or else the pressed row, also without selection.
TEST_F(ListDragTest, ADragTakesTheSelectionOrThePressedRow)
{
    EXPECT_TRUE(list->acceptDrops());
    list->setSelectionMode(SelectionMode::NoSelection);
    startDrag(2);
    ASSERT_EQ(model.dataAskedFor.size(), 1u);
    EXPECT_EQ(model.dataAskedFor.back(), Rows{2});
    EXPECT_EQ(model.thumbnailsAskedFor.back(), Rows{2});

    list->setSelectionMode(SelectionMode::MultiSelection);
    list->setSelectedItems({4, 1});
    startDrag(4);
    EXPECT_EQ(model.dataAskedFor.back(), (Rows{1, 4}));
    EXPECT_EQ(list->selectedItemIndeces(), (Rows{1, 4}));

    // A move shorter than the drag distance, or without the button, starts nothing.
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, pointOf(0));
    QPoint const near = pointOf(0) + QPoint(QApplication::startDragDistance() - 1, 0);
    QMouseEvent shortMove(QEvent::MouseMove, near, list->mapToGlobal(near), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(list, &shortMove);
    EXPECT_EQ(model.dataAskedFor.size(), 2u);

    // Without a model nothing is dragged and drops are refused.
    list->setDragAndDropModel(nullptr);
    EXPECT_FALSE(list->acceptDrops());
    startDrag(3);
    EXPECT_EQ(model.dataAskedFor.size(), 2u);
}

// From elsewhere every row is a drop position; the indicator stands before the row and the model drops there.
TEST_F(ListDragTest, ADropFromElsewhereGoesBeforeTheRowUnderThePointer)
{
    showHost();
    EXPECT_FALSE(enter(QStringLiteral("text/plain")));
    ASSERT_TRUE(enter(lists_test::RecordingModel::type()));
    QWidget* const mark = indicator();
    ASSERT_NE(mark, nullptr);
    int const markHeight = mark->height();
    EXPECT_EQ(markHeight, 5);

    moveOver(pointOf(2));
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->y(), 60);
    EXPECT_EQ(row(2)->y(), 60 + markHeight);
    EXPECT_EQ(row(1)->y(), 30);
    EXPECT_EQ(scrollBar()->pageStep(), 300 + markHeight);
    test_support::keepWidgetPicture(*list, QStringLiteral("list_drop_indicator"));

    // Over the indicator itself the position stays.
    moveOver(QPoint(50, 62));
    EXPECT_EQ(mark->y(), 60);

    EXPECT_TRUE(drop(QPoint(50, 62)));
    ASSERT_EQ(model.drops, std::vector<int>{2});
    EXPECT_EQ(model.dropData.front(), QByteArray("x"));
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(row(2)->y(), 60);
    // The list itself reorders nothing.
    EXPECT_EQ(names(), QStringLiteral("ABCDEF"));

    // Below the rows there is no drop position; leaving takes the indicator away.
    ASSERT_TRUE(enter(lists_test::RecordingModel::type()));
    moveOver(pointOf(6));
    EXPECT_FALSE(mark->isVisible());
    EXPECT_FALSE(drop(pointOf(6)));
    EXPECT_EQ(model.drops.size(), 1u);
    ASSERT_TRUE(enter(lists_test::RecordingModel::type()));
    moveOver(pointOf(0));
    EXPECT_TRUE(mark->isVisible());
    QDragLeaveEvent leave;
    QApplication::sendEvent(list, &leave);
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(row(0)->y(), 0);
    EXPECT_EQ(scrollBar()->pageStep(), 300);
}

// Dragging rows 2 and 3: over rows 2, 3 and 4 nothing would move, so there is no indicator and no drop; over row
// 5 the indicator stands above row 5. The offscreen window system ends the drag at once, and the moves and the drop
// then come as the list's own drag would bring them.
TEST_F(ListDragTest, OverTheDraggedRowsNothingWouldMove)
{
    showHost();
    list->setSelectionMode(SelectionMode::MultiSelection);
    list->setSelectedItems({2, 3});
    startDrag(3);
    ASSERT_EQ(model.dataAskedFor.back(), (Rows{2, 3}));
    offer(lists_test::RecordingModel::type());
    QWidget* const mark = indicator();
    for (int over : {2, 3, 4}) {
        ownMoveOver(pointOf(over));
        EXPECT_FALSE(mark->isVisible()) << over;
        ownDrop(pointOf(over));
        EXPECT_TRUE(model.drops.empty()) << over;
    }
    ownMoveOver(pointOf(5));
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->y(), 150);
    EXPECT_EQ(row(5)->y(), 150 + mark->height());
    ownMoveOver(pointOf(1));
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->y(), 30);
    ownDrop(pointOf(1));
    EXPECT_EQ(model.drops, std::vector<int>{1});
}

// A row made of child widgets alone, as most rows are, paints nothing of its own: the list's selection must still
// show behind it, and the row's text must still read on the selection, on the panels of either theme.
TEST_F(ListTest, SelectionShowsBehindRowsThatDoNotPaint)
{
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        auto const colors = application->themeManager()->currentTheme();
        QWidget panel;
        panel.resize(200, 120);
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, colors->backgroundMiddle());
        panel.setPalette(palette);
        auto* const rows = new List(&panel);
        rows->setGeometry(0, 0, 200, 120);
        rows->setSelectionMode(SelectionMode::SingleSelection);
        for (char const* name : {"Camera", "Screen", "Playlist"}) {
            auto* const row = new ListItem();
            row->setFixedHeight(30);
            auto* const label = new ui::controls::PlainText(QString::fromLatin1(name), row);
            label->setTextColor(colors->text().normal(0));
            (new QVBoxLayout(row))->addWidget(label);
            rows->addItem(row);
        }
        showTopLevel(&panel);
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->item(1)->geometry().center());
        ASSERT_EQ(rows->selectedItemIndeces(), Rows{1});
        EXPECT_TRUE(rows->item(1)->isSelected());
        EXPECT_FALSE(rows->item(0)->isSelected());
        QApplication::processEvents();
        QImage const picture = test_support::widgetPicture(panel);
        test_support::keepPicture(picture, QStringLiteral("list_selection_%1").arg(theme.name));

        test_support::InkOnGround const plain = test_support::inkOnGround(picture, rows->item(0)->geometry());
        test_support::InkOnGround const chosen = test_support::inkOnGround(picture, rows->item(1)->geometry());
        EXPECT_GE(test_support::contrastRatio(chosen.ground, plain.ground), 1.25)
            << "selected " << chosen.ground.name().toStdString() << " against " << plain.ground.name().toStdString();
        EXPECT_GE(chosen.ratio, 4.5) << chosen.describe();

        rows->unselectAll();
        QApplication::processEvents();
        EXPECT_FALSE(rows->item(1)->isSelected());
        EXPECT_EQ(test_support::inkOnGround(test_support::widgetPicture(panel), rows->item(1)->geometry()).ground,
                  plain.ground)
            << "the selection goes with unselecting";
    }
    application->themeManager()->load(ui::common::theme::standardThemePath(ui::common::theme::StandardTheme::night));
}

} // namespace
