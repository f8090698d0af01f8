#include "ui/tools/audio/energy_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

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

    EnergyBar* const owner;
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
    update();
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
    int const lit = d->lit(count);
    double const warningFrom = count * 2.0 / 3.0;
    double const errorFrom = count * 8.0 / 9.0;
    int const stride = d->stride();
    int const width = int(DPIX(d->step.width()));
    int const height = int(DPIY(d->step.height()));
    double const radiusX = double(DPIX(1));
    double const radiusY = double(DPIY(1));
    State const disabled(0, VisualState::disabled);
    QColor const mutedLit = theme->icon().color(disabled);
    QColor const mutedRest = theme->second().color(disabled);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (int i = 1; i <= count; ++i) {
        QColor color;
        if (d->muted) {
            color = i <= lit ? mutedLit : mutedRest;
        } else {
            color = theme->successColor();
            if (i > errorFrom)
                color = theme->errorColor();
            else if (i > warningFrom)
                color = theme->warningColor();
            if (i == lit + 1)
                painter.setOpacity(0.4);
        }
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF((i - 1) * stride, 0, width, height), radiusX, radiusY);
    }
}

} // namespace ui::tools::audio

#include "moc_energy_bar.cpp"
