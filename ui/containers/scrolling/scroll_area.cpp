/*
 * Scrolls one content widget by moving it inside a clipping viewport, to minus the viewed position
 * along the axis. The wheel, both kinds of bar, drag ticks, animated scrolls and direct jumps
 * change that position and end in placeContent(), which lays the content out and clamps the
 * position to the range. updateBar() then carries the result to whichever bar exists. An event
 * filter repeats both steps when the content's size or hints change. Animated scrolls share one
 * number and a mode, and signals that arrive after the mode has gone idle are dropped.
 */
#include "ui/containers/scrolling/scroll_area.h"

#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_bar.h"
#include "ui/controls/scroll.h"
#include "ui/helpers/animation/number.h"

#include <QBoxLayout>
#include <QDragMoveEvent>
#include <QMargins>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace ui::containers::scrolling {

namespace {

// Four pixels every 12 ms come to roughly 330 pixels a second while the pointer stays in the band.
int const dragScrollIntervalMs = 12;
int const dragScrollStep = 4;
// The band near either end, in pixels, in which a drag tick moves the content.
int const dragScrollBand = 12;

} // namespace

// Holds the area's state and does the scrolling. It is also the event filter on the viewport, the
// content and the content's direct children, and the receiver of the bars', timer's and
// animation's signals.
class ScrollArea::Impl : public QObject
{
public:
    enum class AutoScroll
    {
        idle,
        toWidget,
        toPosition,
    };

    // The padding lies across the scroll axis and the edge zone along it, so for one orientation
    // they are scaled by different DPI axes.
    Impl(ScrollArea* area, Qt::Orientation orientation)
        : area(area), orientation(orientation), viewport(new QWidget(area)), bar(new ScrollBar(orientation, area)),
          scrollPadding(orientation == Qt::Horizontal ? int(ui::common::types::DPIY(3))
                                                      : int(ui::common::types::DPIX(3))),
          dragEdgeZone(orientation == Qt::Horizontal ? int(ui::common::types::DPIX(12))
                                                     : int(ui::common::types::DPIY(12)))
    {}

    bool vertical() const { return orientation == Qt::Vertical; }
    int along(QSize const& size) const { return vertical() ? size.height() : size.width(); }
    int along(QPoint const& point) const { return vertical() ? point.y() : point.x(); }
    int viewLength() const { return along(viewport->size()); }

    // The size the content is laid out at: the viewport across the axis, the content's own hint along it, grown to
    // the viewport when the content asks to expand.
    QSize contentExtent() const
    {
        QSize const hint = content->sizeHint();
        QSizePolicy const policy = content->sizePolicy();
        QSize const view = viewport->size();
        // Expanding and MinimumExpanding carry the first flag, Ignored the second. A Preferred
        // content has neither and keeps the length of its hint even when the view is longer.
        int const grows = QSizePolicy::ExpandFlag | QSizePolicy::IgnoreFlag;
        QSize extent;
        if (vertical()) {
            int height = hint.height();
            if (policy.verticalPolicy() & grows)
                height = std::max(height, view.height());
            // Wrapping content gets taller as the view gets narrower, so its height is asked for
            // at the view's width. With a hint of 80 and 200 needed at that width, the height
            // becomes 200.
            if (content->hasHeightForWidth())
                height = std::max(height, content->heightForWidth(view.width()));
            extent = QSize(view.width(), height);
        } else {
            int width = hint.width();
            if (policy.horizontalPolicy() & grows)
                width = std::max(width, view.width());
            extent = QSize(width, view.height());
        }
        // What resize() makes of it anyway: a widget without a hint still has its minimum and maximum sizes.
        return extent.expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
    }

    // Worked out from the hints rather than the widget's present size, so the range is right even
    // before placeContent() has resized the content.
    int contentLength() const { return content ? along(contentExtent()) : 0; }
    // Content of 500 in a view of 200 can move by 300; shorter content by 0. The lower bound of 0
    // also keeps the limits of std::clamp() in order.
    int scrollRange() const { return std::max(0, contentLength() - viewLength()); }
    int clampToRange(int position) const { return std::clamp(position, 0, scrollRange()); }

    void placeContent()
    {
        if (!content)
            return;
        QSize const extent = contentExtent();
        // Short content takes the whole viewport from its origin, so there is no offset to apply.
        if (stretchingWidget && along(extent) < viewLength()) {
            content->setGeometry(viewport->rect());
            return;
        }
        // On a visible widget this delivers a resize event, which the filter answers with a nested
        // call to this method. That call finds the size already set, which ends the recursion.
        content->resize(extent);
        // The range may have shrunk since the position was set: if it falls from 300 to 100,
        // position 250 becomes 100. Drag ticks rely on this too, as they add their step unchecked.
        viewedPos = clampToRange(viewedPos);
        content->move(vertical() ? QPoint(0, -viewedPos) : QPoint(-viewedPos, 0));
    }

    void updateBar()
    {
        // Comes before the check of the area's own bar, because an area with the styled bar has
        // none and returns there.
        updateStyledBar();
        if (!bar)
            return;
        if (!content) {
            bar->hideSlider();
            return;
        }
        int const length = contentLength();
        int const view = viewLength();
        if (length > view) {
            bar->showSlider();
            if (scrollBarHiddable)
                bar->show();
            // The bar works in shares, not pixels. A view of 200 over 500 gives a slider length of
            // 0.4, and position 150 of the range 300 gives 0.5. Inside this branch the range is
            // above zero, so the division is defined.
            bar->setSliderLength(double(view) / length);
            bar->setSliderPos(double(viewedPos) / (length - view));
        } else {
            bar->hideSlider();
            if (scrollBarHiddable)
                bar->hide();
        }
    }

    // The styled bar follows the content as a QScrollBar: a page is the view, the range what lies beyond it. Its
    // own signals are held back, so that only the user's moves come back as scrolls.
    void updateStyledBar()
    {
        if (!styledBar)
            return;
        if (!content) {
            styledBar->hide();
            return;
        }
        int const view = viewLength();
        // Read from the widget's actual size, unlike contentLength(), so the content has to be
        // placed before the bar is updated.
        int const length = along(content->size());
        QSignalBlocker const blocker(styledBar.data());
        styledBar->setPageStep(view);
        styledBar->setRange(0, std::max(0, length - view));
        styledBar->setSliderPosition(viewedPos);
        styledBar->setVisible(length > view);
    }

    void styledBarMoved(int position)
    {
        // The user's hand on the bar wins over a running animation, which would otherwise pull the
        // content away again with its next value.
        cancelAutoScrolling();
        applyPosition(clampToRange(position));
    }

    void updateScrollBarGeometry()
    {
        // The bars are not in the layout but lie over the content, so their geometry is set by
        // hand on each resize of the area.
        if (styledBar)
            styledBar->setGeometry(area->width() - styledBar->width(), 0, styledBar->width(), area->height());
        if (!bar)
            return;
        // The thickness changes while the bar grows or shrinks, which is why the constructor
        // connects that change to this method. At an area height of 100, a thickness of 4 and a
        // padding of 3, a horizontal bar sits at y = 93.
        int const t = bar->currentThickness();
        int const p = scrollPadding;
        if (vertical())
            bar->setGeometry(area->width() - t - p, 0, t, area->height());
        else
            bar->setGeometry(0, area->height() - t - p, area->width(), t);
    }

    // Moves the content to a position already within the range and tells the area.
    void applyPosition(int position)
    {
        if (position == viewedPos)
            return;
        // Stored before the hook runs, so an override that reads viewedPos() sees the new value.
        // The content widget itself still stands at its old place at that moment.
        viewedPos = position;
        area->viewedPosChanged(viewedPos);
        placeContent();
        updateBar();
    }

    void scrollBarScrolled()
    {
        // Turns the slider's share back into pixels: 0.5 of a range of 300 is 150. The signal is
        // queued, so the bar or the content may be gone by now, which gives 0. The bar already
        // shows this position and is not updated again.
        viewedPos = bar && content ? int((along(content->size()) - viewLength()) * bar->sliderPos()) : 0;
        placeContent();
    }

    // An empty area stands at the start: a position left over from the lost content would take the next wheel turn.
    void widgetDestroyed()
    {
        content = nullptr;
        viewedPos = 0;
        placeContent();
        updateBar();
    }

    // Forgets the destination and stops the progress where it is. The progress's own landing on its destination
    // is not let through: an animated scroll the user has taken over must not move the content any more.
    void cancelAutoScrolling()
    {
        forgetDestination();
        // The blocker below holds back new signals only. Values queued earlier still arrive, and
        // it is this idle mode that makes their handlers ignore them.
        autoScroll = AutoScroll::idle;
        QSignalBlocker const blocker(&autoScrollProgress);
        autoScrollProgress.stop();
    }

    void forgetDestination()
    {
        // Without the disconnect, the later death of a former destination would cancel a scroll
        // that has nothing to do with it.
        if (destination)
            disconnect(destination, &QObject::destroyed, this, &Impl::destinationDestroyed);
        destination = nullptr;
    }

    void destinationDestroyed()
    {
        // Cleared first, so that forgetDestination() does not try to disconnect from the dying
        // widget.
        destination = nullptr;
        cancelAutoScrolling();
    }

    // Where a widget scroll ends: the widget's far edge on the area's far edge, never before the start.
    int widgetTarget() const
    {
        // Given in content coordinates, so the result does not depend on how far the content is
        // scrolled. With an area 200 long, a widget ending at 450 gives 250, and one ending at 150
        // gives 0. mapTo() needs the content to be an ancestor, which autoScrollToWidget() has
        // checked.
        QPoint const farCorner = destination->mapTo(content, QPoint(destination->width(), destination->height()));
        return std::max(0, along(farCorner) - along(area->size()));
    }

    void autoScrollingValueChanged()
    {
        // Values from a stopped run arrive late; only a running scroll moves the content.
        if (autoScroll == AutoScroll::idle || !autoScrollProgress.isAnimationRunning() || !content)
            return;
        double const progress = autoScrollProgress.currentValue();
        int position = 0;
        if (autoScroll == AutoScroll::toWidget) {
            if (!destination)
                return;
            // Here the progress is a share of the way: from 100 to a target of 250, a progress of
            // 0.4 gives 160. The target is worked out anew at each step, so the scroll still
            // arrives if the layout moves the widget meanwhile.
            position = int(autoScrollStart + progress * (widgetTarget() - autoScrollStart));
        } else {
            // Here the progress is the position itself, in pixels.
            position = int(progress);
        }
        applyPosition(clampToRange(position));
    }

    void onAutoScrollAnimationFinished()
    {
        // A finish that arrives while a newer run goes on, or after the scroll was cancelled, is stale.
        if (autoScroll == AutoScroll::idle || autoScrollProgress.isAnimationRunning())
            return;
        AutoScroll const finished = autoScroll;
        autoScroll = AutoScroll::idle;
        if (content) {
            // The final move belongs here: the last value is delivered through the queue, and once
            // the animation has stopped autoScrollingValueChanged() turns it away.
            if (finished == AutoScroll::toWidget && destination)
                applyPosition(clampToRange(widgetTarget()));
            else if (finished == AutoScroll::toPosition)
                applyPosition(clampToRange(int(autoScrollProgress.destinationValue())));
        }
        forgetDestination();
    }

    void scrollTimeOut()
    {
        if (!bar)
            return;
        // The tick uses the last known pointer position, so the content keeps moving while the
        // pointer rests near an end. Leaving the band stops the timer, and the next drag move near
        // an end starts it again.
        int const c = along(dragCursorPos);
        if (c < dragScrollBand) {
            viewedPos -= dragScrollStep;
        } else if (viewLength() - c < dragScrollBand) {
            viewedPos += dragScrollStep;
        } else {
            dragScrollTimer.stop();
            return;
        }
        placeContent();
        updateBar();
    }

    void dragMoved(QWidget* watched, QDragMoveEvent const* event)
    {
        // The event's position is relative to the widget that received it, which may be a child of
        // the content, so it is mapped to the area before being compared with its ends.
        dragCursorPos = watched->mapTo(area, event->pos());
        int const c = along(dragCursorPos);
        // An active timer is left alone. Restarting it on each move would push the next tick back
        // for as long as the pointer keeps moving.
        if ((c < dragEdgeZone || along(area->size()) - c < dragEdgeZone) && !dragScrollTimer.isActive())
            dragScrollTimer.start(dragScrollIntervalMs);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            // The content's direct children are watched as well, but for drags; their resizes
            // match neither branch.
            if (watched == content) {
                placeContent();
                updateBar();
                // The area's own size hints are taken from the content, so the parent's layout has
                // to ask for them again.
                area->updateGeometry();
                emit area->widgetSizeChanged();
            } else if (watched == viewport && event->type() == QEvent::LayoutRequest) {
                // Content whose hint changes reports to its parent widget. The viewport has no
                // layout of its own, so the request arrives here as an event.
                placeContent();
                updateBar();
                area->updateGeometry();
            }
            break;
        case QEvent::DragMove:
            if (watched->isWidgetType())
                dragMoved(static_cast<QWidget*>(watched), static_cast<QDragMoveEvent*>(event));
            break;
        case QEvent::DragLeave:
        case QEvent::Drop:
            dragScrollTimer.stop();
            break;
        default:
            break;
        }
        // The filter only observes; each event goes on to the widget it was meant for.
        return false;
    }

    ScrollArea* const area;
    Qt::Orientation const orientation;
    QWidget* const viewport;
    // Guarded pointers: the content and the bars are widgets that can be deleted elsewhere, and
    // then read as null here.
    QPointer<QWidget> content;
    QPointer<ScrollBar> bar;
    QPointer<ui::controls::Scroll> styledBar;
    // Every wheel turn stays with the area, also one it cannot follow at its ends.
    bool keepsWheel = false;
    bool scrollBarHiddable = false;
    int scrollPadding;
    QPoint dragCursorPos;
    QTimer dragScrollTimer;
    double scrollingSpeedMultiplier = 1.0;
    bool stretchingWidget = false;
    int viewedPos = 0;
    int const dragEdgeZone;
    int autoScrollDuration = 200;
    // Its unit depends on the mode: a share from 0 to 1 on the way to a widget, pixels on the way
    // to a position.
    ui::helpers::animation::Number autoScrollProgress{0.0};
    QPointer<QWidget> destination;
    int autoScrollStart = -1;
    AutoScroll autoScroll = AutoScroll::idle;
};

ScrollArea::ScrollArea(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), d(new Impl(this, orientation))
{
    if (orientation == Qt::Vertical)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    else
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFocusPolicy(Qt::WheelFocus);

    d->viewport->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->viewport->setFocusPolicy(Qt::NoFocus);
    d->viewport->installEventFilter(d);
    // With a single item the direction makes no difference; the layout just keeps the viewport at
    // the area's full size. The bar stays out of it and so takes no room from the content.
    QBoxLayout* const layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                                             : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->viewport);

    d->bar->hideSlider();
    d->bar->raise();
    connect(d->bar, &ScrollBar::sliderMoved, d, &Impl::scrollBarScrolled, Qt::QueuedConnection);
    connect(d->bar, &ScrollBar::currentThicknessChanged, d, &Impl::updateScrollBarGeometry, Qt::QueuedConnection);
    // Direct, while the slider's moves are queued: the animation is cancelled at once, before the
    // content follows the user's move.
    connect(d->bar, &ScrollBar::scrolledByUser, d, &Impl::cancelAutoScrolling, Qt::DirectConnection);
    connect(&d->dragScrollTimer, &QTimer::timeout, d, &Impl::scrollTimeOut);
    // Through the queue, values and finishes can arrive after their run was stopped or replaced,
    // which is why both handlers check the mode and whether the animation is running.
    connect(&d->autoScrollProgress, &ui::helpers::animation::Number::valueChanged, d, &Impl::autoScrollingValueChanged,
            Qt::QueuedConnection);
    connect(&d->autoScrollProgress, &ui::helpers::animation::Number::finished, d, &Impl::onAutoScrollAnimationFinished,
            Qt::QueuedConnection);
}

ScrollArea::~ScrollArea()
{
    // The content goes with the viewport after the Impl; it must not call back into it.
    if (d->content)
        disconnect(d->content, nullptr, d, nullptr);
    delete d;
    d = nullptr;
}

ScrollArea* ScrollArea::createDefault(QWidget* parent)
{
    return new ScrollArea(Qt::Vertical, parent);
}

ScrollArea* ScrollArea::createWithThinSlider(QWidget* parent)
{
    ScrollArea* const area = createDefault(parent);
    area->setScrollThickness(ui::common::types::DPIX(2), ui::common::types::DPIX(4));
    return area;
}

ScrollArea* ScrollArea::createHorizontalDefault(QWidget* parent)
{
    return new ScrollArea(Qt::Horizontal, parent);
}

ScrollArea* ScrollArea::createWithStyledBar(QWidget* parent)
{
    ScrollArea* const area = createDefault(parent);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Has to come before the styled bar is stored, since deleteScrollBar() deletes that one as
    // well.
    area->deleteScrollBar();
    auto* const bar = new ui::controls::Scroll(Qt::Vertical, area);
    bar->setFixedWidth(int(ui::common::types::DPIX(8)));
    int const side = int(ui::common::types::DPIX(2));
    int const end = int(ui::common::types::DPIX(5));
    bar->setContentsMargins(side, end, side, end);
    bar->hide();
    bar->raise();
    area->d->styledBar = bar;
    // updateStyledBar() blocks the bar's signals while it writes the position back, so this
    // connection does not loop.
    connect(bar, &QScrollBar::valueChanged, area->d, &Impl::styledBarMoved, Qt::DirectConnection);
    area->setScrollingSpeedMultiplier(0.1);
    area->d->keepsWheel = true;
    area->setStretchingWidget(true);
    area->d->updateScrollBarGeometry();
    return area;
}

void ScrollArea::setWidget(QWidget* widget)
{
    QWidget* const previous = d->content;
    // Empty during the exchange, so that events set off by the reparenting are not taken for
    // changes of the current content.
    d->content = nullptr;
    // The new content is taken out of the old one first, so that deleting the old one cannot take it along.
    if (widget)
        widget->setParent(d->viewport);
    // Setting the same widget again keeps it and only returns it to the start.
    if (previous && previous != widget) {
        // Drops the connection to widgetDestroyed(), which would otherwise run during the delete
        // below.
        disconnect(previous, nullptr, d, nullptr);
        delete previous;
    }
    d->content = widget;
    if (!widget) {
        d->viewedPos = 0;
        d->updateBar();
        return;
    }
    widget->installEventFilter(d);
    // Lets drags over the content's children reach the filter. Only the direct children present
    // now are covered, not deeper ones or those added later.
    for (QWidget* const child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->installEventFilter(d);
    d->viewedPos = 0;
    widget->show();
    d->placeContent();
    d->updateBar();
    widgetSetted();
    // Unique, so that setting the same widget again does not connect it twice.
    connect(widget, &QObject::destroyed, d, &Impl::widgetDestroyed, Qt::UniqueConnection);
}

QWidget* ScrollArea::widget() const
{
    return d->content;
}

QSize ScrollArea::sizeHint() const
{
    if (!d->content)
        return QSize(-1, -1);
    QWidget const* const w = d->content;
    // The order decides conflicts: the minimum size is applied last and wins. A hint of 80 with a
    // maximum of 60 and a minimum of 70 gives 70.
    return w->sizeHint().expandedTo(w->minimumSizeHint()).boundedTo(w->maximumSize()).expandedTo(w->minimumSize());
}

QSize ScrollArea::minimumSizeHint() const
{
    if (!d->content)
        return QSize(-1, -1);
    QWidget const* const w = d->content;
    return w->minimumSize().expandedTo(w->minimumSizeHint()).boundedTo(w->maximumSize()).expandedTo(w->minimumSize());
}

bool ScrollArea::hasHeightForWidth() const
{
    return d->content && d->content->hasHeightForWidth();
}

int ScrollArea::heightForWidth(int width) const
{
    return d->content ? d->content->heightForWidth(width) : -1;
}

int ScrollArea::viewedPos() const
{
    return d->viewedPos;
}

void ScrollArea::moveViewedPos(int position)
{
    position = d->clampToRange(position);
    if (position == d->viewedPos)
        return;
    d->viewedPos = position;
    // Called before the content moves, so an override should go by the position, not by the
    // content's geometry.
    viewedPosChanged(position);
    d->placeContent();
    d->updateBar();
}

int ScrollArea::insideWidgetLength() const
{
    return d->content ? d->along(d->content->size()) : -1;
}

void ScrollArea::updateScrollArea()
{
    d->placeContent();
    d->updateBar();
}

void ScrollArea::autoScrollToWidget(QWidget* widget)
{
    if (!d->content || !widget || !d->content->isAncestorOf(widget))
        return;
    // Comes first because it also clears the mode and the destination, which are set anew below.
    d->cancelAutoScrolling();
    connect(widget, &QObject::destroyed, d, &Impl::destinationDestroyed);
    d->destination = widget;
    d->autoScrollStart = d->viewedPos;
    d->autoScroll = Impl::AutoScroll::toWidget;
    // Puts the number back to the start; after an earlier widget scroll it would still stand at 1
    // and have no way to go.
    d->autoScrollProgress.setValue(0.0);
    d->autoScrollProgress.transToValue(1.0, d->autoScrollDuration);
}

void ScrollArea::scrollToRectAtTop(QRect const& rect)
{
    // A running widget scroll would read the progress in pixels as a share of its way: it gives way to this one.
    d->cancelAutoScrolling();
    int const target = d->vertical() ? rect.top() : rect.left();
    if (target == d->viewedPos)
        return;
    d->autoScrollStart = d->viewedPos;
    d->autoScroll = Impl::AutoScroll::toPosition;
    // Starts at the current position, as this scroll animates pixels. The target is not clamped
    // here but at each step: one of 400 in a range of 300 ends at 300.
    d->autoScrollProgress.setValue(d->viewedPos);
    d->autoScrollProgress.transToValue(target, d->autoScrollDuration);
}

void ScrollArea::setAutoScrollDuration(int milliseconds)
{
    d->autoScrollDuration = milliseconds;
}

void ScrollArea::setScrollingSpeedMultiplier(double multiplier)
{
    // A factor of 0 would leave the wheel without effect.
    d->scrollingSpeedMultiplier = multiplier == 0.0 ? 1.0 : multiplier;
}

void ScrollArea::setStretchingWidget(bool stretching)
{
    d->stretchingWidget = stretching;
    d->placeContent();
    d->updateBar();
}

void ScrollArea::setScrollBarHiddable(bool hiddable)
{
    d->scrollBarHiddable = hiddable;
    d->updateBar();
}

void ScrollArea::setScrollPadding(int padding)
{
    d->scrollPadding = padding;
    d->updateScrollBarGeometry();
}

void ScrollArea::setScrollThickness(int thickness, int hoveredThickness)
{
    if (!d->bar)
        return;
    d->bar->setThickness(thickness);
    d->bar->setHoveredThickness(hoveredThickness);
}

void ScrollArea::setScrollBackColor(QColor const& color)
{
    if (d->bar)
        d->bar->setBackColor(color);
}

void ScrollArea::setBackgroundHidable(bool hidable)
{
    if (d->bar)
        d->bar->setBackgroundHidable(hidable);
}

void ScrollArea::setSliderColors(ui::common::ColorTable const& colors)
{
    if (d->bar)
        d->bar->setSliderColors(colors);
}

void ScrollArea::setSliderRounded(bool rounded)
{
    if (d->bar)
        d->bar->setRounded(rounded);
}

void ScrollArea::setScrollBarMargins(QMargins const& margins)
{
    if (d->styledBar)
        d->styledBar->setContentsMargins(margins);
}

void ScrollArea::deleteScrollBar()
{
    // Either bar may already be gone; deleting null does nothing. The other methods test these
    // pointers before they use a bar.
    delete d->bar.data();
    d->bar = nullptr;
    delete d->styledBar.data();
    d->styledBar = nullptr;
}

void ScrollArea::wheelEvent(QWheelEvent* event)
{
    // Qt reports a turn away from the user as positive, which has to bring the content back
    // towards its start, hence the minus. The vertical wheel angle drives horizontal areas too.
    int const step = int(-d->scrollingSpeedMultiplier * event->angleDelta().y());
    int const target = d->clampToRange(d->viewedPos + step);
    // An area at its end lets the wheel pass on to its parent, unless it keeps every turn.
    event->setAccepted(target != d->viewedPos || d->keepsWheel);
    if (target != d->viewedPos) {
        d->viewedPos = target;
        d->placeContent();
        d->updateBar();
        viewedPosChanged(target);
    }
    // A wheel turn ends a running animation even when the position could not change.
    d->cancelAutoScrolling();
}

void ScrollArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->updateScrollBarGeometry();
    d->placeContent();
    d->updateBar();
}

void ScrollArea::viewedPosChanged(int) {}

void ScrollArea::widgetSetted() {}

} // namespace ui::containers::scrolling

#include "moc_scroll_area.cpp"
