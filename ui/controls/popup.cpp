#include "ui/controls/popup.h"

#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/helpers/painting/shadow_generator.h"
#include "ui/helpers/screens.h"
#include "ui/helpers/translucency.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui::controls {

namespace {

// The arrow's height and the shadow's offset, computed once for the run.
int arrowHeight()
{
    static int const height = 7_dpx;
    return height;
}

QPoint shadowOffset()
{
    static QPoint const offset = ui::helpers::considerDpi(QPoint(0, 2));
    return offset;
}

int shadowStrength()
{
    static int const strength = 3_dpx;
    return strength;
}

QVector<Qt::Edge> popupEdges(Qt::Edge requested)
{
    switch (requested) {
    case Qt::TopEdge:
        return {Qt::TopEdge, Qt::BottomEdge, Qt::RightEdge, Qt::LeftEdge};
    case Qt::BottomEdge:
        return {Qt::BottomEdge, Qt::TopEdge, Qt::RightEdge, Qt::LeftEdge};
    case Qt::LeftEdge:
        return {Qt::LeftEdge, Qt::RightEdge, Qt::BottomEdge, Qt::TopEdge};
    case Qt::RightEdge:
        return {Qt::RightEdge, Qt::LeftEdge, Qt::BottomEdge, Qt::TopEdge};
    }
    return {};
}

// A rectangle of the size whose centre is the rectangle's centre, halves truncated toward zero.
QRect centredOn(QRect const& anchor, QSize const& size)
{
    return QRect(QPoint((anchor.left() + anchor.right()) / 2 - (size.width() - 1) / 2,
                        (anchor.top() + anchor.bottom()) / 2 - (size.height() - 1) / 2),
                 size);
}

} // namespace

class Popup::Impl : public QWidget
{
public:
    Impl(Popup* owner, bool transparentForMouse, QWidget* parent);
    ~Impl() override;

    void setContent(QWidget* widget);
    void refit();
    void place();
    bool trySide(Qt::Edge edge, QRect* placed) const;
    void markDirty();
    void generateBackground();
    bool calcArrowCenter(QRect const& contentRect, QRect const& anchorRect, QPoint* center) const;
    void showAt(QRect const& anchorRect, Qt::Edge edge);

    QHBoxLayout* layout;
    QRect anchor;
    // Guarded, so that a content deleted by its maker leaves the popup empty instead of holding a dead widget.
    QPointer<QWidget> content;
    QImage background;
    Popup* owner;
    Qt::Edge requestedEdge = Qt::BottomEdge;
    Qt::Edge actualEdge = Qt::BottomEdge;
    double radiusX = 0.0;
    double radiusY = 0.0;
    bool arrowEnabled = false;
    bool backgroundDirty = true;
    QColor backgroundColor = Qt::white;
    QColor edgeColor = Qt::gray;
    // See-through, with the rounded shape, arrow and shadow, only where the desktop composites; otherwise an opaque
    // frame tight round the content, since the transparent pixels would show black.
    bool translucent = true;
    // Until an owner chooses a colour the popup takes the theme's ground, so that contents drawn in the theme's
    // text colours read on it in the night theme as well as on the day theme's white.
    bool backgroundChosen = false;

    void followTheme();
    void updateEdge();
    // Whether the widget draws a shape on a transparent ground, and the room round the content that takes.
    void readSurface();
    // The widget's top-left corner on the screen.
    QPoint globalOrigin() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

Popup::Impl::Impl(Popup* owner, bool transparentForMouse, QWidget* parent)
    : QWidget(parent, transparentForMouse ? Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
                                          : Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      layout(new QHBoxLayout(this)), owner(owner)
{
    if (transparentForMouse)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    readSurface();
    layout->setSpacing(0);

    if (common::theme::ThemeManager* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { followTheme(); });
    followTheme();
}

void Popup::Impl::readSurface()
{
    // A popup widget whose owner cleared its window flags is a child drawn into its parent window's own picture,
    // which is always blended; a window is see-through only where the desktop composites.
    if (isWindow()) {
        translucent = ui::helpers::makeTranslucent(this);
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
        translucent = true;
    }

    if (translucent) {
        // Room round the content for the arrow on every side and for the shadow, which falls 2 points low.
        int const a = arrowHeight();
        int const g = ui::helpers::gauss_window_width(shadowStrength()) / 2;
        QPoint const o = shadowOffset();
        layout->setContentsMargins(std::max(a + g - o.x(), a), std::max(a + g - o.y(), a), std::max(a + g + o.x(), a),
                                   std::max(a + g + o.y(), a));
    } else {
        int const edge = std::max(1, ui::helpers::considerDpiX(1));
        layout->setContentsMargins(edge, edge, edge, edge);
    }
    markDirty();
}

QPoint Popup::Impl::globalOrigin() const
{
    return isWindow() ? pos() : mapToGlobal(QPoint(0, 0));
}

void Popup::Impl::followTheme()
{
    if (backgroundChosen)
        return;
    if (std::shared_ptr<common::theme::Theme> const theme = common::currentTheme()) {
        backgroundColor = theme->backgroundMiddle();
        updateEdge();
        markDirty();
    }
}

void Popup::Impl::updateEdge()
{
    std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
    edgeColor = ui::helpers::frameEdgeColor(theme ? theme->windowStrokeColor() : QColor(Qt::gray), backgroundColor);
}

Popup::Impl::~Impl()
{
    if (content)
        content->removeEventFilter(this);
}

void Popup::Impl::setContent(QWidget* widget)
{
    // The content given again stays: deleting it first would leave the popup holding a deleted widget.
    if (widget && widget == content)
        return;
    if (content) {
        content->removeEventFilter(this);
        layout->removeWidget(content);
        delete content.data();
    }
    if (!widget)
        return;
    if (!widget->testAttribute(Qt::WA_Resized))
        widget->resize(widget->sizeHint());
    widget->setParent(this);
    layout->addWidget(widget);
    widget->installEventFilter(this);
    content = widget;
}

void Popup::Impl::refit()
{
    QPoint const position = pos();
    content->resize(content->sizeHint());
    place();
    markDirty();
    move(position);
}

void Popup::Impl::place()
{
    if (!content)
        return;
    QRect placed = centredOn(anchor, content->size());
    for (Qt::Edge const edge : popupEdges(requestedEdge)) {
        QRect side;
        if (trySide(edge, &side)) {
            placed = side;
            actualEdge = edge;
            break;
        }
    }
    QRect geometry = placed.marginsAdded(layout->contentsMargins());
    if (!isWindow() && parentWidget())
        geometry.translate(-parentWidget()->mapToGlobal(QPoint(0, 0)));
    setGeometry(geometry);
}

bool Popup::Impl::trySide(Qt::Edge edge, QRect* placed) const
{
    // An opaque frame has no transparent margin: its edge keeps off the anchor as well.
    int const a = (arrowEnabled ? arrowHeight() : 0) + (translucent ? 0 : layout->contentsMargins().left());
    QRect const grown = anchor.adjusted(-a, -a, a, a);
    // A child keeps inside its parent window, a window inside the screen.
    QRect const bounds = !isWindow() && parentWidget()
                             ? QRect(parentWidget()->mapToGlobal(QPoint(0, 0)), parentWidget()->size())
                             : ui::helpers::screenRectUnderRect(grown);
    QRect r = centredOn(grown, content->size());
    switch (edge) {
    case Qt::TopEdge:
    case Qt::BottomEdge:
        if (edge == Qt::TopEdge)
            r.moveBottom(grown.top());
        else
            r.moveTop(grown.bottom() + 1);
        if (r.left() < bounds.left())
            r.moveLeft(bounds.left());
        if (r.right() > bounds.right())
            r.moveRight(bounds.right());
        break;
    case Qt::LeftEdge:
    case Qt::RightEdge:
        if (edge == Qt::LeftEdge)
            r.moveRight(grown.left());
        else
            r.moveLeft(grown.right() + 1);
        if (r.top() < bounds.top())
            r.moveTop(bounds.top());
        if (r.bottom() > bounds.bottom())
            r.moveBottom(bounds.bottom());
        break;
    }
    *placed = r;
    return bounds.contains(r);
}

void Popup::Impl::markDirty()
{
    if (backgroundDirty)
        return;
    backgroundDirty = true;
    update();
}

bool Popup::Impl::calcArrowCenter(QRect const& contentRect, QRect const& anchorRect, QPoint* center) const
{
    int const a = arrowHeight();
    switch (actualEdge) {
    case Qt::TopEdge:
    case Qt::BottomEdge: {
        double t = anchorRect.left() + (anchorRect.right() - anchorRect.left() + 1) * 0.5;
        double const lower = contentRect.left() + std::ceil(radiusX) + a;
        double const upper = contentRect.right() - std::ceil(radiusX) - a;
        t = std::min(upper, std::max(lower, t));
        if (t < anchorRect.left() || t > anchorRect.right())
            return false;
        *center = QPoint(static_cast<int>(t), actualEdge == Qt::TopEdge ? contentRect.bottom() : contentRect.top());
        return true;
    }
    case Qt::LeftEdge:
    case Qt::RightEdge: {
        double t = anchorRect.top() + (anchorRect.bottom() - anchorRect.top() + 1) * 0.5;
        double const lower = contentRect.top() + std::ceil(radiusY) + a;
        double const upper = contentRect.bottom() - std::ceil(radiusY) - a;
        t = std::min(upper, std::max(lower, t));
        if (t < anchorRect.top() || t > anchorRect.bottom())
            return false;
        *center = QPoint(actualEdge == Qt::LeftEdge ? contentRect.right() : contentRect.left(), static_cast<int>(t));
        return true;
    }
    }
    return false;
}

void Popup::Impl::generateBackground()
{
    if (!translucent) {
        background = QImage(size(), QImage::Format_RGB32);
        QPainter painter(&background);
        ui::helpers::paintOpaqueFrame(&painter, background.rect(), backgroundColor, edgeColor);
        backgroundDirty = false;
        return;
    }
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        // The body reaches an edge's width past the content, into the shadow's margin, so that the content keeps
        // its place and the edge shows round it: without one the body of a list in the theme's dark ground
        // vanished on a dark window, and the middle ground of a popup on the window of the same colour.
        int const e = std::max(1, ui::helpers::considerDpiX(1));
        QRect const contentRect = content ? content->geometry() : QRect();
        QRect const bodyRect = content ? contentRect.adjusted(-e, -e, e, e) : QRect();
        QPainterPath body;
        body.addRoundedRect(QRectF(bodyRect.left(), bodyRect.top(), bodyRect.width(), bodyRect.height()), radiusX,
                            radiusY, Qt::AbsoluteSize);
        QPoint c;
        if (arrowEnabled && content && calcArrowCenter(bodyRect, anchor.translated(-globalOrigin()), &c)) {
            int const a = arrowHeight();
            QPainterPath arrow;
            arrow.moveTo(c.x() - a, c.y());
            arrow.lineTo(c.x(), c.y() - a);
            arrow.lineTo(c.x() + a, c.y());
            arrow.lineTo(c.x(), c.y() + a);
            arrow.closeSubpath();
            body = body.united(arrow);
        }
        painter.fillPath(body, backgroundColor);
        // The edge inside the outline, along the arrow as well.
        painter.setClipPath(body);
        painter.strokePath(body, QPen(edgeColor, 2 * e));
    }

    background =
        ui::helpers::ShadowGenerator::drawOverShadow(shape, shadowStrength(), QColor(0, 0, 0, 80), shadowOffset());
    backgroundDirty = false;
}

void Popup::Impl::showAt(QRect const& anchorRect, Qt::Edge edge)
{
    anchor = anchorRect;
    requestedEdge = edge;
    place();
    markDirty();
    QWidget::show();
    // A child goes over its siblings.
    if (!isWindow())
        raise();
    update();
    emit owner->popupShown();
}

bool Popup::Impl::event(QEvent* event)
{
    // Window flags set anew give the widget a new parent, or none: it may have stopped being a window.
    if (event->type() == QEvent::ParentChange)
        readSurface();
    return QWidget::event(event);
}

bool Popup::Impl::eventFilter(QObject* watched, QEvent* event)
{
    // A content that changes its size takes the popup with it; this placement may move the window.
    if (watched == content && event->type() == QEvent::Resize) {
        place();
        markDirty();
    }
    return QWidget::eventFilter(watched, event);
}

void Popup::Impl::paintEvent(QPaintEvent*)
{
    if (backgroundDirty || background.size() != size())
        generateBackground();
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), background);
}

void Popup::Impl::hideEvent(QHideEvent* event)
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        emit owner->popupHidenByMouseClick();
    emit owner->popupHidden();
    QWidget::hideEvent(event);
}

Popup::Popup(bool transparentForMouse, QWidget* parent)
    : QObject(parent), d(new Impl(this, transparentForMouse, parent))
{}

Popup::~Popup()
{
    delete d;
}

void Popup::setContent(QWidget* content)
{
    d->setContent(content);
}

QWidget* Popup::content() const
{
    return d->content;
}

void Popup::setCornerRadius(double radiusX, double radiusY)
{
    if (radiusX == d->radiusX && radiusY == d->radiusY)
        return;
    d->radiusX = radiusX;
    d->radiusY = radiusY;
    d->markDirty();
}

QSize Popup::cornerRadius() const
{
    return QSize(static_cast<int>(d->radiusX), static_cast<int>(d->radiusY));
}

void Popup::setArrowEnabled(bool enabled)
{
    if (enabled == d->arrowEnabled)
        return;
    d->arrowEnabled = enabled;
    d->markDirty();
}

bool Popup::isArrowEnabled() const
{
    return d->arrowEnabled;
}

void Popup::setBackgroundColor(QColor const& color)
{
    d->backgroundChosen = true;
    d->backgroundColor = color;
    d->updateEdge();
}

void Popup::show(QRect const& anchor, Qt::Edge edge)
{
    if (!d->content)
        return;
    d->refit();
    d->showAt(anchor, edge);
}

void Popup::show(QWidget* anchorWidget, Qt::Edge edge, int margin)
{
    if (!d->content || !anchorWidget)
        return;
    d->refit();
    QRect const anchor(anchorWidget->mapToGlobal(QPoint(0, 0)), anchorWidget->size());
    d->showAt(anchor.adjusted(-margin, -margin, margin, margin), edge);
}

void Popup::showUnderWidget(QWidget* anchorWidget)
{
    show(anchorWidget, Qt::BottomEdge, 0);
}

void Popup::updatePopupSize()
{
    if (d->content)
        d->refit();
}

void Popup::hide()
{
    d->hide();
}

bool Popup::isVisible() const
{
    return d->isVisible();
}

QWidget* Popup::popupWidget() const
{
    return d;
}

} // namespace ui::controls

#include "moc_popup.cpp"
