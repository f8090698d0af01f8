/*
 * Paints the square frame of a check box and shows a check icon inside it while the state id is
 * not 0. onStateChanged splits the state: the id decides whether the icon shows, the visual state
 * decides the colours of icon and frame. The frame colour is animated, and each change of it
 * schedules a repaint in which paintEvent uses the colour of that moment.
 */
#include "ui/controls/check_mark.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/animation/color.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ui::controls {

namespace {

constexpr int markTransitionMs = 80;

} // namespace

class CheckMark::Impl : public QObject
{
public:
    explicit Impl(CheckMark* owner)
        : owner(owner), icon(new ui::controls::SvgIconWidget(QStringLiteral("common_check_mark"), owner))
    {
        icon->hide();
    }

    void updateTheme()
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme())
            frameColor.setColor(theme->icon().normal(0));
    }

    QColor frameColorFor(ui::common::VisualState visualState) const
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        // Without a theme the colour on show is returned, so the transition that follows has
        // nowhere to go and the frame stays as it is.
        if (!theme)
            return frameColor.currentColor();
        switch (visualState) {
        case ui::common::VisualState::hover:
        case ui::common::VisualState::pressed:
            return theme->accent().normal(0);
        case ui::common::VisualState::disabled:
            return theme->icon().disabled(0);
        case ui::common::VisualState::normal:
            break;
        }
        return theme->icon().normal(0);
    }

    CheckMark* owner;
    ui::controls::SvgIconWidget* icon;
    ui::helpers::animation::Color frameColor{QColor()};
};

CheckMark::CheckMark(QWidget* parent) : BaseButton(parent), d(std::make_unique<Impl>(this))
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->icon);
    connect(&d->frameColor, &ui::helpers::animation::Color::changed, this, qOverload<>(&QWidget::update));
    // With d as its context the connection ends when Impl is destroyed, so the lambda never runs
    // on a null d.
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); });
    d->updateTheme();
}

CheckMark::~CheckMark() = default;

void CheckMark::onStateChanged(ui::common::State const& state)
{
    bool const checked = state.id() != 0;
    // isVisibleTo asks whether the icon would show if the mark itself were shown. isVisible would
    // answer false for a checked mark in a window not yet open.
    if (d->icon->isVisibleTo(this) != checked)
        d->icon->setVisible(checked);
    // The check fades with the frame when the mark is disabled.
    d->icon->transToState(ui::common::State(0, state.visualState()));
    d->frameColor.transToColor(d->frameColorFor(state.visualState()), markTransitionMs);
}

void CheckMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    int const dx = ui::common::types::DPIX(1);
    int const dy = ui::common::types::DPIY(1);
    QRect const outer = rect().adjusted(dx, dy, -dx, -dy);
    QRect const inner = outer.adjusted(dx, dy, -dx, -dy);
    // A path fills by the odd-even rule unless told otherwise, so the area inside both rectangles
    // stays empty and only the ring between them is painted. For a 16 by 16 mark with DPIX(1) and
    // DPIY(1) equal to 1, outer is 14 by 14 and inner 12 by 12, which leaves a frame one pixel
    // wide.
    QPainterPath ring;
    ring.addRoundedRect(outer, static_cast<double>(ui::common::types::DPIX(3)),
                        static_cast<double>(ui::common::types::DPIY(3)));
    ring.addRoundedRect(inner, static_cast<double>(ui::common::types::DPIX(2)),
                        static_cast<double>(ui::common::types::DPIY(2)));
    painter.fillPath(ring, d->frameColor.currentColor());
}

} // namespace ui::controls
