/*
 * Keeps one dialog current inside an owner widget and paints what surrounds it: the dimming, the
 * shadow and a cross-fade made of pictures. A change takes a picture of the old and the new dialog
 * and runs two numbers, one for the fade and one for the dimming. When the fade number finishes,
 * the pictures are dropped and the live dialog is shown and focused. A change requested during a
 * running fade is remembered and started from the finish handler.
 */
#include "ui/common/layered_presenter.h"

#include "ui/common/dialog_widget.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/number.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/widget_position.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRegion>

#include <algorithm>

namespace ui::common {

class LayeredPresenter::Impl : public QObject
{
public:
    explicit Impl(LayeredPresenter* owner) : owner(owner)
    {
        shadow.setBlurStrength(3_dpx);
        shadow.setColor(QColor(0, 0, 0, 60));
        shadow.setCorners(0);
    }

    void showWidget(DialogWidget* dialog, int durationMs);
    void startTransition(int durationMs);
    void endOfAnimation();
    void layout(bool forced);
    QRect shadowRect(QRect const& r) const;
    void drawShadow(QPainter& painter, QRect const& r);
    QRect snapshotRect(QPixmap const& snapshot) const;
    static QPixmap snapshotOf(DialogWidget* dialog);

    bool eventFilter(QObject* watched, QEvent* event) override;

    LayeredPresenter* owner;
    // A guarded pointer: it turns null by itself when the dialog is deleted elsewhere, and
    // paintEvent then draws nothing.
    QPointer<DialogWidget> current;
    // Set when a change arrives during a running fade. Only the newest dialog is kept in current,
    // so of several changes made during one fade just the last is shown.
    bool pending = false;
    int pendingDuration = 0;
    QPixmap from;
    QPixmap to;
    ui::helpers::animation::Number transition{0.0};
    ui::helpers::animation::Number shade{0.0};
    ui::helpers::ShadowBox shadow;
    // Where the shadow was last painted. layout() repaints it together with the new place, so a
    // dialog that moves or shrinks leaves no remains behind.
    QRect lastShadowRect;
};

QPixmap LayeredPresenter::Impl::snapshotOf(DialogWidget* dialog)
{
    // No dialog gives a null picture, which paintEvent skips, so fading from or to nothing takes
    // the same path as a change between two dialogs.
    if (!dialog)
        return QPixmap();
    QPixmap const picture = dialog->grab();
    QRegion const shape = dialog->mask();
    if (shape.isEmpty())
        return picture;
    // A grab fills the whole rectangle; the picture that fades keeps the dialog's own shape (its rounded corners),
    // as the live dialog will show it.
    QPixmap shaped(picture.size());
    // Set before painting, because the mask is in the dialog's logical units: at a ratio of 2 a
    // dialog 300 wide has a picture of 600 pixels but is still clipped at 300.
    shaped.setDevicePixelRatio(picture.devicePixelRatio());
    shaped.fill(Qt::transparent);
    QPainter painter(&shaped);
    painter.setClipRegion(shape);
    painter.drawPixmap(0, 0, picture);
    painter.end();
    return shaped;
}

void LayeredPresenter::Impl::showWidget(DialogWidget* dialog, int durationMs)
{
    if (dialog == current)
        return;
    QPointer<DialogWidget> const previous = current;
    if (previous)
        previous->removeEventFilter(this);
    current = dialog;
    if (dialog) {
        dialog->setParent(owner);
        dialog->hide();
        // Sized and placed before snapshotOf() takes its picture, so that the fade shows the
        // dialog at its laid-out size.
        layout(true);
        dialog->installEventFilter(this);
    }

    if (transition.isAnimationRunning()) {
        // The running fade keeps its pictures and ends first; replacing them midway would make the
        // painted content jump.
        pending = true;
        pendingDuration = durationMs;
    } else {
        pending = false;
        from = snapshotOf(previous);
        to = snapshotOf(dialog);
        startTransition(durationMs);
    }

    if (previous)
        previous->hide();
    owner->update();
}

void LayeredPresenter::Impl::startTransition(int durationMs)
{
    double const shadeTarget = current ? 1.0 : 0.0;
    // Zero or less skips the fade: both numbers are set outright and the end handler is called
    // directly.
    if (durationMs <= 0) {
        transition.setValue(1.0);
        shade.setValue(shadeTarget);
        endOfAnimation();
        return;
    }
    // The fade restarts from 0 on each change, while the dimming goes on from its present value,
    // so it does not drop to nothing between two dialogs.
    transition.setValue(0.0);
    transition.transToValue(1.0, durationMs);
    shade.transToValue(shadeTarget, durationMs);
}

void LayeredPresenter::Impl::endOfAnimation()
{
    // The queued change starts from the picture just reached: with A to B running and C asked for,
    // this fades B to C. animationFinished is held back until that change has ended too.
    if (pending) {
        from = to;
        to = snapshotOf(current);
        pending = false;
        startTransition(pendingDuration);
        return;
    }
    from = QPixmap();
    to = QPixmap();
    if (current) {
        current->setFocus(Qt::OtherFocusReason);
        current->show();
    }
    owner->update();
    // Emitted last, so a handler that asks for the next dialog finds this change complete.
    emit owner->animationFinished();
}

void LayeredPresenter::Impl::layout(bool forced)
{
    if (!current)
        return;
    // An unforced call keeps a size the dialog was given explicitly, which Qt marks with
    // WA_Resized; a forced one asks sizeForPresenter() again.
    if (!current->testAttribute(Qt::WA_Resized) || forced)
        current->resize(current->sizeForPresenter());
    QRect const area = owner->contentsRect();
    int const width = std::min(area.width(), current->width());
    int height = current->height();
    // Narrowed to the area, a wrapped text wraps onto more lines: the dialog grows by as much, as far as the area
    // lets it.
    if (width < current->width() && current->hasHeightForWidth())
        height = std::max(height, current->heightForWidth(width));
    // In an area of 400 by 300, a dialog of 500 by 200 whose text needs a height of 260 at width
    // 400 becomes 400 by 260; a need of 350 would be cut to 300.
    QRect r(0, 0, width, std::min(area.height(), height));
    r.moveTopLeft(ui::helpers::positionForWidget(current->dialogPosition(), r, area));
    // A new size can come back through eventFilter as layout(false). That pass keeps the size, so
    // no further resize follows and the recursion ends.
    current->setGeometry(r);
    QRect const newShadow = shadowRect(r);
    owner->update(lastShadowRect.united(newShadow));
}

QRect LayeredPresenter::Impl::shadowRect(QRect const& r) const
{
    QRect s = shadow.calcShadowRect(r);
    s.setTop(s.top() + 5_dpy);
    s.setBottom(s.bottom() + 5_dpy);
    return s;
}

void LayeredPresenter::Impl::drawShadow(QPainter& painter, QRect const& r)
{
    QRect const s = shadowRect(r);
    lastShadowRect = s;
    QPainterPath clip;
    // With odd-even filling the area both rectangles share is left out, so no shadow lies beneath
    // a half-transparent picture.
    clip.setFillRule(Qt::OddEvenFill);
    clip.addRect(s);
    clip.addRect(r);
    painter.save();
    painter.setClipPath(clip);
    shadow.drawShadow(&painter, s);
    painter.restore();
}

// Both pictures are placed by the current dialog's position, the outgoing one too. It needs a
// current dialog; paintEvent returns earlier without one.
QRect LayeredPresenter::Impl::snapshotRect(QPixmap const& snapshot) const
{
    // A grab carries the screen's pixel ratio; it is drawn at the size the dialog had, where the live one will be.
    QSize const size = (QSizeF(snapshot.size()) / snapshot.devicePixelRatio()).toSize();
    QRect r(QPoint(0, 0), size);
    r.moveTopLeft(ui::helpers::positionForWidget(current->dialogPosition(), r, owner->contentsRect()));
    return r;
}

bool LayeredPresenter::Impl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == current) {
        if (event->type() == QEvent::Resize)
            layout(false);
        else if (event->type() == QEvent::LayoutRequest)
            layout(true);
    }
    return QObject::eventFilter(watched, event);
}

LayeredPresenter::LayeredPresenter(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&d->transition, &ui::helpers::animation::Number::finished, this, [this] { d->endOfAnimation(); });
    connect(&d->transition, &ui::helpers::animation::Number::valueChanged, this, [this] { update(); });
    connect(&d->shade, &ui::helpers::animation::Number::valueChanged, this, [this] { update(); });
}

LayeredPresenter::~LayeredPresenter() = default;

void LayeredPresenter::showWidget(DialogWidget* dialog, int durationMs)
{
    d->showWidget(dialog, durationMs);
}

DialogWidget* LayeredPresenter::currentWidget() const
{
    return d->current;
}

bool LayeredPresenter::isAnimationFinished() const
{
    return !d->shade.isAnimationRunning();
}

void LayeredPresenter::paintEvent(QPaintEvent*)
{
    if (!d->current)
        return;
    QEasingCurve const curve(QEasingCurve::Linear);
    double const p = curve.valueForProgress(d->transition.currentValue());
    double const shade = curve.valueForProgress(d->shade.currentValue());

    QPainter painter(this);
    // Full dimming is an alpha of 100 out of 255, about 39 percent black.
    painter.fillRect(QRect(0, 0, width(), height()), QColor(0, 0, 0, static_cast<int>(shade * 100)));

    auto drawSnapshot = [&](QPixmap const& snapshot, double opacity) {
        if (snapshot.isNull())
            return;
        QRect const r = d->snapshotRect(snapshot);
        painter.setOpacity(opacity);
        d->drawShadow(painter, r);
        painter.drawPixmap(r, snapshot);
    };
    // The opacities add up to 1: at p = 0.25 the old picture has 0.75 and the new one 0.25.
    drawSnapshot(d->from, 1.0 - p);
    drawSnapshot(d->to, p);
    painter.setOpacity(1.0);
    if (d->to.isNull())
        d->drawShadow(painter, d->current->geometry());
}

void LayeredPresenter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    d->layout(true);
}

} // namespace ui::common

#include "moc_layered_presenter.cpp"
