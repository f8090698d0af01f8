/*
 * Paints a track and a bar over it as two round-capped lines, and shows a tooltip balloon on
 * pointer moves. Progress is held as a fraction and becomes a length only in painting, so a resize
 * needs no recalculation. The balloon with its container and label is built when a tooltip is
 * first shown and reused afterwards. Colours come from the current theme, at construction and
 * after each theme change.
 */
#include "ui/common/progress_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"

#include <QBrush>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::common {

class ProgressWidget::Impl : public QObject
{
public:
    explicit Impl(ProgressWidget* owner) : owner(owner) {}
    ~Impl() override
    {
        // The balloon hands its content back when it goes.
        balloon.reset();
        // Comes after the balloon is gone, since the balloon holds the container until then. The
        // label is the container's child and goes with it; if no tooltip was ever shown the
        // pointer is null and nothing happens.
        delete container;
    }

    void updateTheme();
    void drawLine(QPainter& painter, double length, QColor const& color) const;
    void showTooltip();

    ProgressWidget* owner;
    double progress = 0.0;
    QString tooltip;
    int thickness = 4_dpy;
    QColor trackColor;
    QColor barColor;
    // Null until the first tooltip is shown, like the container and the balloon.
    ui::controls::PlainText* label = nullptr;
    // Shown in the balloon's window, and deleted with the balloon.
    QWidget* container = nullptr;
    std::unique_ptr<ui::controls::Balloon> balloon;
};

void ProgressWidget::Impl::updateTheme()
{
    // Without a theme the colours stay as they are; the repaint below is requested all the same.
    if (auto const theme = currentTheme()) {
        QColor track = theme->icon().color(State(0, VisualState::hover));
        track.setAlphaF(0.3);
        trackColor = track;
        barColor = theme->accent().color(State(0, VisualState::normal));
        // The balloon may not exist yet. showTooltip() calls this method again once it has built
        // it, so the colours are not missed.
        if (balloon)
            balloon->setBackground(QBrush(theme->header().color(State(0, VisualState::normal))));
        if (label)
            label->setTextColor(theme->textAccent().color(State(0, VisualState::normal)));
    }
    owner->update();
}

void ProgressWidget::Impl::drawLine(QPainter& painter, double length, QColor const& color) const
{
    // With a thickness of 4, a length of 100 runs from 2 to 98 and the caps fill 0 to 100. A
    // length of 3 runs from 2 to 2, a single round dot, and below 1 nothing is drawn.
    if (length < 1)
        return;
    // Round caps reach half the thickness past each end, so the line itself stops that much short.
    QPen pen(color, thickness, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    painter.setPen(pen);
    int const y = owner->height() / 2;
    int const from = static_cast<int>(thickness / 2.0);
    int const to = static_cast<int>(std::max(0.0, length - thickness) + thickness / 2.0);
    painter.drawLine(from, y, to, y);
}

void ProgressWidget::Impl::showTooltip()
{
    if (tooltip.isEmpty()) {
        if (balloon)
            balloon->hide();
        return;
    }
    if (!balloon) {
        // The owner is the parent only at first: adding the label to the layout moves it into the
        // container.
        label = new ui::controls::PlainText(owner);
        label->setFont(ui::fonts::mediumPx(11_dpx));
        label->setTextColor(Qt::white);
        label->setAlignment(Qt::AlignCenter);
        container = new QWidget();
        auto* const layout = new QVBoxLayout(container);
        layout->setContentsMargins(10_dpx, 7_dpy, 10_dpx, 6_dpy);
        layout->addWidget(label);
        balloon = std::make_unique<ui::controls::Balloon>(true);
        balloon->setShadowEnabled(true);
        balloon->setTransparentForInput(true);
        balloon->setContentWidget(container);
        // Colours the balloon and label just made; the white set above remains only when there is
        // no theme.
        updateTheme();
    }
    label->setText(tooltip);
    // Pointer moves come in a stream, so a balloon already on show gets the text and is not placed
    // anew.
    if (balloon->isVisible())
        return;
    int const anchorWidth = 4_dpx;
    int const anchorHeight = 4_dpy;
    // A small box centred on the middle of the top edge. At a width of 201 and a scale of 1, x is
    // 100 - 1 = 99 and y is -1.
    QRect const anchor((owner->width() - 1) / 2 - (anchorWidth - 1) / 2, -((anchorHeight - 1) / 2), anchorWidth,
                       anchorHeight);
    balloon->show(owner, Qt::TopEdge, anchor, false);
}

ProgressWidget::ProgressWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setContentsMargins(0, 0, 0, 0);
    // Without tracking, Qt sends moves only while a button is held, and hovering would not bring
    // up the tooltip.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // With the Impl as receiver the connection ends when it is destroyed. Being queued, the
    // colours are read from the event loop, after the manager's signal has returned.
    if (theme::ThemeManager* const manager = themeManager())
        connect(
            manager, &theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); }, Qt::QueuedConnection);
    d->updateTheme();
}

ProgressWidget::~ProgressWidget() = default;

void ProgressWidget::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == d->progress)
        return;
    d->progress = progress;
    update();
}

double ProgressWidget::progress() const
{
    return d->progress;
}

void ProgressWidget::setTooltip(QString const& text)
{
    d->tooltip = text;
    if (d->balloon)
        d->balloon->hide();
}

QSize ProgressWidget::sizeHint() const
{
    QMargins const margins = contentsMargins();
    // A width of -1 states no wish. With the Maximum policy the height given here is also the
    // greatest one a layout will use.
    return QSize(-1, margins.top() + d->thickness + margins.bottom());
}

QSize ProgressWidget::minimumSizeHint() const
{
    return sizeHint();
}

void ProgressWidget::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes Qt send the release here as well; other buttons pass on to the
    // parent.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void ProgressWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit clicked();
}

void ProgressWidget::mouseMoveEvent(QMouseEvent* event)
{
    d->showTooltip();
    QWidget::mouseMoveEvent(event);
}

void ProgressWidget::leaveEvent(QEvent* event)
{
    if (d->balloon)
        d->balloon->hide();
    update();
    QWidget::leaveEvent(event);
}

void ProgressWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    d->drawLine(painter, width(), d->trackColor);
    if (d->progress > 0)
        d->drawLine(painter, d->progress * width(), d->barColor);
}

} // namespace ui::common

#include "moc_progress_widget.cpp"
