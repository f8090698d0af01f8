/*
 * Lays out the scene tiles in a scrolling grid and lets the user reorder them by dragging. Impl
 * keeps one tile per slot and, between drags, the grid position of a tile equals its slot number.
 * A drag begins with the tile's dragStarted, which records the tile and its scene; the strip's own
 * drag events then shift the grid item about, and drop passes the new place to the scenes' facade
 * and renumbers the tiles. The tile's dragFinished comes last, clears the drag state and either
 * shows the tile again or starts the flight of its copy. Leaving the strip or failing to drop
 * restores the slot order.
 */
#include "ui/video/box_collection.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/helpers/animation/number.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mime_types.h"
#include "ui/helpers/translucency.h"
#include "ui/layouts/auto_fill_item_grid_layout.h"
#include "ui/video/box.h"
#include "ui/video/box_renderer.h"

#include <QCursor>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <vector>

namespace ui::video {

namespace {

using ui::helpers::considerDpiX;
using ui::helpers::considerDpiY;

// Times in milliseconds. With a tick every 50 ms and a step of 15 units before DPI scaling, edge
// scrolling covers about 300 units a second.
constexpr int slideMs = 260;
constexpr int flightMs = 180;
constexpr int scrollIntervalMs = 50;

// The box id a box drag carries; -1 when the data has none or it is no number.
int draggedBoxID(QMimeData const* data)
{
    if (!data || !data->hasFormat(ui::mimetypes::videoBoxID()))
        return -1;
    QByteArray bytes = data->data(ui::mimetypes::videoBoxID());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    QVariant value;
    stream >> value;
    if (stream.status() != QDataStream::Ok)
        return -1;
    // The stream can be intact and still hold a variant that is no number; toInt reports that only
    // through ok, as its plain result would be 0, a possible ID.
    bool ok = false;
    int const id = value.toInt(&ok);
    return ok ? id : -1;
}

// A copy of the dropped tile that flies from the pointer into the tile's new cell while the tile itself is hidden.
class DropAnimation : public QObject
{
public:
    // The facades the flying copy draws its scene through.
    explicit DropAnimation(core::facade::Facades* core) : core(core)
    {
        connect(&number, &ui::helpers::animation::Number::valueChanged, this, &DropAnimation::place);
        connect(&number, &ui::helpers::animation::Number::finished, this, &DropAnimation::land);
    }

    // The window has no parent, so a flight still running at destruction has to delete it here.
    ~DropAnimation() override { delete window; }

    core::facade::Facades* const core;

    // Takes the target in global coordinates, since the copy is a top-level window. The tile stays
    // hidden until land shows it.
    void fly(Box* box, QRect const& target)
    {
        if (number.isAnimationRunning() || hidden || window)
            endAtOnce();
        hidden = box;
        box->hide();
        start = QCursor::pos();
        targetTopLeft = target.topLeft();
        targetBottomRight = target.bottomRight();

        window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
        // See-through round the tile's picture only where the desktop composites: elsewhere its corners would
        // show black.
        ui::helpers::makeTranslucent(window);
        window->setAttribute(Qt::WA_TransparentForMouseEvents);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        auto* const layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* const renderer = new BoxRenderer(core, window);
        // The copy shows the scene the tile shows.
        renderer->setScene(box->renderer()->scene());
        layout->addWidget(renderer);

        // Shown before the run starts: without a running animation timer the run ends at once, in the call.
        number.setValue(0.0);
        // Puts the window at the pointer before it is first shown, so it does not flash up
        // elsewhere.
        place();
        window->show();
        number.transToValue(1.0, flightMs);
    }

    bool isFlying() const { return window != nullptr; }

private:
    void place()
    {
        if (!hidden || !window)
            return;
        // Interpolates the top-left corner and keeps the size fixed. From a pointer at (400, 300)
        // to a cell at (100, 50), t = 0.5 gives (250, 175). The size comes from both corners,
        // because QRect's bottom right is inclusive: a 213 wide cell at x = 100 ends at 312.
        double const t = number.currentValue();
        QPoint const topLeft(int(start.x() + t * (targetTopLeft.x() - start.x())),
                             int(start.y() + t * (targetTopLeft.y() - start.y())));
        window->setGeometry(QRect(topLeft, QRect(targetTopLeft, targetBottomRight).size()));
    }

    void land()
    {
        // The tile reappears before the copy goes, so the cell is not left empty in between. If
        // the tile was deleted in flight, the pointer is null and just the window is cleaned up.
        if (hidden) {
            hidden->show();
            hidden->update();
        }
        hidden = nullptr;
        if (window) {
            window->hide();
            window->deleteLater();
        }
        window = nullptr;
    }

    // A new flight ends the running one where it is: its tile shows again and its window goes.
    void endAtOnce()
    {
        // With the signals blocked, stopping cannot call land through finished; the explicit call
        // below does the landing.
        QSignalBlocker const blocker(&number);
        number.stop();
        land();
    }

    ui::helpers::animation::Number number{0.0};
    // Guarded, because createNeededBoxes may delete the tile while its copy is flying.
    QPointer<Box> hidden;
    QWidget* window = nullptr;
    QPoint start;
    QPoint targetTopLeft;
    QPoint targetBottomRight{-1, -1};
};

} // namespace

// Holds the drag state and does the work behind the widget's event handlers. The core pointer must
// not be null, as the constructor dereferences it, and the scenes reference taken from it is used
// for the whole life of the strip.
class BoxCollection::Impl : public QObject
{
public:
    Impl(BoxCollection* owner, core::facade::Facades* core, Services const& services)
        : owner(owner), core(core), services(services), scenes(core->scenes()), horizontalSpacing(considerDpiX(8)),
          verticalSpacing(considerDpiY(8)), sideMargin(considerDpiY(14)), topMargin(considerDpiY(14)),
          bottomMargin(considerDpiY(10)), scrollEdge(considerDpiX(20)), scrollStep(considerDpiX(15))
    {
        scrollTimer.setInterval(scrollIntervalMs);
    }

    void build()
    {
        grid = new ui::layouts::AutoFillItemGridLayout();
        grid->setOrientation(Qt::Vertical);
        grid->setItemMinSize(QSize(considerDpiX(124), considerDpiY(70)));
        grid->setItemMaxSize(QSize(considerDpiX(213), considerDpiY(110)));
        grid->setHorizontalSpacing(horizontalSpacing);
        grid->setVerticalSpacing(verticalSpacing);
        grid->setContentsMargins(sideMargin, topMargin, sideMargin, bottomMargin);
        grid->setTransitionDuration(slideMs);

        // The first tiles enter the grid before it belongs to a widget; setLayout below then makes
        // the container their parent.
        createNeededBoxes();

        container = new QWidget();
        container->setLayout(grid);
        scrollArea = ui::containers::scrolling::ScrollArea::createDefault(owner);
        scrollArea->setScrollingSpeedMultiplier(1.2);
        scrollArea->setWidget(container);
        scrollArea->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Ignored);
        scrollArea->setScrollThickness(considerDpiX(6), considerDpiX(6));
        scrollArea->setScrollBackColor(Qt::transparent);

        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scrollArea);

        connect(&scrollTimer, &QTimer::timeout, this, &Impl::onDragScrollTimeout);
        owner->setAcceptDrops(true);
        if (auto* const themes = ui::common::themeManager())
            connect(themes, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged,
                    Qt::QueuedConnection);
        connect(&scenes, &core::facade::Scenes::orderChanged, this, &Impl::createNeededBoxes);
        onThemeChanged();

        // Brings the live scene's tile into view when the strip is built; a negative slot means
        // there is nothing to scroll to.
        int const live = scenes.slotOf(scenes.liveID());
        if (QLayoutItem* const item = live >= 0 ? grid->itemAt(live) : nullptr) {
            if (item->widget())
                scrollArea->autoScrollToWidget(item->widget());
        }
    }

    // Matches the number of tiles to the facade's count, at start and on every orderChanged, even
    // in the middle of a drag. Surplus tiles go from the highest slot down. With tile 4 dragged to
    // position 1 the grid reads 0, 4, 1, 2, 3; shrinking to four must remove position 1, as taking
    // the last item would lose tile 3.
    void createNeededBoxes()
    {
        int const n = scenes.tileCount();
        int k = grid->count();
        while (k > n) {
            // The tile of the highest slot: while a drag runs it need not be the last item of the grid.
            int position = k - 1;
            for (int i = 0; i < k; ++i) {
                auto const* const box = qobject_cast<Box const*>(grid->itemAt(i)->widget());
                if (box && box->index() == k - 1)
                    position = i;
            }
            QLayoutItem* const item = grid->itemAt(position);
            QWidget* const widget = item ? item->widget() : nullptr;
            // The item is about to be deleted with its tile, and later drag events must not reach
            // it through this pointer.
            if (widget && draggedItem && widget == draggedItem->widget())
                draggedItem = nullptr;
            if (widget && widget == draggedBox) {
                // The tile is inside its own drag loop, which a deletion now would break (even a deferred one,
                // which that loop would carry out): it leaves the grid and goes when its drag has finished.
                delete grid->takeAt(position);
                widget->hide();
            } else {
                // Deleting a widget normally makes its layout drop the item too. The count shows
                // whether that happened, so that a second item is not taken by mistake.
                delete widget;
                if (grid->count() == k)
                    delete grid->takeAt(position);
            }
            --k;
        }
        // New tiles are numbered from the present count and appended, which continues the slot
        // order.
        for (int i = k; i < n; ++i) {
            auto* const box = new Box(i, core, services, nullptr);
            connect(box, &Box::dragStarted, this, &Impl::onBoxDragStarted);
            connect(box, &Box::dragFinished, this, &Impl::onBoxDragFinished);
            grid->addWidget(box);
        }
    }

    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        QColor const base = theme->icon().color(ui::common::State(0, ui::common::VisualState::pressed));
        auto alpha = [&base](double a) {
            QColor c = base;
            c.setAlphaF(a);
            return c;
        };
        scrollArea->setSliderColors(ui::common::ColorTable(alpha(0.3), alpha(0.5), alpha(0.5), alpha(0.3)));
    }

    // In grid order, which differs from slot order while a drag is shifting items; drop relies on
    // this to renumber.
    std::vector<Box*> allBoxes() const
    {
        std::vector<Box*> boxes;
        for (int i = 0; i < grid->count(); ++i) {
            if (auto* const box = qobject_cast<Box*>(grid->itemAt(i)->widget()))
                boxes.push_back(box);
        }
        return boxes;
    }

    // While a tile is dragged the tiles refuse drops, so that Qt passes the drag events to the
    // strip instead of to the tile under the pointer.
    void setBoxesAcceptDrops(bool accept)
    {
        for (Box* const box : allBoxes())
            box->setAcceptDrops(accept);
    }

    void onBoxDragStarted()
    {
        auto* const box = qobject_cast<Box*>(sender());
        if (!box)
            return;
        setBoxesAcceptDrops(false);
        // Forgets the place of an earlier drop; if it stays -1, onBoxDragFinished knows that no
        // move took place.
        dropIndex = -1;
        draggedBox = box;
        box->hide();
        // Stored as a scene ID rather than a slot, because slots can shift while the drag runs.
        // slotOf turns it back into a slot when needed.
        draggedID = scenes.idAt(box->index());
    }

    // Runs after drop, if there was one, and after a cancelled drag as well. The drag state is
    // cleared before any return, so that no path leaves the tiles refusing drops or the scroll
    // timer running.
    void onBoxDragFinished()
    {
        auto* const box = qobject_cast<Box*>(sender());
        setBoxesAcceptDrops(true);
        draggedID = -1;
        draggedItem = nullptr;
        draggedBox = nullptr;
        scrollTimer.stop();
        if (!box)
            return;
        // A tile that left the grid during its drag goes now, once its drag loop is over.
        if (grid->indexOf(box) < 0) {
            box->deleteLater();
            return;
        }
        QRect const placed(box->mapTo(owner, QPoint(0, 0)), box->size());
        // The copy flies only after a successful drop and when the tile lies at least partly in
        // the visible strip; otherwise the tile is simply shown.
        if (placed.intersects(owner->rect()) && dropIndex != -1) {
            QRect const cell = grid->getCellGeometry(dropIndex);
            // Cells are in container coordinates, which scroll with the content, whereas the
            // flight needs screen positions.
            QRect const target(container->mapToGlobal(cell.topLeft()), container->mapToGlobal(cell.bottomRight()));
            animation.fly(box, target);
            grid->finishTransitionFor(flightMs);
            return;
        }
        box->show();
    }

    void onDragScrollTimeout()
    {
        // Asks for the pointer's position itself, so scrolling goes on while the pointer rests at
        // an edge and no move event arrives.
        int const x = owner->mapFromGlobal(QCursor::pos()).x();
        if (x <= scrollEdge)
            scrollArea->moveViewedPos(scrollArea->viewedPos() - scrollStep);
        else if (x >= owner->width() - scrollEdge)
            scrollArea->moveViewedPos(scrollArea->viewedPos() + scrollStep);
    }

    // Picks the grid item for the drag. An accepted drag that is not from this strip leaves
    // draggedItem null, and dragMove, dragLeave and drop then move nothing. Looking the item up by
    // slot works because the grid is in slot order on entry: dragLeave restores that order before
    // the drag can come back.
    void dragEnter(QDragEnterEvent* event)
    {
        int const carried = draggedBoxID(event->mimeData());
        int const slot = scenes.slotOf(carried);
        if (!(event->possibleActions() & Qt::MoveAction) && slot < 0) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // Only a tile of this strip moves: a box id from another program (or another strip) names no drag that
        // runs here, and moving its tile would leave the grid out of slot order.
        bool const ours = carried >= 0 && carried == draggedID;
        draggedItem = ours && slot >= 0 ? grid->itemAt(slot) : nullptr;
    }

    // The scene of the dragged tile left the collection during the drag: it has no slot to go back to, so the
    // tile goes back to the cell of its own slot number, which keeps the grid in slot order.
    void putDraggedTileBack()
    {
        if (!draggedItem || !draggedBox)
            return;
        int const own = draggedBox->index();
        if (own >= 0 && own < grid->count())
            grid->transMove(draggedItem, own);
    }

    void dragMove(QDragMoveEvent* event)
    {
        if (!draggedItem)
            return;
        // The event position is relative to the strip and must be mapped into the scrolled
        // container. A negative result means no cell was hit, and the tile stays where it was
        // last.
        int const to = grid->indexAt(container->mapFrom(owner, event->pos()));
        if (to >= 0)
            grid->transMove(draggedItem, to);
        event->accept();
        int const x = event->pos().x();
        // Between the edges scrolling stops. In a strip 600 wide with an edge of 20, x from 20 to
        // 580 stops the timer and x = 12 starts it; a running timer is not restarted, which would
        // keep putting off its next tick.
        if (x >= scrollEdge && x <= owner->width() - scrollEdge)
            scrollTimer.stop();
        else if (!scrollTimer.isActive())
            scrollTimer.start();
    }

    void dragLeave(QDragLeaveEvent* event)
    {
        scrollTimer.stop();
        if (!draggedItem)
            return;
        // Undoes the shifting done by dragMove. Only draggedItem is cleared: draggedID and
        // draggedBox stay, so the same drag can enter again.
        int const from = scenes.slotOf(draggedID);
        if (from >= 0)
            grid->transMove(draggedItem, from);
        else
            putDraggedTileBack();
        event->accept();
        draggedItem = nullptr;
    }

    void drop(QDropEvent* event)
    {
        scrollTimer.stop();
        if (!draggedItem)
            return;
        int const from = scenes.slotOf(draggedID);
        int const to = grid->indexAt(container->mapFrom(owner, event->pos()));
        // The scene is gone or no cell was hit: nothing moves in the facade and dropIndex stays
        // -1. The item is cleared only after putDraggedTileBack, which needs it.
        if (from < 0 || to < 0) {
            putDraggedTileBack();
            draggedItem = nullptr;
            event->accept();
            return;
        }
        // Cleared before the facade moves the scene, since an orderChanged from there would run
        // createNeededBoxes.
        draggedItem = nullptr;
        event->accept();
        scenes.move(draggedID, to);
        // The item itself is not moved here; dragMove has already shifted it. Dragging tile 0 to
        // position 2 of four leaves the order 1, 2, 0, 3, which is now renumbered 0 to 3, so
        // position and slot agree again.
        int index = 0;
        for (Box* const box : allBoxes())
            box->setIndex(index++);
        dropIndex = to;
    }

    BoxCollection* const owner;
    core::facade::Facades* const core;
    Services const services;
    core::facade::Scenes& scenes;
    ui::layouts::AutoFillItemGridLayout* grid = nullptr;
    QWidget* container = nullptr;
    ui::containers::scrolling::ScrollArea* scrollArea = nullptr;
    int const horizontalSpacing;
    int const verticalSpacing;
    int const sideMargin;
    int const topMargin;
    int const bottomMargin;
    // Owned by the grid; set only while a drag of this strip's own tile is over the strip.
    QLayoutItem* draggedItem = nullptr;
    int draggedID = -1;
    // The tile whose drag runs, while it runs.
    QPointer<Box> draggedBox;
    QTimer scrollTimer;
    int const scrollEdge;
    int const scrollStep;
    // Initialised from the core member, so it has to be declared after it.
    DropAnimation animation{core};
    int dropIndex = -1;
};

BoxCollection::BoxCollection(core::facade::Facades* core, Services const& services)
    : QWidget(nullptr), d(new Impl(this, core, services))
{
    // Called once d is set, because the layout work on this widget can lead to size hint calls,
    // which read d.
    d->build();
}

BoxCollection::~BoxCollection()
{
    // The tiles are child widgets and outlive Impl for a moment; with Impl gone, their drag
    // signals no longer have a receiver here.
    delete d;
}

QSize BoxCollection::sizeHint() const
{
    return QSize(-1, d->container->height());
}

QSize BoxCollection::minimumSizeHint() const
{
    // Room for one row of tiles: a row 110 high needs 110 + 14 + 8 = 132 before DPI scaling. The
    // width of -1 sets no minimum.
    return QSize(-1, d->grid->currentLineHeight() + d->topMargin + d->verticalSpacing);
}

void BoxCollection::dragEnterEvent(QDragEnterEvent* event)
{
    d->dragEnter(event);
}

void BoxCollection::dragMoveEvent(QDragMoveEvent* event)
{
    d->dragMove(event);
}

void BoxCollection::dragLeaveEvent(QDragLeaveEvent* event)
{
    d->dragLeave(event);
}

void BoxCollection::dropEvent(QDropEvent* event)
{
    d->drop(event);
}

} // namespace ui::video

#include "moc_box_collection.cpp"
