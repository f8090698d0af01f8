/*
 * Shows a caller's widget in a popup window with an arrow that points at an anchor widget or
 * rectangle. The public methods hand over to the window, Balloon::Impl, which keeps the content,
 * the anchor and the bounds as plain pointers and drops each of them when the widget reports its
 * destruction. relocate() is the centre: it tries the sides of the anchor in turn through
 * calcPlacement(), then sets the window's geometry, the content's place in it and the arrow that
 * painting reads later. The content has to be set before show(), which does nothing without it. In
 * hover mode, enter and leave events of the window and the anchor run a timer that hides the
 * balloon once the pointer is over neither.
 */
#include "ui/controls/balloon.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/base_popup.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mac/native_window.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/screens.h"

#include <QBrush>
#include <QCursor>
#include <QEvent>
#include <QLayout>
#include <QMargins>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui::controls {

namespace {

QSize balloonArrowSize(Qt::Edge edge)
{
    // Both sizes are worked out at the first call and kept from then on. Fractions are rounded up:
    // where the scaled height comes to 5.5, the arrow is 6 pixels high.
    static QSize const across(static_cast<int>(std::ceil(static_cast<double>(14.0_dpx))),
                              static_cast<int>(std::ceil(static_cast<double>(5.5_dpy))));
    static QSize const along(static_cast<int>(std::ceil(static_cast<double>(5.5_dpx))),
                             static_cast<int>(std::ceil(static_cast<double>(14.0_dpy))));
    return edge == Qt::TopEdge || edge == Qt::BottomEdge ? across : along;
}

// A translucent colour as it looks over the night ground, made opaque.
QColor opaqueOver(QColor const& colour)
{
    // Each channel is blended by the alpha and rounded to the nearest integer by the added half.
    // For the default background, red 43 at alpha 0.898 over the ground's 24 gives 38.63 + 2.44 =
    // 41.07, hence 41.
    double const a = colour.alphaF();
    QColor const ground(0x18, 0x1A, 0x1B);
    auto mix = [a](int top, int below) { return static_cast<int>(top * a + below * (1.0 - a) + 0.5); };
    return QColor(mix(colour.red(), ground.red()), mix(colour.green(), ground.green()),
                  mix(colour.blue(), ground.blue()));
}

// What the shadow takes round the content on each side: half its blur window, shifted 2 points down.
QMargins balloonShadowMargins()
{
    // The strength 3 is the one the constructor gives the shadow; the two have to change together,
    // or the margin no longer fits the blur. With a half window of 9 and an offset of (0, 2) the
    // margins are 9 left, 7 top, 9 right and 11 bottom.
    int const m = ui::helpers::gauss_window_width(ui::helpers::considerDpiX(3)) / 2;
    QPoint const o = ui::helpers::considerDpi(QPoint(0, 2));
    return QMargins(std::max(0, m - o.x()), std::max(0, m - o.y()), std::max(0, m + o.x()), std::max(0, m + o.y()));
}

// The order in which relocate() tries the sides: the requested one, its opposite, then the two
// across.
QVector<Qt::Edge> balloonEdges(Qt::Edge requested)
{
    switch (requested) {
    case Qt::TopEdge:
        return {Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge};
    case Qt::BottomEdge:
        return {Qt::BottomEdge, Qt::TopEdge, Qt::LeftEdge, Qt::RightEdge};
    case Qt::LeftEdge:
        return {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge};
    case Qt::RightEdge:
        return {Qt::RightEdge, Qt::LeftEdge, Qt::TopEdge, Qt::BottomEdge};
    }
    return {requested};
}

// QRect's right and bottom are inclusive, so a single pixel has right equal to left and passes,
// while a default QRect, with right at -1, fails. The callers take a failing rectangle as "none
// given".
bool isValidRect(QRect const& rect)
{
    return rect.right() >= rect.left() && rect.bottom() >= rect.top();
}

} // namespace

class Balloon::Impl : public BasePopup
{
public:
    // One candidate position, in global coordinates. The content rectangle leaves out the shadow's
    // margin, which relocate() adds afterwards.
    struct Placement
    {
        QRect content;
        QRect arrow;
        Qt::Edge edge;
    };

    Impl(Balloon* owner, bool toolWindow);
    ~Impl() override;

    QRect anchorGlobalRect() const;
    QRect boundsRect() const;
    Placement calcPlacement(Qt::Edge edge, QSize const& size, QRect const& anchorRect, QRect const& bounds) const;
    void relocate();
    void relocateIfVisible();
    void setContent(QWidget* widget);
    void setAnchor(QWidget* widget, QRect const& rect);
    void setBoundWidget(QWidget* widget, QMargins const& margins);
    void setBoundRect(QRect const& rect);
    void clearBounds();
    void setHoverMode(bool on);
    bool isMouseOver() const;
    void watchDestruction(QWidget* widget);
    bool isWatched(QWidget* widget) const;
    void forget(QWidget* widget);
    void onDestroyed(QObject* object);
    void onHideTimeout();

    Balloon* owner;
    QBrush background;
    QWidget* content = nullptr;
    Qt::Edge requestedEdge = Qt::TopEdge;
    double radiusX;
    double radiusY;
    // In the anchor's own coordinates when there is an anchor, in global ones otherwise. An empty
    // rectangle stands for the whole anchor widget.
    QRect anchorRect;
    QWidget* anchor = nullptr;
    // In global coordinates. Setting a bound widget clears it, and setting it drops the bound
    // widget, so at most one of the two is in force.
    QRect boundRect;
    QWidget* boundWidget = nullptr;
    QMargins boundMargins;
    // The side relocate() settled on, which can differ from the requested one; the arrow is drawn
    // for this side.
    Qt::Edge placedEdge = Qt::TopEdge;
    // Kept in global coordinates and mapped back into the window when the arrow is drawn, so it
    // holds only as long as the window stays where relocate() put it.
    QRect arrowRect;
    QTimer hideTimer;
    ui::helpers::ShadowBox shadow;
    bool hoverMode = false;
    bool shadowEnabled = false;
    // A negative level leaves the window's level alone.
    int windowLevel = -1;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The arrow in the window's coordinates, on the side it was placed.
    QPolygon arrowTriangle() const;
};

// The timer is a member with this window as its QObject parent. That is no double deletion:
// members are destroyed before the QObject base deletes its children, and the timer takes itself
// off the list by then.
Balloon::Impl::Impl(Balloon* owner, bool toolWindow)
    : BasePopup(toolWindow), owner(owner), radiusX(5_dpx), radiusY(5_dpy), hideTimer(this)
{
    QColor color(0x2B, 0x37, 0x3C);
    color.setAlphaF(0.898383);
    background = QBrush(color);
    hideTimer.setObjectName(QStringLiteral("hoverHideTimer"));
    hideTimer.setInterval(500);
    hideTimer.setSingleShot(true);
    QObject::connect(&hideTimer, &QTimer::timeout, this, [this] { onHideTimeout(); });
    shadow.setColor(QColor(0, 0, 0, 80));
    shadow.setBlurStrength(3_dpx);
}

Balloon::Impl::~Impl()
{
    if (anchor)
        anchor->removeEventFilter(this);
    // The content is the caller's: it survives the balloon.
    if (content) {
        // The disconnect and the detaching have to come before the base destructor, which deletes
        // all widgets that are still children.
        QObject::disconnect(content, nullptr, this, nullptr);
        content->setParent(nullptr);
    }
}

QRect Balloon::Impl::anchorGlobalRect() const
{
    if (!anchor)
        return anchorRect;
    // The whole widget serves as the anchor unless a part of it was given.
    QRect const local = isValidRect(anchorRect) ? anchorRect : anchor->rect();
    return QRect(anchor->mapToGlobal(local.topLeft()), local.size());
}

QRect Balloon::Impl::boundsRect() const
{
    // The bound widget goes first, then the given rectangle, then the screen under the anchor. The
    // margins are taken off the widget's rectangle, so positive ones narrow the room.
    if (boundWidget) {
        QRect const local = boundWidget->rect().marginsRemoved(boundMargins);
        return QRect(boundWidget->mapToGlobal(local.topLeft()), local.size());
    }
    if (isValidRect(boundRect))
        return boundRect;
    if (!content)
        return QRect();
    return ui::helpers::screenRectUnderRect(anchorGlobalRect());
}

Balloon::Impl::Placement Balloon::Impl::calcPlacement(Qt::Edge edge, QSize const& size, QRect const& a,
                                                      QRect const& b) const
{
    // Example for the top edge: an anchor at (100, 200) sized 80x20, an arrow of 14x6 and a body
    // of 200x50. The arrow goes to (133, 194), centred on the anchor at x = 140, and the body to
    // (40, 144), so that its last row, 193, touches the arrow's first.
    QSize const arrow = balloonArrowSize(edge);
    int const aw = arrow.width();
    int const ah = arrow.height();
    int const w = size.width();
    int const h = size.height();

    // The arrow stays on the anchor's side; it is pulled back to the bounds only when the whole anchor lies
    // beyond them in the direction it points.
    QRect r(0, 0, aw, ah);
    QRect k(0, 0, w, h);
    switch (edge) {
    case Qt::TopEdge:
    case Qt::BottomEdge: {
        int top;
        if (edge == Qt::TopEdge) {
            top = a.top() - ah;
            // With bounds ending at row 599 and an anchor at 700, the arrow would start at 694; it
            // is moved to 600, so the body above it ends exactly on the bounds' last row.
            if (b.bottom() + 1 < top)
                top = b.bottom() + 1;
        } else {
            top = a.bottom() + 1;
            if (top + ah < b.top())
                top = b.top() - ah;
        }
        r.moveTopLeft(QPoint(a.left() + a.width() / 2 - aw / 2, top));
        k.moveLeft(r.left() + aw / 2 - w / 2);
        k.moveTop(edge == Qt::TopEdge ? r.top() - h : r.bottom() + 1);
        break;
    }
    case Qt::LeftEdge:
    case Qt::RightEdge: {
        int left;
        if (edge == Qt::LeftEdge) {
            left = a.left() - aw;
            if (b.right() + 1 < left)
                left = b.right() + 1;
        } else {
            left = a.right() + 1;
            if (left + aw < b.left())
                left = b.left() - aw;
        }
        r.moveTopLeft(QPoint(left, a.top() + a.height() / 2 - ah / 2));
        k.moveLeft(edge == Qt::LeftEdge ? r.left() - w : r.right() + 1);
        k.moveTop(r.top() + ah / 2 - h / 2);
        break;
    }
    }

    // Without bounds (no screen under the anchor and none given) the balloon stays beside the anchor rather than
    // being pulled towards the origin.
    if (b.contains(k) || b.isNull())
        return {k, r, edge};

    // Only the body is moved here, the arrow stays. A body wider or higher than the bounds is
    // centred on them; any other is pushed to the nearest border. The push can part the body from
    // the arrow or slide it over the arrow, which is why relocate() tests the result.
    if (b.width() < k.width())
        k.moveLeft(b.left() + b.width() / 2 - w / 2);
    else if (k.left() < b.left())
        k.moveLeft(b.left());
    else if (k.right() > b.right())
        k.moveRight(b.right());
    if (b.height() < k.height())
        k.moveTop(b.top() + b.height() / 2 - h / 2);
    else if (k.top() < b.top())
        k.moveTop(b.top());
    else if (k.bottom() > b.bottom())
        k.moveBottom(b.bottom());
    return {k, r, edge};
}

void Balloon::Impl::relocate()
{
    if (!content)
        return;
    // The smallest size the content accepts; one that tells no minimum at all is shown at its size hint.
    QSize size = QLayout::closestAcceptableSize(content, QSize(-1, -1));
    if (!size.isValid())
        size = content->sizeHint();
    QRect const a = anchorGlobalRect();
    QRect const b = boundsRect();

    // A side is taken when the body lies in the bounds, spans the arrow's whole base and borders
    // directly on it. Example for the top edge: an anchor at row 30 puts a 6 pixel arrow at 24 and
    // a 50 pixel body at -26. Pushed down to 0, the body ends at row 49, so 50 is not 24 and the
    // next side is tried.
    bool accepted = false;
    Placement placement{};
    for (Qt::Edge const edge : balloonEdges(requestedEdge)) {
        Placement const p = calcPlacement(edge, size, a, b);
        bool const across = edge == Qt::TopEdge || edge == Qt::BottomEdge
                                ? p.content.left() <= p.arrow.left() && p.arrow.right() <= p.content.right()
                                : p.content.top() <= p.arrow.top() && p.arrow.bottom() <= p.content.bottom();
        bool touching = false;
        switch (edge) {
        case Qt::TopEdge:
            touching = p.content.bottom() + 1 == p.arrow.top();
            break;
        case Qt::BottomEdge:
            touching = p.arrow.bottom() + 1 == p.content.top();
            break;
        case Qt::LeftEdge:
            touching = p.content.right() + 1 == p.arrow.left();
            break;
        case Qt::RightEdge:
            touching = p.arrow.right() + 1 == p.content.left();
            break;
        }
        if (b.contains(p.content) && across && touching) {
            placement = p;
            accepted = true;
            break;
        }
    }
    // When no side passes, the requested one is used even if body and arrow overlap. Null bounds
    // contain nothing, so without bounds the balloon ends up here and keeps the requested side.
    if (!accepted)
        placement = calcPlacement(requestedEdge, size, a, b);

    placedEdge = placement.edge;
    arrowRect = placement.arrow;

    QRect windowRect = placement.content;
    if (shadowEnabled && isTranslucent())
        windowRect = windowRect.marginsAdded(balloonShadowMargins());
    // The arrow sticks out of the body, so the window has to grow to hold it; without this it
    // would be cut off wherever the shadow's margin is missing or smaller than the arrow.
    windowRect = windowRect.united(placement.arrow);
    setGeometry(windowRect);
    // The content and the mask come after setGeometry(): the content's place is relative to the
    // new window corner, and arrowTriangle() maps the arrow through the window's current position.
    content->setGeometry(placement.content.translated(-windowRect.topLeft()));
    // Without a compositor the window is cut to the body and the arrow: what lies beside the arrow stays the
    // desktop's.
    if (!isTranslucent())
        setMask(QRegion(content->geometry()) + QRegion(arrowTriangle()));
    update();
}

// A hidden balloon needs no update, because show() places it anew.
void Balloon::Impl::relocateIfVisible()
{
    if (isVisible())
        relocate();
}

// To be called once for a widget, whatever number of roles it has; the setters check isWatched()
// first. The connection has this window as its context and ends with it.
void Balloon::Impl::watchDestruction(QWidget* widget)
{
    QObject::connect(widget, &QObject::destroyed, this, [this](QObject* object) { onDestroyed(object); });
}

bool Balloon::Impl::isWatched(QWidget* widget) const
{
    return widget && (widget == content || widget == anchor || widget == boundWidget);
}

// One widget can be content, anchor and bound widget at once and is watched once: its watch ends only when it
// holds none of these places any more.
void Balloon::Impl::forget(QWidget* widget)
{
    if (widget && !isWatched(widget))
        QObject::disconnect(widget, nullptr, this, nullptr);
}

void Balloon::Impl::setContent(QWidget* widget)
{
    if (widget == content)
        return;
    QWidget* const previous = content;
    // The old content goes back to the caller undeleted, without a parent.
    if (previous)
        previous->setParent(nullptr);
    // Asked before the assignment, since afterwards the widget would count as watched merely for
    // being the content. For the same reason forget() runs after it, when the old widget no longer
    // holds this place.
    bool const watched = isWatched(widget);
    content = widget;
    forget(previous);
    if (!content) {
        hide();
        return;
    }
    // Giving a widget a new parent hides it, so it has to be shown again explicitly.
    content->setParent(this);
    content->show();
    if (!watched)
        watchDestruction(content);
    relocateIfVisible();
}

// Does not move the window; show() calls relocate() after it. When only the rectangle changes, the
// watch and the event filter stay as they are.
void Balloon::Impl::setAnchor(QWidget* widget, QRect const& rect)
{
    if (widget == anchor && rect == anchorRect)
        return;
    QWidget* const previous = anchor;
    if (previous && previous != widget)
        previous->removeEventFilter(this);
    bool const newWidget = widget != anchor;
    bool const watched = isWatched(widget);
    anchor = widget;
    anchorRect = rect;
    if (newWidget)
        forget(previous);
    if (anchor && newWidget) {
        if (!watched)
            watchDestruction(anchor);
        // Needed when the balloon moves to another anchor with hover mode already on:
        // setHoverMode() then returns early and would not install the filter.
        if (hoverMode)
            anchor->installEventFilter(this);
    }
}

void Balloon::Impl::setBoundWidget(QWidget* widget, QMargins const& margins)
{
    if (widget == boundWidget && margins == boundMargins)
        return;
    QWidget* const previous = boundWidget;
    bool const newWidget = widget != boundWidget;
    bool const watched = isWatched(widget);
    boundWidget = widget;
    boundMargins = margins;
    boundRect = QRect();
    if (newWidget)
        forget(previous);
    if (boundWidget && newWidget && !watched)
        watchDestruction(boundWidget);
    relocateIfVisible();
}

void Balloon::Impl::setBoundRect(QRect const& rect)
{
    if (rect == boundRect)
        return;
    // boundsRect() asks the widget first, so the rectangle would have no effect while one is set.
    boundWidget = nullptr;
    boundRect = rect;
    relocateIfVisible();
}

void Balloon::Impl::clearBounds()
{
    if (!boundWidget && !isValidRect(boundRect))
        return;
    boundWidget = nullptr;
    boundRect = QRect();
    relocateIfVisible();
}

void Balloon::Impl::setHoverMode(bool on)
{
    if (on == hoverMode)
        return;
    hoverMode = on;
    if (anchor) {
        if (on)
            anchor->installEventFilter(this);
        else
            anchor->removeEventFilter(this);
    }
    // Switching hover mode on with the pointer over neither the window nor the anchor hides the
    // balloon at once, without the timer. In show() this runs before the window is shown, so the
    // balloon still appears there.
    if (on) {
        QPoint const cursor = QCursor::pos();
        bool const overWindow = geometry().contains(cursor);
        bool const overAnchor = anchor && QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()).contains(cursor);
        if (!overWindow && !overAnchor)
            hide();
    }
}

// Either sign is enough: Qt's under-mouse attribute or the cursor's position inside the rectangle.
// For the anchor the whole widget counts, not just the part given as the anchor rectangle.
bool Balloon::Impl::isMouseOver() const
{
    QPoint const cursor = QCursor::pos();
    if (testAttribute(Qt::WA_UnderMouse) || geometry().contains(cursor))
        return true;
    if (!anchor)
        return false;
    return anchor->testAttribute(Qt::WA_UnderMouse) ||
           QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()).contains(cursor);
}

// The widget is already half destroyed when this arrives, so only its address is compared. The
// tests are separate because one widget can hold several of the places. Losing the bound widget
// does not hide the balloon; the next relocate() falls back to the screen.
void Balloon::Impl::onDestroyed(QObject* object)
{
    if (object == content) {
        content = nullptr;
        hide();
    }
    if (object == anchor) {
        anchor = nullptr;
        hide();
    }
    if (object == boundWidget)
        boundWidget = nullptr;
}

void Balloon::Impl::onHideTimeout()
{
    // The pointer may have come back in the meantime, so its place is checked again when the time
    // is up.
    if (!isMouseOver())
        hide();
}

bool Balloon::Impl::event(QEvent* event)
{
    // A content whose size hint changed asks its parent, this window, to lay it out again.
    if (event->type() == QEvent::LayoutRequest)
        relocate();
    return BasePopup::event(event);
}

bool Balloon::Impl::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the anchor only in hover mode, so these cases apply only then. The events
    // are watched and passed on, not swallowed.
    if (watched == anchor) {
        switch (event->type()) {
        case QEvent::Enter:
            hideTimer.stop();
            break;
        case QEvent::Leave:
            // On the way from the anchor to the balloon the pointer can cross ground that belongs
            // to neither; the timer's half second lets it arrive, and enterEvent() then stops the
            // countdown.
            if (hoverMode && isVisible() && !isMouseOver())
                hideTimer.start();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    return BasePopup::eventFilter(watched, event);
}

void Balloon::Impl::mouseMoveEvent(QMouseEvent* event)
{
    BasePopup::mouseMoveEvent(event);
    // A running timer is left alone, as a restart on each move would keep putting the hiding off.
    if (hoverMode && !isMouseOver() && !hideTimer.isActive())
        hideTimer.start();
}

void Balloon::Impl::enterEvent(QEvent* event)
{
    hideTimer.stop();
    BasePopup::enterEvent(event);
}

void Balloon::Impl::leaveEvent(QEvent* event)
{
    // Started without a look at the pointer, because onHideTimeout() checks it before hiding.
    if (hoverMode)
        hideTimer.start();
    BasePopup::leaveEvent(event);
}

void Balloon::Impl::paintEvent(QPaintEvent*)
{
    if (!content)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect const body = content->geometry();
    // Drawn first, so that the body covers the middle of it. The rectangle is the body with the
    // same margins by which relocate() enlarged the window.
    if (shadowEnabled && isTranslucent())
        shadow.drawShadow(&painter, body.marginsAdded(balloonShadowMargins()));

    // Body and arrow go into one path and are filled in one go: a translucent brush laid on twice
    // would show where they meet.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(body), radiusX, radiusY, Qt::AbsoluteSize);
    QPolygon const triangle = arrowTriangle();
    path.addPolygon(triangle);
    path.closeSubpath();
    if (isTranslucent()) {
        painter.fillPath(path, background);
        return;
    }
    // Without a compositor the window is cut to the body and the arrow (relocate() sets the mask), and painted
    // without alpha: a see-through colour would show black over whatever the window covers.
    painter.fillRect(rect(), opaqueOver(background.color()));
}

QPolygon Balloon::Impl::arrowTriangle() const
{
    // The added 1 turns the inclusive right and bottom into outer edges, so the base spans the
    // arrow's full width. A 14x6 arrow at (0, 0) on the top side gives (0, 0), (7, 6) and (14, 0):
    // the base lies against the body and the tip points down at the anchor.
    QRect const arrow(mapFromGlobal(arrowRect.topLeft()), arrowRect.size());
    int const l = arrow.left();
    int const t = arrow.top();
    int const r = arrow.right() + 1;
    int const b = arrow.bottom() + 1;
    int const aw = arrow.width();
    int const ah = arrow.height();
    QPolygon triangle;
    switch (placedEdge) {
    case Qt::TopEdge:
        triangle << QPoint(l, t) << QPoint(l + aw / 2, b) << QPoint(r, t);
        break;
    case Qt::BottomEdge:
        triangle << QPoint(l, b) << QPoint(l + aw / 2, t) << QPoint(r, b);
        break;
    case Qt::LeftEdge:
        triangle << QPoint(l, t) << QPoint(r, t + ah / 2) << QPoint(l, b);
        break;
    case Qt::RightEdge:
        triangle << QPoint(r, t) << QPoint(l, t + ah / 2) << QPoint(r, b);
        break;
    }
    return triangle;
}

void Balloon::Impl::showEvent(QShowEvent* event)
{
    // A level set while the balloon was hidden was only stored, so it is applied at each showing.
    if (windowLevel >= 0)
        ui::helpers::mac::setWindowLevel(this, windowLevel);
    BasePopup::showEvent(event);
}

void Balloon::Impl::hideEvent(QHideEvent* event)
{
    // show() switches tracking on again if the next showing is in hover mode.
    setAttribute(Qt::WA_MouseTracking, false);
    BasePopup::hideEvent(event);
    // Sent from the hide event, so it covers the timer, a vanished anchor or content and a plain
    // hide() alike, and after the base class has done its part.
    emit owner->hided();
}

Balloon::Balloon(bool toolWindow) : d(std::make_unique<Impl>(this, toolWindow)) {}

Balloon::~Balloon() = default;

void Balloon::setContentWidget(QWidget* content)
{
    d->setContent(content);
}

QWidget* Balloon::contentWidget() const
{
    return d->content;
}

void Balloon::setBoundWidget(QWidget* widget, QMargins const& margins)
{
    d->setBoundWidget(widget, margins);
}

void Balloon::setBoundRect(QRect const& rect)
{
    d->setBoundRect(rect);
}

void Balloon::clearBounds()
{
    d->clearBounds();
}

void Balloon::setBackground(QBrush const& brush)
{
    d->background = brush;
    d->update();
}

void Balloon::setShadowEnabled(bool enabled)
{
    if (enabled == d->shadowEnabled)
        return;
    // The shadow's margin is part of the window's size, so a repaint alone would not do.
    d->shadowEnabled = enabled;
    d->relocateIfVisible();
}

void Balloon::setTransparentForInput(bool transparent)
{
    // Qt's own delivery follows the attribute; the flag is for the window system.
    d->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    // Qt hides a window whose flags change, so a shown balloon has to be shown again after this.
    d->setWindowFlag(Qt::WindowTransparentForInput, transparent);
}

void Balloon::show(QWidget* anchor, Qt::Edge edge, QRect const& anchorRect, bool hoverMode)
{
    if (!d->content)
        return;
    // The order matters: relocate() reads the anchor and the edge, and setHoverMode() has to find
    // the new anchor to put its filter on or take it off.
    d->setAnchor(anchor, anchorRect);
    d->requestedEdge = edge;
    d->setHoverMode(hoverMode);
    d->relocate();
    d->QWidget::show();
    // Tracking makes Qt send mouse moves without a pressed button, which mouseMoveEvent() needs to
    // notice that the pointer has left.
    if (hoverMode)
        d->setAttribute(Qt::WA_MouseTracking, true);
}

void Balloon::hide()
{
    d->hide();
}

bool Balloon::isVisible() const
{
    return d->isVisible();
}

void Balloon::setHoverMode(bool hoverMode)
{
    d->setHoverMode(hoverMode);
}

void Balloon::setWindowLevel(int level)
{
    if (level == d->windowLevel)
        return;
    d->windowLevel = level;
    // A hidden window gets the level in showEvent(). A negative one is stored and not passed on.
    if (level >= 0 && d->isVisible())
        ui::helpers::mac::setWindowLevel(d.get(), level);
}

QWidget* Balloon::window() const
{
    return d.get();
}

// For callers whose anchor or bound widget has moved or changed its size: the event filter here
// acts only on the anchor's enter, leave and hide events.
void Balloon::updatePopupGeometry()
{
    d->relocateIfVisible();
}

} // namespace ui::controls

#include "moc_balloon.cpp"
