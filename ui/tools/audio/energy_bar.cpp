#include "ui/tools/audio/energy_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ui::tools::audio {

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::common::types::DPIX;
using ui::common::types::DPIY;

} // namespace

class EnergyBar::Impl : public QObject
{
public:
    explicit Impl(EnergyBar* owner) : owner(owner)
    {
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { this->owner->update(); });
    }

    int stride() const { return int(DPIX(step.width() + spacing)); }

    int count() const
    {
        if (step.width() <= 0 || step.height() <= 0 || stride() <= 0)
            return 0;
        return std::max(0, (owner->width() + int(DPIX(spacing))) / stride());
    }

    // The steps the value lights: its share of the range, rounded half away from zero. An empty range has no share
    // to give (and would divide by zero).
    int lit(int steps) const
    {
        if (maximum <= minimum || steps <= 0)
            return 0;
        float const share = float(value - minimum) * float(steps) / float(maximum - minimum);
        return std::clamp(int(std::round(share)), 0, steps);
    }

    // The row of steps all lit and all unlit as painted last, with what they were painted for: the meter changes
    // many times a second, and a picture laid on is far cheaper than its rounded steps drawn anew each time.
    struct Look
    {
        int count = 0;
        int stride = 0;
        QSize step;
        qreal ratio = 0;
        bool muted = false;
        QRgb colours[5] = {};

        bool operator==(Look const& other) const
        {
            return count == other.count && stride == other.stride && step == other.step && ratio == other.ratio &&
                   muted == other.muted && std::equal(std::begin(colours), std::end(colours), other.colours);
        }
    };

    void paintRows(Look const& look)
    {
        QSize const size(look.count * look.stride, look.step.height());
        double const warningFrom = look.count * 2.0 / 3.0;
        double const errorFrom = look.count * 8.0 / 9.0;
        double const radiusX = double(DPIX(1));
        double const radiusY = double(DPIY(1));
        for (bool const lit : {true, false}) {
            QPixmap row(size * look.ratio);
            row.setDevicePixelRatio(look.ratio);
            row.fill(Qt::transparent);
            QPainter painter(&row);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            if (!look.muted && !lit)
                painter.setOpacity(0.4);
            for (int i = 1; i <= look.count; ++i) {
                QRgb colour = look.colours[0];
                if (look.muted)
                    colour = lit ? look.colours[3] : look.colours[4];
                else if (i > errorFrom)
                    colour = look.colours[2];
                else if (i > warningFrom)
                    colour = look.colours[1];
                painter.setBrush(QColor::fromRgba(colour));
                painter.drawRoundedRect(QRectF((i - 1) * look.stride, 0, look.step.width(), look.step.height()),
                                        radiusX, radiusY);
            }
            (lit ? litRow : restRow) = row;
        }
        painted = look;
    }

    EnergyBar* const owner;
    Look painted;
    QPixmap litRow, restRow;
    // The steps lit as last painted or asked to be: -1 before the first paint.
    int shownLit = -1;
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    bool muted = false;
    QSize step{2, 8};
    int spacing = 1;
};

EnergyBar::EnergyBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    setContentsMargins(0, 0, 0, 0);
    setFixedHeight(int(DPIY(d->step.height())));
}

EnergyBar::~EnergyBar() = default;

void EnergyBar::setRange(int minimum, int maximum)
{
    d->minimum = minimum;
    d->maximum = maximum;
}

int EnergyBar::minimum() const
{
    return d->minimum;
}

int EnergyBar::maximum() const
{
    return d->maximum;
}

void EnergyBar::setValue(int value)
{
    int const kept = std::clamp(value, d->minimum, std::max(d->minimum, d->maximum));
    if (kept == d->value)
        return;
    d->value = kept;
    // A level moves many times a second, mostly within a step: only a change of the steps lit is worth a repaint.
    int const lit = d->lit(d->count());
    if (lit != d->shownLit) {
        d->shownLit = lit;
        update();
    }
}

int EnergyBar::value() const
{
    return d->value;
}

void EnergyBar::setMuted(bool muted)
{
    d->muted = muted;
    update();
}

bool EnergyBar::isMuted() const
{
    return d->muted;
}

void EnergyBar::setStepSize(QSize const& size)
{
    if (size == d->step)
        return;
    d->step = size;
    setFixedHeight(std::max(0, int(DPIY(size.height()))));
    update();
}

QSize EnergyBar::stepSize() const
{
    return d->step;
}

void EnergyBar::setStepSpacing(int spacing)
{
    if (spacing == d->spacing)
        return;
    d->spacing = spacing;
    update();
}

int EnergyBar::stepSpacing() const
{
    return d->spacing;
}

int EnergyBar::stepCount() const
{
    return d->count();
}

int EnergyBar::litSteps() const
{
    return d->lit(d->count());
}

void EnergyBar::paintEvent(QPaintEvent*)
{
    int const count = d->count();
    if (count <= 0)
        return;
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    State const disabled(0, VisualState::disabled);
    Impl::Look look;
    look.count = count;
    look.stride = d->stride();
    look.step = QSize(int(DPIX(d->step.width())), int(DPIY(d->step.height())));
    look.ratio = devicePixelRatioF();
    look.muted = d->muted;
    look.colours[0] = theme->successColor().rgba();
    look.colours[1] = theme->warningColor().rgba();
    look.colours[2] = theme->errorColor().rgba();
    look.colours[3] = theme->icon().color(disabled).rgba();
    look.colours[4] = theme->second().color(disabled).rgba();
    if (!(look == d->painted) || d->litRow.isNull())
        d->paintRows(look);

    d->shownLit = d->lit(count);
    int const litWidth = d->shownLit * look.stride;
    int const height = look.step.height();
    QPainter painter(this);
    if (litWidth > 0)
        painter.drawPixmap(QRectF(0, 0, litWidth, height), d->litRow,
                           QRectF(0, 0, litWidth * look.ratio, height * look.ratio));
    int const restWidth = count * look.stride - litWidth;
    if (restWidth > 0)
        painter.drawPixmap(QRectF(litWidth, 0, restWidth, height), d->restRow,
                           QRectF(litWidth * look.ratio, 0, restWidth * look.ratio, height * look.ratio));
}

} // namespace ui::tools::audio

#include "moc_energy_bar.cpp"
