/*
 * Paints the bar from state kept in Impl: a clamped progress, three colours and a phase that runs
 * from 0 to 1. Progress, theme and phase changes only store values and ask for a repaint;
 * paintEvent turns them into pixels. The sweep keeps itself going, because the end of one lap
 * starts the next.
 */
#include "ui/dialogs/dependencies/progress_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/number.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace ui::dialogs::dependencies {

namespace {

// Two round caps joined by a rectangle; a pill too short for the rectangle is its left cap alone.
void drawPill(QPainter& painter, int x, int y, int w, int h)
{
    // A QRect built from two points includes both, hence the -1 terms. With x = 0, w = 20 and h =
    // 6 the left cap covers 0 to 5, the rectangle 3 to 16 and the right cap 14 to 19, so the
    // straight part overlaps both caps.
    painter.drawEllipse(QRect(QPoint(x, y), QPoint(x + h - 1, y + h - 1)));
    if (w - h < 2)
        return;
    painter.drawRect(QRect(QPoint(x + h / 2, y), QPoint(x + h / 2 + (w - h) - 1, y + h - 1)));
    painter.drawEllipse(QRect(QPoint(x + w - h, y), QPoint(x + w - 1, y + h - 1)));
}

} // namespace

// A QObject so that it can be the context of the connections: deleting it cuts them and drops
// queued calls still waiting.
class ProgressBar::Impl : public QObject
{
public:
    explicit Impl(ProgressBar* bar) : owner(bar), phase(0.0, this) {}

    void animationFinished()
    {
        // The phase stands at 1.0 after a lap, so it goes back to 0.0 to have a distance to run.
        phase.setValue(0.0);
        phase.transToValue(1.0, period);
    }

    void animationValueChanged() { owner->update(); }

    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        if (theme) {
            trackColor = theme->second().disabled(0);
            fillColor = theme->accent().normal(0);
            highlightColor = theme->accent().normal(0);
        }
        owner->update();
    }

    ProgressBar* owner;
    QColor trackColor;
    QColor fillColor;
    QColor highlightColor;
    double progress = 0.0;
    int period = 1200;
    ui::helpers::animation::Number phase;
    QEasingCurve easing{QEasingCurve::OutQuad};
    bool connected = false;
};

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    setContentsMargins(1_dpx, 0, 1_dpx, 0);
    setBaseSize(300_dpx, 10_dpy);
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, [this] { d->onThemeChanged(); });
    // The signal reports only later changes, so the first colours are fetched here.
    d->onThemeChanged();
}

ProgressBar::~ProgressBar()
{
    delete d;
}

void ProgressBar::setProgress(double progress)
{
    // Not-a-number fails both comparisons, so it needs its own test.
    if (std::isnan(progress) || progress < 0.0)
        progress = 0.0;
    else if (progress > 1.0)
        progress = 1.0;
    d->progress = progress;
    update();
}

double ProgressBar::progress() const
{
    return d->progress;
}

void ProgressBar::startAnimation()
{
    if (d->phase.isAnimationRunning())
        return;
    // Connected once: a sweep started again after stopping would otherwise restart twice per lap.
    if (!d->connected) {
        d->connected = true;
        // Queued, so the next lap starts from the event loop and not from inside the phase's own
        // signal.
        connect(
            &d->phase, &ui::helpers::animation::Number::finished, d, [this] { d->animationFinished(); },
            Qt::QueuedConnection);
        connect(
            &d->phase, &ui::helpers::animation::Number::valueChanged, d, [this] { d->animationValueChanged(); },
            Qt::QueuedConnection);
    }
    d->phase.setValue(0.0);
    d->phase.transToValue(1.0, d->period);
}

bool ProgressBar::isAnimating() const
{
    return d->phase.isAnimationRunning();
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect const area = contentsRect();
    int const x = area.x();
    int const y = area.y();
    int const width = area.width();
    int const height = area.height();

    if (d->progress < 1.0) {
        painter.setPen(d->trackColor);
        painter.setBrush(QBrush(d->trackColor));
        drawPill(painter, x, y, width, height);
    }

    int const fill = int(width * d->progress);
    if (d->phase.isAnimationRunning()) {
        double const v = d->easing.valueForProgress(d->phase.currentValue());
        // The gradient is one fill long and travels two: with x = 0 and fill = 100 it spans -100
        // to 0 at v = 0, 0 to 100 at v = 0.5 and 100 to 200 at v = 1.
        QLinearGradient gradient(QPointF(x - fill + 2 * v * fill, 0), QPointF(x + 2 * v * fill, 0));
        gradient.setColorAt(0.0, d->fillColor);
        gradient.setColorAt(0.5, d->highlightColor);
        gradient.setColorAt(1.0, d->fillColor);
        gradient.setSpread(QGradient::PadSpread);
        QBrush const brush(gradient);
        painter.setPen(QPen(brush, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(brush);
    } else {
        painter.setPen(d->fillColor);
        painter.setBrush(QBrush(d->fillColor));
    }
    drawPill(painter, x, y, fill, height);
}

} // namespace ui::dialogs::dependencies

#include "moc_progress_bar.cpp"
