#include "ui/controls/flat_progress_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui::controls {

namespace {

// How much of its colours a disabled bar keeps: it fades into the window so that it never reads as live.
constexpr double disabledOpacity = 0.4;

} // namespace

struct FlatProgressBar::Impl
{
    explicit Impl(FlatProgressBar* owner) : owner(owner) {}

    // The value under the pointer: its column, rounded and kept on the bar, as a share of the width.
    float valueAt(QPointF const& position) const
    {
        int const width = owner->width();
        int const x = std::clamp(qRound(position.x()), 0, width - 1);
        return minimum + (maximum - minimum) * static_cast<float>(x) / static_cast<float>(width);
    }

    // The last column in the line colour. An empty or reversed range shows as all background, and a value far
    // outside the range stays one column beyond the bar rather than overflowing the conversion to int.
    int fillColumn() const
    {
        int const width = owner->width();
        if (!(maximum > minimum))
            return 0;
        float const fill = (value - minimum) * static_cast<float>(width) / (maximum - minimum);
        if (std::isnan(fill))
            return 0;
        return static_cast<int>(std::clamp(fill, -1.0f, static_cast<float>(width)));
    }

    FlatProgressBar* owner;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float value = 0.0f;
    bool dragging = false;
    // Until an owner chooses them, the track is the theme's control colour and the fill its accent, and both
    // follow theme switches; without a theme they are a light track and a green fill.
    void followTheme()
    {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        if (!theme)
            return;
        if (!backChosen)
            backColor = theme->controls().normal(0);
        if (!lineChosen)
            lineColor = theme->accent().normal(0);
        owner->update();
    }

    QColor backColor = QColor(0xE4, 0xE4, 0xE4);
    QColor lineColor = QColor(0x58, 0xDA, 0x00);
    bool backChosen = false;
    bool lineChosen = false;
};

FlatProgressBar::FlatProgressBar(QWidget* parent) : QWidget(parent), d(new Impl(this))
{
    setContentsMargins(0, 0, 0, 0);
    if (common::theme::ThemeManager* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { d->followTheme(); });
    d->followTheme();
}

FlatProgressBar::~FlatProgressBar()
{
    delete d;
}

void FlatProgressBar::setRange(float minimum, float maximum)
{
    d->minimum = minimum;
    d->maximum = maximum;
}

void FlatProgressBar::setValue(float value)
{
    d->value = value;
    update();
    emit valueChanged(false, value);
}

float FlatProgressBar::value() const
{
    return d->value;
}

void FlatProgressBar::setLineColor(QColor const& color)
{
    d->lineChosen = true;
    d->lineColor = color;
    update();
}

void FlatProgressBar::setBackColor(QColor const& color)
{
    d->backChosen = true;
    d->backColor = color;
    update();
}

void FlatProgressBar::mousePressEvent(QMouseEvent*)
{
    d->dragging = true;
}

void FlatProgressBar::mouseMoveEvent(QMouseEvent* event)
{
    // A bar without width has no column to point at.
    if (!d->dragging || width() < 1)
        return;
    d->value = d->valueAt(event->localPos());
    update();
}

void FlatProgressBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!d->dragging)
        return;
    d->dragging = false;
    if (width() < 1)
        return;
    d->value = d->valueAt(event->localPos());
    update();
    emit valueChanged(true, d->value);
}

void FlatProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int const fill = d->fillColumn();
    if (!isEnabled()) {
        // Faded colours must not overlap, or the column where they meet would show both.
        painter.setOpacity(disabledOpacity);
        painter.fillRect(QRect(0, 0, fill, height()), d->lineColor);
    } else {
        painter.fillRect(QRect(0, 0, fill + 1, height()), d->lineColor);
    }
    painter.fillRect(QRect(fill, 0, width() - fill, height()), d->backColor);
}

} // namespace ui::controls

#include "moc_flat_progress_bar.cpp"
