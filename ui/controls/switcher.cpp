#include "ui/controls/switcher.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/animation/number.h"

#include <QPainter>
#include <QPainterPath>

namespace ui::controls {

namespace {

constexpr int switchTransitionMs = 80;

} // namespace

class Switcher::Impl : public QObject
{
public:
    explicit Impl(Switcher* owner) : owner(owner), shownId(owner->activatedStateId())
    {
        trackTable.setStateColors(0, QColor("#B1C1C7"));
        thumbTable.setStateColors(0, QColor("#FFFFFF"));
        trackColor.setColor(trackTable.color(owner->currentState()));
        thumbColor.setColor(thumbTable.color(owner->currentState()));
        position.setValue(shownId != 0 ? 1.0 : 0.0);
    }

    Switcher* owner;
    int shownId;
    double thumbWidth = 0.0;
    ui::helpers::animation::Number position{0.0};
    ui::helpers::animation::Color trackColor{QColor()};
    ui::helpers::animation::Color thumbColor{QColor()};
    ui::common::ColorTable trackTable;
    ui::common::ColorTable thumbTable;
};

Switcher::Switcher(QWidget* parent) : BaseButton(parent), d(std::make_unique<Impl>(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&d->position, &ui::helpers::animation::Number::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&d->trackColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    // A thumb colour set on its own must show too, not only when the track fades with it.
    connect(&d->thumbColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    connect(this, &BaseButton::clicked, this, [this] { activateState(activatedStateId() == 1 ? 0 : 1); });
}

Switcher::~Switcher() = default;

void Switcher::setThumbWidth(double width)
{
    d->thumbWidth = width;
    update();
}

ui::common::ColorTable Switcher::backgroundColor() const
{
    return d->trackTable;
}

ui::common::ColorTable Switcher::thumbColor() const
{
    return d->thumbTable;
}

void Switcher::setBackgroundColor(ui::common::ColorTable const& table)
{
    d->trackTable = table;
    d->trackColor.setColor(table.color(currentState()));
}

void Switcher::setThumbColor(ui::common::ColorTable const& table)
{
    d->thumbTable = table;
    d->thumbColor.setColor(table.color(currentState()));
}

double Switcher::position() const
{
    return d->position.currentValue();
}

void Switcher::onStateChanged(ui::common::State const& state)
{
    if (state.id() != d->shownId) {
        d->position.transToValue(state.id() != 0 ? 1.0 : 0.0, switchTransitionMs);
        d->shownId = state.id();
    }
    d->trackColor.transToColor(d->trackTable.color(state), switchTransitionMs);
    d->thumbColor.transToColor(d->thumbTable.color(state), switchTransitionMs);
}

void Switcher::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    double const w = width();
    double const h = height();
    double const radius = h / 2.0;
    double const px = static_cast<double>(ui::common::types::DPIX(2));
    double const py = static_cast<double>(ui::common::types::DPIY(2));

    QPainterPath track;
    track.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    painter.fillPath(track, d->trackColor.currentColor());

    double const rx = radius - px;
    double const dx = 2 * rx;
    double const extra = d->thumbWidth >= dx ? d->thumbWidth - dx : 0.0;
    double const cx = radius + d->position.currentValue() * (w - extra - 2 * radius);
    painter.setBrush(d->thumbColor.currentColor());
    painter.drawEllipse(QRectF(cx - rx, py, dx, h - 2 * py));
    painter.drawRect(QRectF(cx, py, extra, h - 2 * py));
    painter.drawEllipse(QRectF(cx + extra - rx, py, dx, h - 2 * py));
}

} // namespace ui::controls
