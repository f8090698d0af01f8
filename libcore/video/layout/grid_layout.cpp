#include "libcore/video/layout/grid_layout.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/layout/splitter.h"
#include "libcore/video/mouse/portion.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QVariant>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace core::video::layout {

namespace {

// Every cell keeps at least this much of the frame in each direction, however its splitters are dragged.
constexpr double gridMinimumCellExtent = 0.2;
constexpr unsigned long gridMaximumCount = 5;

// Only names the store object that holds one direction's splitter positions; the grid reads and writes its
// values itself.
class SplittersSettings final : public AppSettingsObject
{
public:
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

using SplitterPtr = QSharedPointer<Splitter>;
using Splitters = std::vector<SplitterPtr>;

QString splitterPositionName(std::size_t index)
{
    return QStringLiteral("position_%1").arg(index);
}

// n evenly spaced splitters. Neighbours share the room between their cells, so each may move by half of what the
// cells have beyond the minimum extent, and the outer ones by all of it towards the frame's edge.
Splitters makeSplitters(Qt::Orientation orientation, std::size_t count)
{
    Splitters splitters;
    double const spare = 1.0 / static_cast<double>(count + 1) - gridMinimumCellExtent;
    for (std::size_t i = 0; i < count; ++i) {
        double const position = static_cast<double>(i + 1) / static_cast<double>(count + 1);
        double const lower = i == 0 ? spare : spare / 2;
        double const upper = i + 1 == count ? spare : spare / 2;
        splitters.push_back(SplitterPtr::create(orientation, position, position - lower, position + upper));
    }
    return splitters;
}

// The far edge of cell `index`: its splitter, or the frame's edge for the last cell and for cells beyond the
// grid.
double cellEnd(Splitters const& splitters, std::size_t index)
{
    return index < splitters.size() ? splitters[index]->position() : 1.0;
}

double cellStart(Splitters const& splitters, std::size_t index)
{
    return index == 0 ? 0.0 : cellEnd(splitters, index - 1);
}

SplitterPtr splitterAt(Splitters const& splitters, QPointF const& point)
{
    for (auto const& splitter : splitters) {
        if (splitter->hitTest(point))
            return splitter;
    }
    return {};
}

} // namespace

struct GridLayout::Impl
{
    struct settings_fields
    {
        static constexpr char horizontalSplitters[] = "horizontal";
        static constexpr char verticalSplitters[] = "vertical";
    };

    Impl(GridLayout& owner, unsigned long rows, unsigned long columns)
        : owner(owner), vertical(makeSplitters(Qt::Vertical, columns - 1)),
          horizontal(makeSplitters(Qt::Horizontal, rows - 1))
    {}

    // With onlyMoved, an item already lying exactly on its cell is left alone, so that nothing is written for it.
    void layOut(bool onlyMoved = false)
    {
        std::size_t const columns = vertical.size() + 1;
        std::size_t index = 0;
        for (auto const& item : items) {
            std::size_t const column = index % columns;
            std::size_t const row = index / columns;
            ++index;
            if (!item)
                continue;
            double const left = cellStart(vertical, column);
            double const top = cellStart(horizontal, row);
            QRectF const cell(left, top, cellEnd(vertical, column) - left, cellEnd(horizontal, row) - top);
            if (onlyMoved && sameRect(item->geometry(), cell))
                continue;
            item->placeByLayout(cell);
        }
    }

    static bool sameRect(QRectF const& a, QRectF const& b)
    {
        return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
    }

    bool itemAt(QPointF const& point) const
    {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            auto const& item = *it;
            if (item && !item->isHidden() && mouse::portionAtPoint(item->geometry(), point) != mouse::Portion::Outside)
                return true;
        }
        return false;
    }

    bool save()
    {
        AppSettingsObject::TransactionGuard guard;
        if (!guard.isOpen())
            return false;

        // Objects first bound inside a transaction that is rolled back would name rows that are gone, and whose
        // identifiers the store hands out again to other objects: they are let go when the save fails.
        bool const ownerBound = owner.ID() >= 0;
        bool const horizontalBound = horizontalSettings.ID() >= 0;
        bool const verticalBound = verticalSettings.ID() >= 0;
        auto const failed = [&] {
            if (!ownerBound)
                owner.setID(-1);
            if (!horizontalBound)
                horizontalSettings.setID(-1);
            if (!verticalBound)
                verticalSettings.setID(-1);
            return false;
        };

        for (std::size_t i = 0; i < horizontal.size(); ++i) {
            if (!horizontalSettings.setValue(splitterPositionName(i), horizontal[i]->position()))
                return failed();
        }
        for (std::size_t i = 0; i < vertical.size(); ++i) {
            if (!verticalSettings.setValue(splitterPositionName(i), vertical[i]->position()))
                return failed();
        }
        if (!owner.setObjectID(QString::fromLatin1(settings_fields::horizontalSplitters), horizontalSettings.ID(),
                               false) ||
            !owner.setObjectID(QString::fromLatin1(settings_fields::verticalSplitters), verticalSettings.ID(), false))
            return failed();
        if (!guard.commit())
            return failed();
        return true;
    }

    static void load(Splitters const& splitters, AppSettingsObject const& settings)
    {
        for (std::size_t i = 0; i < splitters.size(); ++i) {
            auto const& splitter = splitters[i];
            splitter->setPosition(settings.getValue(splitterPositionName(i), splitter->position()).toDouble());
        }
    }

    static void spreadEvenly(Splitters const& splitters)
    {
        for (std::size_t i = 0; i < splitters.size(); ++i)
            splitters[i]->setPosition(static_cast<double>(i + 1) / static_cast<double>(splitters.size() + 1));
    }

    GridLayout& owner;
    misc::CursorShape cursor = misc::CursorShape::Arrow;
    SplitterPtr draggedVertical;
    SplitterPtr draggedHorizontal;
    LayoutItems items;
    // Left to right.
    Splitters const vertical;
    // Top to bottom.
    Splitters const horizontal;
    SplittersSettings horizontalSettings;
    SplittersSettings verticalSettings;
};

GridLayout::GridLayout(unsigned long rows, unsigned long columns)
{
    if (rows < 1 || rows > gridMaximumCount)
        throw std::runtime_error("Unsupported row count.");
    if (columns < 1 || columns > gridMaximumCount)
        throw std::runtime_error("Unsupported column count.");
    d = std::make_unique<Impl>(*this, rows, columns);
    d->layOut();
}

GridLayout::~GridLayout() = default;

void GridLayout::addItem(QSharedPointer<ILayoutItem> const& item)
{
    d->items.push_back(item);
    d->layOut();
    emit itemsChanged();
}

void GridLayout::removeItem(QSharedPointer<ILayoutItem> const& item)
{
    auto const found = std::find(d->items.begin(), d->items.end(), item);
    if (found == d->items.end())
        return;
    d->items.erase(found);
    d->layOut();
    emit itemsChanged();
}

std::size_t GridLayout::itemCount() const
{
    return d->items.size();
}

LayoutItems GridLayout::items() const
{
    return d->items;
}

void GridLayout::setItems(LayoutItems items)
{
    d->items = std::move(items);
    d->layOut();
    emit itemsChanged();
}

void GridLayout::restoreItems(LayoutItems items)
{
    // The cells come from the stored splitters, so a layer saved in this mode already lies on its cell; only a
    // layer that was saved elsewhere (in another mode) is put on its cell.
    d->items = std::move(items);
    d->layOut(true);
    emit itemsChanged();
}

bool GridLayout::hasMouseFocus() const
{
    return d->draggedVertical || d->draggedHorizontal;
}

bool GridLayout::mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers, bool)
{
    if (hasMouseFocus()) {
        if (d->draggedVertical)
            d->draggedVertical->setPosition(point.x());
        if (d->draggedHorizontal)
            d->draggedHorizontal->setPosition(point.y());
        d->layOut();
        return true;
    }

    bool const onVertical = !splitterAt(d->vertical, point).isNull();
    bool const onHorizontal = !splitterAt(d->horizontal, point).isNull();
    if (onVertical && onHorizontal)
        d->cursor = misc::CursorShape::SizeFDiag;
    else if (onVertical)
        d->cursor = misc::CursorShape::SizeHor;
    else if (onHorizontal)
        d->cursor = misc::CursorShape::SizeVer;
    else
        d->cursor = misc::CursorShape::Arrow;
    return true;
}

bool GridLayout::mouseLeftButtonPressEvent(QPointF const& point)
{
    bool const onItem = d->itemAt(point);
    d->draggedVertical = splitterAt(d->vertical, point);
    d->draggedHorizontal = splitterAt(d->horizontal, point);
    return onItem || hasMouseFocus();
}

void GridLayout::mouseLeftButtonReleaseEvent(QPointF const&)
{
    d->draggedVertical.reset();
    d->draggedHorizontal.reset();
    d->save();
}

void GridLayout::drawForUser(QPainter* painter, QRectF const& view) const
{
    painter->save();
    painter->setPen(QPen(QColor(255, 255, 255, 64), 1));
    for (auto const& splitter : d->vertical)
        splitter->draw(painter, view);
    for (auto const& splitter : d->horizontal)
        splitter->draw(painter, view);
    painter->restore();
}

misc::CursorShape GridLayout::cursorShape() const
{
    return d->cursor;
}

void GridLayout::resetItemPositions()
{
    Impl::spreadEvenly(d->horizontal);
    Impl::spreadEvenly(d->vertical);
    d->layOut();
    d->save();
}

std::size_t GridLayout::requiredItemCount() const
{
    return (d->horizontal.size() + 1) * (d->vertical.size() + 1);
}

void GridLayout::setResolution(QSize const&) {}

void GridLayout::loadFromSettings()
{
    d->horizontalSettings.load(getObjectID(QString::fromLatin1(Impl::settings_fields::horizontalSplitters)));
    d->verticalSettings.load(getObjectID(QString::fromLatin1(Impl::settings_fields::verticalSplitters)));
    Impl::load(d->horizontal, d->horizontalSettings);
    Impl::load(d->vertical, d->verticalSettings);
    d->layOut();
}

bool GridLayout::saveToSettings(bool full)
{
    if (!full)
        return true;
    return d->save();
}

} // namespace core::video::layout

#include "moc_grid_layout.cpp"
