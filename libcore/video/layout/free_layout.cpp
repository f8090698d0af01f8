#include "libcore/video/layout/free_layout.h"

#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/layout/border_snapper.h"
#include "libcore/video/mouse/portion.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <utility>

namespace core::video::layout {

// A namespace of its own keeps these names apart from the other files of the unity batch.
namespace free_layout {

using ItemPtr = QSharedPointer<ILayoutItem>;

// What tells the two free layouts apart.
struct Constants
{
    double minimumExtent;         // the least width or height a resize leaves, and the least part kept in view
    double maximumExtent;         // the most width or height a resize gives
    double draggedEdgeUpperBound; // where a dragged left or top edge stops going right or down
    double positionUpperBound;    // the largest x or y an item keeps
    char const* guideColor;
    std::size_t requiredItemCount;
    bool firstItemFillsFrame;
};

Constants const customableConstants{0.2, 1.0, 0.8, 0.8, "#17C0FF", 1, true};
Constants const globalConstants{0.06944444444444445, 3.0, 2.9305555555555554, 0.9305555555555556, "#FF4D00", 0, false};

namespace {

QRectF const wholeFrame(0.0, 0.0, 1.0, 1.0);
Sides const everySide{Side::Left, Side::Top, Side::Right, Side::Bottom, Side::Center};

// Qt's fuzzy comparison of doubles: relative, so 0 equals only 0.
bool fuzzyEqual(double a, double b)
{
    return std::fabs(a - b) * 1000000000000.0 <= std::min(std::fabs(a), std::fabs(b));
}

bool fuzzyEqual(QRectF const& a, QRectF const& b)
{
    return fuzzyEqual(a.x(), b.x()) && fuzzyEqual(a.y(), b.y()) && fuzzyEqual(a.width(), b.width()) &&
           fuzzyEqual(a.height(), b.height());
}

double bounded(double lo, double value, double hi)
{
    return std::max(lo, std::min(hi, value));
}

bool hasBit(mouse::Portion portion, mouse::Portion bit)
{
    return (static_cast<int>(portion) & static_cast<int>(bit)) != 0;
}

// The default places: a two-by-two arrangement (lower left, lower right, upper left, upper right), then three
// squares on the diagonal from lower left to upper right, over and over.
QRectF defaultSlot(std::size_t k)
{
    switch (k) {
    case 0:
        return QRectF(0.0354, 0.5, 0.4389, 0.443766);
    case 1:
        return QRectF(0.5118, 0.5, 0.4389, 0.443766);
    case 2:
        return QRectF(0.0354, 0.028117, 0.4389, 0.443766);
    case 3:
        return QRectF(0.5118, 0.028117, 0.4389, 0.443766);
    default:
        break;
    }
    double const step = 0.3283333333333333;
    double const j = static_cast<double>((k - 4) % 3);
    return QRectF(0.015 + j * step, 0.6716666666666666 - j * step, 0.3133333333333333, 0.3133333333333333);
}

} // namespace

// The behaviour both free layouts share; they differ only in their constants.
class Engine
{
public:
    Engine(Layout& owner, Constants const& constants) : m_owner(owner), m_constants(constants) {}

    void addItem(ItemPtr const& item)
    {
        m_items.push_back(item);
        place(item);
        emit m_owner.itemsChanged();
    }

    void removeItem(ItemPtr const& item)
    {
        auto const found = std::find(m_items.begin(), m_items.end(), item);
        if (found == m_items.end())
            return;
        if (m_current == item)
            m_current.reset();
        m_items.erase(found);
        emit m_owner.itemsChanged();
    }

    std::size_t itemCount() const { return m_items.size(); }
    LayoutItems items() const { return m_items; }

    // Only the items new to the list are placed. The others were placed when they came, and have moved since only
    // by the user's hand or were restored as saved: placing them again would undo that on every change of the list.
    void setItems(LayoutItems items)
    {
        LayoutItems const before = std::exchange(m_items, std::move(items));
        for (auto const& item : m_items) {
            if (std::find(before.begin(), before.end(), item) == before.end())
                place(item);
        }
        if (m_current && std::find(m_items.begin(), m_items.end(), m_current) == m_items.end())
            m_current.reset();
        emit m_owner.itemsChanged();
    }

    // Nothing is placed: a small item saved near an edge would otherwise land on a default place, and that place
    // would be written over the user's own.
    void restoreItems(LayoutItems items)
    {
        m_items = std::move(items);
        if (m_current && std::find(m_items.begin(), m_items.end(), m_current) == m_items.end())
            m_current.reset();
        emit m_owner.itemsChanged();
    }

    bool hasMouseFocus() const { return m_portion != mouse::Portion::Outside; }

    bool mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, bool moveAllowed)
    {
        if (m_portion != mouse::Portion::Outside && m_current)
            return drag(point, modifiers, moveAllowed);
        auto const [item, portion] = hitTest(point);
        m_cursor = item ? mouse::cursorShapeAtPortion(portion) : misc::CursorShape::Arrow;
        return !item.isNull();
    }

    bool mouseLeftButtonPressEvent(QPointF const& point)
    {
        auto const [item, portion] = hitTest(point);
        m_current = item;
        m_portion = portion;
        if (m_current)
            m_pressOffset = point - m_current->geometry().topLeft();
        return !m_current.isNull();
    }

    void mouseLeftButtonReleaseEvent(QPointF const&)
    {
        m_current.reset();
        m_portion = mouse::Portion::Outside;
    }

    void drawForUser(QPainter* painter, QRectF const& view)
    {
        if (!painter)
            return;
        // Snapping reaches five view pixels. An empty view has no pixels to go by: keep the last limits.
        if (view.width() > 0.0 && view.height() > 0.0) {
            m_horizontalSnapLimit = static_cast<float>(5.0 / view.width());
            m_verticalSnapLimit = static_cast<float>(5.0 / view.height());
        }
        for (auto const& item : m_items) {
            if (item && !item->isHidden())
                mouse::drawTransformableRect(painter, misc::relativePositionToGlobal(item->geometry(), view));
        }
        if (!m_current)
            return;
        QPen pen;
        pen.setColor(QColor(m_constants.guideColor));
        pen.setStyle(Qt::DashLine);
        painter->setPen(pen);
        for (auto const& line : m_snapper.snapLines())
            painter->drawPolyline(misc::relativePositionsToGlobal(line, view));
    }

    misc::CursorShape cursorShape() const { return m_cursor; }

    void resetItemPositions()
    {
        std::size_t k = 0;
        bool first = true;
        for (auto const& item : m_items) {
            if (first) {
                first = false;
                if (item)
                    item->placeByLayout(wholeFrame);
                continue;
            }
            if (item)
                item->placeByLayout(defaultSlot(k));
            ++k;
        }
    }

    std::size_t requiredItemCount() const { return m_constants.requiredItemCount; }
    void setResolution(QSize const& resolution) { m_resolution = resolution; }

private:
    // Keeps at least the minimum extent of an item (the whole item when it is smaller) inside the frame.
    double visible(double position, double extent) const
    {
        if (position + extent < m_constants.minimumExtent)
            return std::min(m_constants.positionUpperBound, m_constants.minimumExtent - extent);
        if (position > m_constants.positionUpperBound)
            return m_constants.positionUpperBound;
        return position;
    }

    QPointF visible(QPointF const& topLeft, QSizeF const& size) const
    {
        return QPointF(visible(topLeft.x(), size.width()), visible(topLeft.y(), size.height()));
    }

    // An item that is already in view keeps its place, whatever its size; any other goes to its default place.
    void place(ItemPtr const& item)
    {
        if (!item)
            return;
        QRectF const geometry = item->geometry();
        QPointF const inView = visible(geometry.topLeft(), geometry.size());
        if (!fuzzyEqual(inView.x(), geometry.x()) || !fuzzyEqual(inView.y(), geometry.y()))
            item->placeByLayout(defaultRect(item));
    }

    // The first slot that the run of earlier items lying exactly on their slots leaves free.
    QRectF defaultRect(ItemPtr const& item) const
    {
        auto walked = m_items.begin();
        if (m_constants.firstItemFillsFrame && walked != m_items.end()) {
            if (*walked == item)
                return wholeFrame;
            ++walked;
        }
        std::size_t k = 0;
        for (; walked != m_items.end(); ++walked) {
            if (*walked == item)
                return defaultSlot(k);
            if (*walked && fuzzyEqual((*walked)->geometry(), defaultSlot(k)))
                ++k;
        }
        return QRectF(0.0, 0.0, 0.0, 0.0);
    }

    std::pair<ItemPtr, mouse::Portion> hitTest(QPointF const& point) const
    {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            ItemPtr const& item = *it;
            if (!item || item->isHidden())
                continue;
            mouse::Portion const portion = mouse::portionAtPoint(item->geometry(), point);
            if (portion != mouse::Portion::Outside)
                return {item, portion};
        }
        return {ItemPtr(), mouse::Portion::Outside};
    }

    // Each edge step works on the rectangle the previous one left, so a corner resizes and snaps its two edges one
    // after the other. An extent is bounded before it snaps: the snap may take the edge a little past the bound.
    bool drag(QPointF const& point, Qt::KeyboardModifiers modifiers, bool moveAllowed)
    {
        m_snapper.setItems(m_items, m_current);
        m_snapper.clearSnapLines();

        double const m = m_constants.minimumExtent;
        double const M = m_constants.maximumExtent;
        double const E = m_constants.draggedEdgeUpperBound;
        float const hLimit = m_horizontalSnapLimit;
        float const vLimit = m_verticalSnapLimit;
        QRectF const original = m_current->geometry();
        double x = original.x(), y = original.y(), w = original.width(), h = original.height();

        if (hasBit(m_portion, mouse::Portion::Right)) {
            double const r = bounded(std::max(x + m, m), point.x(), x + M);
            w = r - x;
            double const dx = m_snapper.snapPosition(QRectF(x, y, w, h), hLimit, vLimit, {Side::Right}).x();
            w = r + dx - x;
        }
        if (hasBit(m_portion, mouse::Portion::Left)) {
            double const r = x + w;
            double const l = bounded(r - M, point.x(), std::min(r - m, E));
            x = l;
            w = r - l;
            double const dx = m_snapper.snapPosition(QRectF(x, y, w, h), hLimit, vLimit, {Side::Left}).x();
            x += dx;
            w -= dx;
        }
        if (hasBit(m_portion, mouse::Portion::Top)) {
            double const b = y + h;
            double const t = bounded(b - M, point.y(), std::min(b - m, E));
            y = t;
            h = b - t;
            double const dy = m_snapper.snapPosition(QRectF(x, y, w, h), hLimit, vLimit, {Side::Top}).y();
            y += dy;
            h -= dy;
        }
        if (hasBit(m_portion, mouse::Portion::Bottom)) {
            double const b = bounded(std::max(y + m, m), point.y(), y + M);
            h = b - y;
            double const dy = m_snapper.snapPosition(QRectF(x, y, w, h), hLimit, vLimit, {Side::Bottom}).y();
            h = b + dy - y;
        }
        if (hasBit(m_portion, mouse::Portion::Inside)) {
            // Such a drag belongs to the item's content.
            if (!moveAllowed)
                return true;
            QPointF corner = point - m_pressOffset;
            corner += m_snapper.snapPosition(QRectF(corner, QSizeF(w, h)), hLimit, vLimit, everySide);
            corner = visible(corner, QSizeF(w, h));
            x = corner.x();
            y = corner.y();
        }

        QRectF rect(x, y, w, h);
        if (modifiers == Qt::ShiftModifier)
            rect = m_current->correctGeometryWithAspectRatio(rect, m_portion);
        else if (modifiers == Qt::ControlModifier)
            rect = squared(rect);

        if (!fuzzyEqual(rect, original)) {
            rect.moveTopLeft(visible(rect.topLeft(), rect.size()));
            m_current->setGeometry(rect);
        }
        return true;
    }

    // Square in output pixels, anchored at the grabbed edge's centre or at the corner opposite the grabbed one.
    QRectF squared(QRectF const& rect) const
    {
        // Without a frame size there are no pixels to make square in.
        if (m_resolution.width() <= 0 || m_resolution.height() <= 0)
            return rect;
        double const width = m_resolution.width();
        double const height = m_resolution.height();
        double const X = rect.x() * width, Y = rect.y() * height, W = rect.width() * width, H = rect.height() * height;
        QRectF square;
        switch (m_portion) {
        case mouse::Portion::Left:
        case mouse::Portion::Right:
            square = QRectF(X, Y + H / 2 - W / 2, W, W);
            break;
        case mouse::Portion::Top:
        case mouse::Portion::Bottom:
            square = QRectF(X + W / 2 - H / 2, Y, H, H);
            break;
        case mouse::Portion::TopLeft: {
            double const S = std::min(W, H);
            square = QRectF(X + W - S, Y + H - S, S, S);
            break;
        }
        case mouse::Portion::TopRight: {
            double const S = std::min(W, H);
            square = QRectF(X, Y + H - S, S, S);
            break;
        }
        case mouse::Portion::BottomLeft: {
            double const S = std::min(W, H);
            square = QRectF(X + W - S, Y, S, S);
            break;
        }
        case mouse::Portion::BottomRight: {
            double const S = std::min(W, H);
            square = QRectF(X, Y, S, S);
            break;
        }
        default:
            return rect;
        }
        return QRectF(square.x() / width, square.y() / height, square.width() / width, square.height() / height);
    }

    Layout& m_owner;
    Constants const& m_constants;
    QPointF m_pressOffset;
    ItemPtr m_current;
    LayoutItems m_items;
    mouse::Portion m_portion = mouse::Portion::Outside;
    misc::CursorShape m_cursor = misc::CursorShape::Arrow;
    QSize m_resolution{-1, -1};
    // Five view pixels once drawn; until then a fiftieth of the frame.
    float m_horizontalSnapLimit = 0.02f;
    float m_verticalSnapLimit = 0.02f;
    BorderSnapper m_snapper;
};

} // namespace free_layout

struct CustomableLayout::Impl : free_layout::Engine
{
    explicit Impl(Layout& owner) : Engine(owner, free_layout::customableConstants) {}
};

struct GlobalLayout::Impl : free_layout::Engine
{
    explicit Impl(Layout& owner) : Engine(owner, free_layout::globalConstants) {}
};

CustomableLayout::CustomableLayout() : d(std::make_unique<Impl>(*this)) {}

CustomableLayout::~CustomableLayout() = default;

void CustomableLayout::addItem(QSharedPointer<ILayoutItem> const& item)
{
    d->addItem(item);
}

void CustomableLayout::removeItem(QSharedPointer<ILayoutItem> const& item)
{
    d->removeItem(item);
}

std::size_t CustomableLayout::itemCount() const
{
    return d->itemCount();
}

LayoutItems CustomableLayout::items() const
{
    return d->items();
}

void CustomableLayout::setItems(LayoutItems items)
{
    d->setItems(std::move(items));
}

void CustomableLayout::restoreItems(LayoutItems items)
{
    d->restoreItems(std::move(items));
}

bool CustomableLayout::hasMouseFocus() const
{
    return d->hasMouseFocus();
}

bool CustomableLayout::mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, bool moveAllowed)
{
    return d->mouseMoveEvent(point, modifiers, moveAllowed);
}

bool CustomableLayout::mouseLeftButtonPressEvent(QPointF const& point)
{
    return d->mouseLeftButtonPressEvent(point);
}

void CustomableLayout::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    d->mouseLeftButtonReleaseEvent(point);
}

void CustomableLayout::drawForUser(QPainter* painter, QRectF const& view) const
{
    d->drawForUser(painter, view);
}

misc::CursorShape CustomableLayout::cursorShape() const
{
    return d->cursorShape();
}

void CustomableLayout::resetItemPositions()
{
    d->resetItemPositions();
}

std::size_t CustomableLayout::requiredItemCount() const
{
    return d->requiredItemCount();
}

void CustomableLayout::setResolution(QSize const& resolution)
{
    d->setResolution(resolution);
}

GlobalLayout::GlobalLayout() : d(std::make_unique<Impl>(*this)) {}

GlobalLayout::~GlobalLayout() = default;

void GlobalLayout::addItem(QSharedPointer<ILayoutItem> const& item)
{
    d->addItem(item);
}

void GlobalLayout::removeItem(QSharedPointer<ILayoutItem> const& item)
{
    d->removeItem(item);
}

std::size_t GlobalLayout::itemCount() const
{
    return d->itemCount();
}

LayoutItems GlobalLayout::items() const
{
    return d->items();
}

void GlobalLayout::setItems(LayoutItems items)
{
    d->setItems(std::move(items));
}

void GlobalLayout::restoreItems(LayoutItems items)
{
    d->restoreItems(std::move(items));
}

bool GlobalLayout::hasMouseFocus() const
{
    return d->hasMouseFocus();
}

bool GlobalLayout::mouseMoveEvent(QPointF const& point, Qt::KeyboardModifiers modifiers, bool moveAllowed)
{
    return d->mouseMoveEvent(point, modifiers, moveAllowed);
}

bool GlobalLayout::mouseLeftButtonPressEvent(QPointF const& point)
{
    return d->mouseLeftButtonPressEvent(point);
}

void GlobalLayout::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    d->mouseLeftButtonReleaseEvent(point);
}

void GlobalLayout::drawForUser(QPainter* painter, QRectF const& view) const
{
    d->drawForUser(painter, view);
}

misc::CursorShape GlobalLayout::cursorShape() const
{
    return d->cursorShape();
}

void GlobalLayout::resetItemPositions()
{
    d->resetItemPositions();
}

std::size_t GlobalLayout::requiredItemCount() const
{
    return d->requiredItemCount();
}

void GlobalLayout::setResolution(QSize const& resolution)
{
    d->setResolution(resolution);
}

} // namespace core::video::layout

#include "moc_free_layout.cpp"
